#include "platform/File.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/FileError.h"

namespace platform {

std::string ErrorText(int errorNumber) { return std::strerror(errorNumber); }

namespace {

const char* StdioMode(File::Mode mode) {
    switch (mode) {
        case File::Mode::Read: return "rb";
        case File::Mode::CreateWrite: return "wb";
        case File::Mode::CreateReadWrite: return "w+b";
        case File::Mode::AppendCreate: return "ab";
        case File::Mode::NewWrite: return "wbx";
        case File::Mode::NewReadWrite: return "w+bx";
    }
    return "rb";
}

#ifndef _WIN32
int OpenFlags(File::Mode mode) {
    switch (mode) {
        case File::Mode::Read: return O_RDONLY | O_NONBLOCK;
        case File::Mode::CreateWrite: return O_WRONLY | O_CREAT | O_TRUNC;
        case File::Mode::CreateReadWrite: return O_RDWR | O_CREAT | O_TRUNC;
        case File::Mode::AppendCreate: return O_WRONLY | O_CREAT | O_APPEND;
        case File::Mode::NewWrite: return O_WRONLY | O_CREAT | O_EXCL;
        case File::Mode::NewReadWrite: return O_RDWR | O_CREAT | O_EXCL;
    }
    return O_RDONLY;
}

// Opens without waiting on a FIFO, and lets only regular files and folders
// through: a FIFO or device named like a track would block or never end.
std::FILE* OpenHandle(const std::string& path, File::Mode mode) {
    int fd = ::open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    if (mode == File::Mode::Read) {
        struct stat info {};
        const int error = ::fstat(fd, &info) != 0                         ? errno
                          : S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) ? 0
                                                                           : ENOTSUP;
        if (error != 0) {
            ::close(fd);
            errno = error;
            return nullptr;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    std::FILE* handle = ::fdopen(fd, StdioMode(mode));
    if (handle == nullptr) ::close(fd);
    return handle;
}
#endif

}  // namespace

std::optional<File> File::Open(const std::string& path, Mode mode, std::string* reason, Buffering buffering) {
    errno = 0;
#ifdef _WIN32
    std::FILE* handle = std::fopen(path.c_str(), StdioMode(mode));
#else
    std::FILE* handle = OpenHandle(path, mode);
#endif
    if (handle == nullptr) {
        if (reason != nullptr) {
            *reason = errno == ENOTSUP ? std::string("it is not a regular file") : ErrorText(errno != 0 ? errno : EIO);
        }
        return std::nullopt;
    }
    if (buffering == Buffering::Direct) std::setvbuf(handle, nullptr, _IONBF, 0);
    return File(handle, path);
}

File::File(File&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) { other.handle_ = nullptr; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) std::fclose(handle_);
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = nullptr;
    }
    return *this;
}

File::~File() {
    if (handle_ != nullptr) std::fclose(handle_);
}

void File::Fail(int errorNumber, const char* action) {
    if (errorNumber == ENOSPC
#ifdef EDQUOT
        || errorNumber == EDQUOT
#endif
    ) {
        throw FileError("Disk full while accessing " + path_ + ".", path_);
    }
    throw FileError(std::string("An error occurred while ") + action + " " + path_ + ": " +
                        ErrorText(errorNumber != 0 ? errorNumber : EIO) + ".",
                    path_);
}

size_t File::Read(void* buffer, size_t count) {
    errno = 0;
    size_t got = std::fread(buffer, 1, count, handle_);
    if (got < count && std::ferror(handle_)) Fail(errno, "reading");
    return got;
}

size_t File::ReadUpTo(uint64_t offset, void* buffer, size_t count) {
#ifdef _WIN32
    // No positioned read in the C library here: seek, read, and seek back.
    const int64_t position = _ftelli64(handle_);
    Seek(offset);
    size_t got = Read(buffer, count);
    Seek(static_cast<uint64_t>(position));
    return got;
#else
    // One call instead of a seek and a read: tag lookups make many small reads.
    size_t done = 0;
    while (done < count) {
        errno = 0;
        ssize_t n = ::pread(fileno(handle_), static_cast<char*>(buffer) + done, count - done,
                            static_cast<off_t>(offset + done));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno, "reading");
        }
        done += static_cast<size_t>(n);
    }
    return done;
#endif
}

void File::Write(const void* data, size_t count) {
    if (count == 0) return;
    errno = 0;
    if (std::fwrite(data, 1, count, handle_) != count) Fail(errno, "writing");
}

void File::Seek(uint64_t offset) {
    errno = 0;
#ifdef _WIN32
    int result = _fseeki64(handle_, static_cast<__int64>(offset), SEEK_SET);
#else
    int result = fseeko(handle_, static_cast<off_t>(offset), SEEK_SET);
#endif
    if (result != 0) Fail(errno, "seeking in");
}

uint64_t File::CopyRangeTo(File& destination, uint64_t offset, uint64_t length, char* buffer, size_t bufferSize) {
    uint64_t copied = 0;
#ifdef __linux__
    std::fflush(destination.handle_);
    loff_t in = static_cast<loff_t>(offset);
    loff_t out = 0;
    while (copied < length) {
        errno = 0;
        ssize_t n = copy_file_range(fileno(handle_), &in, fileno(destination.handle_), &out,
                                    static_cast<size_t>(std::min<uint64_t>(length - copied, 1u << 30)), 0);
        if (n > 0) {
            copied += static_cast<uint64_t>(n);
            continue;
        }
        if (n == 0) return copied;  // the source ended early
        // Not possible between these files: fall back to the buffer below.
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF) break;
        if (errno == EIO) Fail(errno, "reading");
        destination.Fail(errno, "writing");
    }
    if (copied == length) return copied;
    destination.Seek(copied);
#endif
    Seek(offset + copied);
    while (copied < length) {
        size_t got = Read(buffer, static_cast<size_t>(std::min<uint64_t>(length - copied, bufferSize)));
        if (got == 0) break;
        destination.Write(buffer, got);
        copied += got;
    }
    return copied;
}

File::Status File::GetStatus() {
    errno = 0;
    std::fflush(handle_);
#ifdef _WIN32
    struct _stat64 info {};
    if (_fstat64(_fileno(handle_), &info) != 0) Fail(errno, "reading");
    return {static_cast<uint64_t>(info.st_size), (info.st_mode & _S_IFDIR) != 0};
#else
    // One call for both, and it leaves the position alone.
    struct stat info {};
    if (::fstat(fileno(handle_), &info) != 0) Fail(errno, "reading");
    return {static_cast<uint64_t>(info.st_size), S_ISDIR(info.st_mode)};
#endif
}

void File::Sync() {
    errno = 0;
    if (std::fflush(handle_) != 0) Fail(errno, "writing");
#ifdef _WIN32
    if (_commit(_fileno(handle_)) != 0) Fail(errno, "writing");
#else
    if (::fsync(fileno(handle_)) != 0) Fail(errno, "writing");
#endif
}

void File::Close() {
    if (handle_ == nullptr) return;
    std::FILE* handle = handle_;
    handle_ = nullptr;
    errno = 0;
    bool failed = std::ferror(handle) != 0;
    int closeError = std::fclose(handle) != 0 ? errno : 0;
    if (closeError != 0 || failed) Fail(closeError, "writing");
}

}  // namespace platform
