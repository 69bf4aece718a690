#include "platform/FolderLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/FileError.h"
#include "platform/Folder.h"

namespace harvola::platform {

FolderLock::Outcome FolderLock::TryLock(const Folder& folder) {
    Outcome outcome;
    // An open file description of its own: the lock lives exactly as long as this object.
    int fd = ::openat(static_cast<int>(folder.Handle()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        outcome.reason = ErrorText(errno);
        return outcome;
    }
    // flock locks belong to the open file description, so two opens in one
    // process (the window and a test, say) exclude each other too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        outcome.refusal = error == EWOULDBLOCK ? Refusal::Busy : Refusal::Failed;
        outcome.reason = ErrorText(error);
        return outcome;
    }
    outcome.lock = FolderLock(fd);
    return outcome;
}

}  // namespace harvola::platform
