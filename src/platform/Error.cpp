// The C library's errno values, which Windows' C library shares.
#include <cerrno>

#include "platform/Error.h"
#include "platform/FileError.h"

namespace harvola::platform {
namespace {

Error::Kind KindOf(int errorNumber) {
    switch (errorNumber) {
        case ENOENT: return Error::Kind::NotFound;
        case EEXIST:
        case ENOTEMPTY: return Error::Kind::Exists;
        case ENOTDIR: return Error::Kind::NotAFolder;
        case EISDIR: return Error::Kind::IsAFolder;
        case ENOSPC:
#ifdef EDQUOT
        // Guarded because not every C library defines EDQUOT.
        case EDQUOT:
#endif
            return Error::Kind::NoSpace;
        case EACCES:
        case EPERM:
        case EROFS: return Error::Kind::Access;
        case EBUSY:
        // On Linux this has the same value as EAGAIN, so a separate case for EAGAIN would not
        // compile there.
        case EWOULDBLOCK: return Error::Kind::Busy;
        case EINTR: return Error::Kind::Interrupted;
        case EMFILE:
        case ENFILE: return Error::Kind::TooMany;
        // ELOOP ends up here too. No errno value yields IsALink; that kind comes from LinkRefused.
        default: return Error::Kind::Other;
    }
}

}  // namespace

Error ErrorFromErrno(int errorNumber) { return {KindOf(errorNumber), ErrorText(errorNumber)}; }

}  // namespace harvola::platform
