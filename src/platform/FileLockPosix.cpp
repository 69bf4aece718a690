// FileLock on POSIX systems: flock on a descriptor of its own, which
// belongs to that open file description, so two opens in one process
// exclude each other as two processes do.
#include "platform/FileLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileError.h"
#include "platform/Folder.h"

namespace harvola::platform {

Result<FileLock> FileLock::TryLock(const Folder& folder, const std::string& name, Kind kind) {
    const int fd = ::openat(static_cast<int>(folder.Handle()), name.c_str(),
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(errno == ELOOP ? LinkRefused() : ErrorFromErrno(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Fail(Error::Kind::NotARegularFile, "it is not a regular file");
    }
    if (::flock(fd, (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return Fail(ErrorFromErrno(error));
    }
    return FileLock(fd);
}

}  // namespace harvola::platform
