// Opening a File, and what it does through the POSIX calls: positioned
// reads and writes, copies inside the kernel, status and sync.
#include "platform/File.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/FileError.h"
#include "platform/OpenStreamPosix.h"

namespace harvola::platform {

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

int OpenFlags(File::Mode mode) {
    switch (mode) {
        case File::Mode::Read: return O_RDONLY | O_NONBLOCK;
        case File::Mode::CreateWrite: return O_WRONLY | O_CREAT | O_TRUNC;
        case File::Mode::CreateReadWrite: return O_RDWR | O_CREAT | O_TRUNC;
        // The status log: never through a link, never waiting on a FIFO.
        case File::Mode::AppendCreate: return O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK;
        case File::Mode::NewWrite: return O_WRONLY | O_CREAT | O_EXCL;
        case File::Mode::NewReadWrite: return O_RDWR | O_CREAT | O_EXCL;
    }
    return O_RDONLY;
}

}  // namespace

Result<File> File::Open(const std::string& path, Mode mode, Buffering buffering) {
    errno = 0;
    std::FILE* handle = posix::OpenStream(AT_FDCWD, path, mode, 0);
    if (handle == nullptr) {
        return platform::Fail(mode == Mode::AppendCreate && errno == ELOOP ? LinkRefused() : posix::OpenFailure(errno));
    }
    if (buffering == Buffering::Direct) std::setvbuf(handle, nullptr, _IONBF, 0);
    return File(handle, path);
}

size_t File::ReadUpTo(uint64_t offset, void* buffer, size_t count) {
    // One call instead of a seek and a read: tag lookups make many small reads.
    size_t done = 0;
    while (done < count) {
        errno = 0;
        ssize_t n = ::pread(fileno(handle_.get()), static_cast<char*>(buffer) + done, count - done,
                            static_cast<off_t>(offset + done));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno, "reading");
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

void File::WriteAt(uint64_t offset, const void* data, size_t count) {
    errno = 0;
    // What the stream still buffers goes first, so later bytes win, and
    // ReadUpTo, which reads past the stream's buffer, sees what was written.
    if (std::fflush(handle_.get()) != 0) Fail(errno, "writing");
    size_t done = 0;
    while (done < count) {
        errno = 0;
        ssize_t n = ::pwrite(fileno(handle_.get()), static_cast<const char*>(data) + done, count - done,
                             static_cast<off_t>(offset + done));
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            Fail(errno, "writing");
        }
        done += static_cast<size_t>(n);
    }
}

uint64_t File::CopyRangeTo(File& destination, uint64_t offset, uint64_t length, char* buffer, size_t bufferSize) {
    uint64_t copied = 0;
#ifdef __linux__
    std::fflush(destination.handle_.get());
    loff_t in = static_cast<loff_t>(offset);
    loff_t out = 0;
    // The kernel copies page by page of the destination: from a source that
    // is not at the same place within its page (behind a tag, mostly), every
    // page is written in two pieces, which costs more than reading into the
    // buffer and writing whole pages.
    constexpr uint64_t kPageSize = 4096;
    const bool samePagePlace = offset % kPageSize == 0;
    while (samePagePlace && copied < length) {
        errno = 0;
        ssize_t n = copy_file_range(fileno(handle_.get()), &in, fileno(destination.handle_.get()), &out,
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
    return CopyThroughBuffer(destination, offset, copied, length, buffer, bufferSize);
}

File::Status File::GetStatus() {
    errno = 0;
    std::fflush(handle_.get());
    // One call for both, and it leaves the position alone.
    struct stat info {};
    if (::fstat(fileno(handle_.get()), &info) != 0) Fail(errno, "reading");
    return {static_cast<uint64_t>(info.st_size), S_ISDIR(info.st_mode)};
}

void File::Sync() {
    errno = 0;
    if (std::fflush(handle_.get()) != 0) Fail(errno, "writing");
    if (::fsync(fileno(handle_.get())) != 0) Fail(errno, "writing");
}

namespace posix {

// Opens without waiting on a FIFO, and lets only regular files and folders
// through: a FIFO or device named like a track, or the log, would block or
// never end. A FIFO no one reads fails the open to append at once (ENXIO).
std::FILE* OpenStream(int folder, const std::string& name, File::Mode mode, int extraFlags) {
    int fd = ::openat(folder, name.c_str(), OpenFlags(mode) | O_CLOEXEC | extraFlags, 0666);
    if (fd < 0) {
        if (errno == ENXIO) errno = ENOTSUP;
        return nullptr;
    }
    if (mode == File::Mode::Read || mode == File::Mode::AppendCreate) {
        struct stat info {};
        const int error = ::fstat(fd, &info) != 0                         ? errno
                          : S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) ? 0
                                                                           : ENOTSUP;
        if (error != 0) {
            ::close(fd);
            errno = error;
            return nullptr;
        }
        // Blocking again; O_APPEND is the only other status flag either mode opens with.
        ::fcntl(fd, F_SETFL, mode == File::Mode::AppendCreate ? O_APPEND : 0);
    }
    std::FILE* handle = ::fdopen(fd, StdioMode(mode));
    if (handle == nullptr) ::close(fd);
    return handle;
}

Error OpenFailure(int errorNumber) {
    if (errorNumber == ENOTSUP) return {Error::Kind::NotARegularFile, "it is not a regular file"};
    return ErrorFromErrno(errorNumber != 0 ? errorNumber : EIO);
}

}  // namespace posix

void File::StartSync(uint64_t size) {
    errno = 0;
    if (std::fflush(handle_.get()) != 0) Fail(errno, "writing");
#ifdef __linux__
    // Starting a small file's writeback alone costs more than it saves: 50,000
    // copies of 2 KB took half again as long. syncfs at the end writes it.
    constexpr uint64_t kStartWritebackBytes = 1 << 20;
    if (size < kStartWritebackBytes) return;
    // Only starts the writing: the build goes on copying meanwhile, and one
    // Folder::SyncFileSystem at its end waits for all of it. Measured against
    // leaving it all to that one wait, a build took 20 to 25% less wall time
    // and some more CPU time of its own: starting the writeback here charges
    // the build for work the kernel's flusher threads do uncharged for `sync`.
    if (::sync_file_range(fileno(handle_.get()), 0, 0, SYNC_FILE_RANGE_WRITE) != 0 && errno != ESPIPE && errno != EINVAL) {
        Fail(errno, "writing");
    }
#else
    if (::fsync(fileno(handle_.get())) != 0) Fail(errno, "writing");
#endif
}

}  // namespace harvola::platform
