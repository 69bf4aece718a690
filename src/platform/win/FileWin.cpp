// File on Windows: opened with CreateFileW (UTF-16 path, shared so that a
// finished copy can be renamed while a reader still has it open), then used
// through the C library's FILE for buffering like everywhere else.
#include "platform/File.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

#include "platform/FileError.h"
#include "platform/win/ErrorWin.h"
#include "platform/win/NtFiles.h"
#include "platform/win/OpenStreamWin.h"
#include "platform/win/ScopedWin.h"
#include "platform/win/WideText.h"

namespace harvola::platform {

std::string ErrorText(int errorNumber) { return std::strerror(errorNumber); }

namespace win {

OpenWay WayOf(File::Mode mode) {
    switch (mode) {
        case File::Mode::Read: return {GENERIC_READ, OPEN_EXISTING, _O_RDONLY, "rb"};
        case File::Mode::CreateWrite: return {GENERIC_WRITE, CREATE_ALWAYS, _O_WRONLY, "wb"};
        case File::Mode::CreateReadWrite: return {GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, _O_RDWR, "w+b"};
        case File::Mode::AppendCreate: return {FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS, _O_WRONLY | _O_APPEND, "ab"};
        case File::Mode::NewWrite: return {GENERIC_WRITE, CREATE_NEW, _O_WRONLY, "wb"};
        case File::Mode::NewReadWrite: return {GENERIC_READ | GENERIC_WRITE, CREATE_NEW, _O_RDWR, "w+b"};
    }
    return {GENERIC_READ, OPEN_EXISTING, _O_RDONLY, "rb"};
}

Result<std::FILE*> StreamOf(HANDLE file, File::Mode mode) {
    ScopedFileHandle owned(file);  // the descriptor owns it once it has one
    const OpenWay way = WayOf(mode);
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(owned.get()), way.descriptorFlags | _O_BINARY);
    if (descriptor < 0) {
        return Fail(ErrorFromErrno(errno != 0 ? errno : EMFILE));
    }
    (void)owned.Release();
    std::FILE* handle = _fdopen(descriptor, way.stdioMode);
    if (handle == nullptr) {
        const Error error = ErrorFromErrno(errno != 0 ? errno : EMFILE);
        _close(descriptor);
        return Fail(error);
    }
    return handle;
}

}  // namespace win

namespace {

HANDLE SystemHandle(std::FILE* handle) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(handle))); }

// A symbolic link or junction: opened with FILE_FLAG_OPEN_REPARSE_POINT, the
// handle is on the link itself. An entry whose facts cannot be read counts
// as one, so the log is never written through what it cannot see.
bool IsReparsePoint(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    return !GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Whether the open file is the entry path names, not what a link there
// leads to: Wine opens a Unix link's target even with
// FILE_FLAG_OPEN_REPARSE_POINT, and the handle's final path is then the
// target's rather than its folder's followed by the name.
bool IsEntryAt(HANDLE file, const std::string& path) {
    const std::wstring wide = win::Widen(path);
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
    LPWSTR name = nullptr;
    const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), &name);
    if (length == 0 || length >= full.size() || name == nullptr) return false;
    const std::wstring folderPath(full.data(), name);
    const win::ScopedFileHandle folder(CreateFileW(folderPath.c_str(), FILE_READ_ATTRIBUTES, win::kShareAll, nullptr,
                                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return folder && win::IsNamedIn(file, folder.get(), name);
}

// Opens for the mode; only files on disk and folders pass for reading, so a
// device named like a track (CON, a pipe) is refused at once. CREATE_NEW
// fails for any entry of that name, a link included. The log (AppendCreate)
// opens a link or junction itself, never what it leads to, and is refused
// unless it is a plain file on disk.
Result<std::FILE*> OpenHandle(const std::string& path, File::Mode mode) {
    const win::OpenWay way = win::WayOf(mode);
    // Folders open for reading only with backup semantics, as on Linux.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (mode == File::Mode::Read ? FILE_FLAG_BACKUP_SEMANTICS : 0) |
                        (mode == File::Mode::AppendCreate ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    win::ScopedFileHandle file(CreateFileW(win::Widen(path).c_str(), way.access,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           way.disposition, flags, nullptr));
    if (!file) return Fail(win::ErrorFromLastError());
    if ((mode == File::Mode::Read || mode == File::Mode::AppendCreate) && GetFileType(file.get()) != FILE_TYPE_DISK) {
        return Fail(Error::Kind::NotARegularFile, "it is not a regular file");
    }
    if (mode == File::Mode::AppendCreate && (IsReparsePoint(file.get()) || !IsEntryAt(file.get(), path))) {
        return Fail(LinkRefused());
    }
    return win::StreamOf(file.Release(), mode);
}

}  // namespace

Result<File> File::Open(const std::string& path, Mode mode, Buffering buffering) {
    Result<std::FILE*> handle = OpenHandle(path, mode);
    if (!handle) return platform::Fail(std::move(handle.error()));
    if (buffering == Buffering::Direct) std::setvbuf(*handle, nullptr, _IONBF, 0);
    return File(*handle, path);
}

size_t File::ReadUpTo(uint64_t offset, void* buffer, size_t count) {
    // ReadFile at an offset moves the file pointer of a synchronous handle,
    // so the position is put back through the C library, which also keeps
    // its own buffer right.
    const int64_t position = _ftelli64(handle_.get());
    Seek(offset);
    size_t got = Read(buffer, count);
    Seek(static_cast<uint64_t>(position));
    return got;
}

// Through the C library like ReadUpTo, which then reads what was written.
void File::WriteAt(uint64_t offset, const void* data, size_t count) {
    const int64_t position = _ftelli64(handle_.get());
    Seek(offset);
    Write(data, count);
    Seek(static_cast<uint64_t>(position));
}

uint64_t File::CopyRangeTo(File& destination, uint64_t offset, uint64_t length, char* buffer, size_t bufferSize) {
    return CopyThroughBuffer(destination, offset, 0, length, buffer, bufferSize);
}

File::Status File::GetStatus() {
    errno = 0;
    std::fflush(handle_.get());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(SystemHandle(handle_.get()), &info)) {
        win::LastErrorText();
        Fail(errno, "reading");
    }
    return {(static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

void File::Sync() {
    errno = 0;
    if (std::fflush(handle_.get()) != 0) Fail(errno, "writing");
    if (!FlushFileBuffers(SystemHandle(handle_.get()))) {
        win::LastErrorText();
        Fail(errno, "writing");
    }
}

// Windows has no call that starts the writing without waiting for it, so
// each copy waits here, and Folder::SyncFileSystem has nothing left to do.
void File::StartSync(uint64_t) { Sync(); }

}  // namespace harvola::platform
