#include "platform/FolderLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/FileError.h"
#include "platform/Folder.h"

namespace harvola::platform {

Result<FolderLock> FolderLock::TryLock(const Folder& folder) {
    // An open file description of its own: the lock lives exactly as long as this object.
    int fd = ::openat(static_cast<int>(folder.Handle()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail(ErrorFromErrno(errno));
    // flock locks belong to the open file description, so two opens in one
    // process (the window and a test, say) exclude each other too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return Fail(ErrorFromErrno(error));  // EWOULDBLOCK: Busy, another writer holds it
    }
    return FolderLock(fd);
}

}  // namespace harvola::platform
