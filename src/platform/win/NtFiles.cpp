#include "platform/win/NtFiles.h"

#include <cerrno>
#include <cstddef>
#include <vector>

#include "platform/FileError.h"
#include "platform/win/WideText.h"

// In ntdll since Windows NT; MinGW's winternl.h does not declare it.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apcRoutine, PVOID apcContext,
                                               PIO_STATUS_BLOCK ioStatus, PVOID information, ULONG length,
                                               FILE_INFORMATION_CLASS informationClass, BOOLEAN returnSingleEntry,
                                               PUNICODE_STRING fileName, BOOLEAN restartScan);

namespace harvola::platform::win {

namespace {

// From ntstatus.h, which clashes with the status codes windows.h defines.
constexpr NTSTATUS kStatusFileIsADirectory = static_cast<NTSTATUS>(0xC00000BAL);
constexpr NTSTATUS kStatusObjectNameInvalid = static_cast<NTSTATUS>(0xC0000033L);
constexpr NTSTATUS kStatusObjectNameNotFound = static_cast<NTSTATUS>(0xC0000034L);

// FileDispositionInformationEx (Windows 10 1709 on) and its flags, which
// MinGW's winternl.h does not list.
constexpr auto kDispositionEx = static_cast<FILE_INFORMATION_CLASS>(64);
constexpr ULONG kDispositionDelete = 0x1;
constexpr ULONG kDispositionPosixSemantics = 0x2;

// The name as a counted string over text, which must outlive it.
std::optional<UNICODE_STRING> CountedName(std::wstring& text) {
    if (text.size() * sizeof(wchar_t) > UNICODE_STRING_MAX_BYTES) return std::nullopt;
    UNICODE_STRING counted{};
    counted.Length = static_cast<USHORT>(text.size() * sizeof(wchar_t));
    counted.MaximumLength = counted.Length;
    counted.Buffer = text.empty() ? nullptr : text.data();
    return counted;
}

// The handle's path with links resolved, as the system names it; empty
// where it cannot tell.
std::wstring FinalPathOf(HANDLE handle) {
    constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_NT;
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), kFlags);
    if (length >= path.size()) {  // too small: length is the size needed
        path.resize(length);
        length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), kFlags);
    }
    path.resize(length < path.size() ? length : 0);
    return path;
}

// Equal as the file system compares names: ignoring letter case, every letter's.
bool SameName(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

std::optional<HANDLE> OpenRelative(HANDLE folder, std::string_view name, const RelativeOpen& how, NTSTATUS* status) {
    std::wstring wide = Widen(name);
    std::optional<UNICODE_STRING> objectName = CountedName(wide);
    if (!objectName) {  // no file system takes such a name
        if (status != nullptr) *status = kStatusObjectNameInvalid;
        return std::nullopt;
    }
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &*objectName, OBJ_CASE_INSENSITIVE, folder, nullptr);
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

std::optional<ListedEntry> ListingOf(HANDLE folder, std::string_view name, NTSTATUS* status) {
    // A handle of its own: the name asked for is kept in the handle after its first query.
    std::optional<HANDLE> opened =
        OpenRelative(folder, "", {FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE}, status);
    if (!opened) return std::nullopt;
    std::wstring wide = Widen(name);
    std::optional<UNICODE_STRING> mask = CountedName(wide);
    std::vector<ULONGLONG> buffer(1024);  // 8 KiB, aligned: one entry with the longest name fits
    IO_STATUS_BLOCK io{};
    *status = !mask || wide.empty()
                  ? kStatusObjectNameInvalid
                  : NtQueryDirectoryFile(*opened, nullptr, nullptr, nullptr, &io, buffer.data(),
                                         static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG)),
                                         FileIdBothDirectoryInformation, TRUE, &*mask, TRUE);
    CloseHandle(*opened);
    if (!NT_SUCCESS(*status)) return std::nullopt;
    const auto* item = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data());
    ListedEntry listed{item->FileAttributes, item->FileId.QuadPart,
                       std::wstring(item->FileName, item->FileNameLength / sizeof(wchar_t))};
    // The name is a pattern to the listing: one with wildcards may match another entry.
    if (!SameName(listed.name, wide)) {
        *status = kStatusObjectNameNotFound;
        return std::nullopt;
    }
    return listed;
}

bool IsListedEntry(HANDLE folder, HANDLE entry, DWORD attributes, const ListedEntry& listed) {
    FILE_INTERNAL_INFORMATION internal{};
    IO_STATUS_BLOCK io{};
    if (!NT_SUCCESS(NtQueryInformationFile(entry, &io, &internal, sizeof internal, FileInternalInformation))) {
        return false;
    }
    if (listed.fileId != 0 && internal.IndexNumber.QuadPart != listed.fileId) return false;
    return IsLink(attributes) || IsNamedIn(entry, folder, listed.name);
}

bool IsNamedIn(HANDLE entry, HANDLE folder, std::wstring_view name) {
    const std::wstring folderPath = FinalPathOf(folder);
    const std::wstring entryPath = FinalPathOf(entry);
    if (folderPath.empty() || entryPath.empty()) return true;
    std::wstring expected = folderPath;
    if (expected.back() != L'\\') expected += L'\\';
    expected += name;
    return SameName(entryPath, expected);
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
