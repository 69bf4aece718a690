#include "platform/win/NtFiles.h"

#include <cerrno>
#include <cstddef>
#include <vector>

#include "platform/FileError.h"
#include "platform/win/WideText.h"

namespace harvola::platform::win {

namespace {

// From ntstatus.h, which clashes with the status codes windows.h defines.
constexpr NTSTATUS kStatusFileIsADirectory = static_cast<NTSTATUS>(0xC00000BAL);
constexpr NTSTATUS kStatusObjectNameInvalid = static_cast<NTSTATUS>(0xC0000033L);

// FileDispositionInformationEx (Windows 10 1709 on) and its flags, which
// MinGW's winternl.h does not list.
constexpr auto kDispositionEx = static_cast<FILE_INFORMATION_CLASS>(64);
constexpr ULONG kDispositionDelete = 0x1;
constexpr ULONG kDispositionPosixSemantics = 0x2;

}  // namespace

std::optional<HANDLE> OpenRelative(HANDLE folder, std::string_view name, const RelativeOpen& how, NTSTATUS* status) {
    std::wstring wide = Widen(name);
    if (wide.size() * sizeof(wchar_t) > UNICODE_STRING_MAX_BYTES) {  // no file system takes such a name
        if (status != nullptr) *status = kStatusObjectNameInvalid;
        return std::nullopt;
    }
    UNICODE_STRING objectName{};
    objectName.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    objectName.MaximumLength = objectName.Length;
    objectName.Buffer = wide.empty() ? nullptr : wide.data();
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    const NTSTATUS result = NtCreateFile(&handle, how.access | SYNCHRONIZE, &attributes, &io, nullptr,
                                         FILE_ATTRIBUTE_NORMAL, how.share, how.disposition,
                                         how.options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (status != nullptr) *status = result;
    if (!NT_SUCCESS(result)) return std::nullopt;
    return handle;
}

std::optional<DWORD> AttributesOf(HANDLE handle, NTSTATUS* status) {
    // The attributes alone: GetFileInformationByHandle gathers more (volume,
    // times, links) and, under Wine, fails for a file opened in a folder that
    // was moved since its open.
    FILE_ATTRIBUTE_TAG_INFORMATION info{};
    IO_STATUS_BLOCK io{};
    *status = NtQueryInformationFile(handle, &io, &info, sizeof info, FileAttributeTagInformation);
    if (!NT_SUCCESS(*status)) return std::nullopt;
    return info.FileAttributes;
}

std::string StatusText(NTSTATUS status) {
    // Win32 reads this one as "access denied"; other systems say what it is.
    if (status == kStatusFileIsADirectory) return ErrorText(EISDIR);
    return SystemErrorText(RtlNtStatusToDosError(status));
}

NTSTATUS MarkForRemoval(HANDLE handle) {
    IO_STATUS_BLOCK io{};
    // POSIX semantics take the name away at once, even while another
    // program still has the file open, as DeleteFileW does on current
    // Windows; file systems and systems without them get the classic way.
    ULONG flags = kDispositionDelete | kDispositionPosixSemantics;
    if (NT_SUCCESS(NtSetInformationFile(handle, &io, &flags, sizeof flags, kDispositionEx))) return 0;
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return NtSetInformationFile(handle, &io, &disposition, sizeof disposition, FileDispositionInformation);
}

// Straight to ntdll, which SetFileInformationByHandle's FileRenameInfo calls
// on Windows: Wine 8 refuses that class there (ERROR_INVALID_PARAMETER) but
// takes FileRenameInformation with a RootDirectory.
NTSTATUS RenameInto(HANDLE handle, HANDLE folder, std::string_view name) {
    const std::wstring wide = Widen(name);
    const size_t nameBytes = wide.size() * sizeof(wchar_t);
    const size_t size = offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t);
    std::vector<ULONGLONG> storage((size + sizeof(ULONGLONG) - 1) / sizeof(ULONGLONG));  // aligned and zeroed
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = folder;  // the bare name is taken inside this folder
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    wide.copy(info->FileName, wide.size());
    IO_STATUS_BLOCK io{};
    return NtSetInformationFile(handle, &io, info, static_cast<ULONG>(size), FileRenameInformation);
}

}  // namespace harvola::platform::win
