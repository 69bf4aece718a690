/*
 * Thin wrappers over the POSIX calls on a single folder entry, which act on the entry itself even
 * when it is a link. Failures become false or nullopt, with the text of errno as the reason.
 * SyncFolder is the exception and reports nothing; it belongs after a ReplaceWith whose rename has
 * to be durable.
 */
#include "platform/EntryOps.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileError.h"
#include "platform/PathText.h"

namespace platform {

namespace {

// Must run right after the failed call, before anything else changes errno. Returning false lets
// callers chain it with ||.
bool Fails(std::string* reason) {
    if (reason != nullptr) *reason = ErrorText(errno);
    return false;
}

std::string ParentOf(const std::string& path) {
    std::string folder = SplitPath(path).folder;
    // The root "/" keeps its only separator; a bare name has no folder part and yields ".".
    if (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
    return folder.empty() ? std::string(".") : folder;
}

// A bind mount of a folder of the same file system keeps its device, so the
// kernel's mount-root flag is asked first; a differing device covers kernels
// that do not report the flag.
bool IsMountPoint(const std::string& path, const struct stat& info) {
#if defined(STATX_ATTR_MOUNT_ROOT)
    struct statx extended {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &extended) == 0 &&
        (extended.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
        return (extended.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    }
#endif
    struct stat parent {};
    // A parent that cannot be examined counts as no mount point.
    if (::lstat(ParentOf(path).c_str(), &parent) != 0) return false;
    return parent.st_dev != info.st_dev;
}

}  // namespace

std::optional<EntryFacts> ExamineEntry(const std::string& path, std::string* reason) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        Fails(reason);
        return std::nullopt;
    }
    EntryFacts facts;
    if (S_ISLNK(info.st_mode)) {
        facts.kind = EntryFacts::Kind::Link;
    } else if (S_ISDIR(info.st_mode)) {
        facts.kind = EntryFacts::Kind::Folder;
        facts.mountPoint = IsMountPoint(path, info);
    } else if (S_ISREG(info.st_mode)) {
        facts.kind = EntryFacts::Kind::File;
    }
    return facts;
}

bool RemoveEntry(const std::string& path, std::string* reason) {
    return ::unlink(path.c_str()) == 0 || Fails(reason);
}

bool RemoveFolder(const std::string& path, std::string* reason) {
    return ::rmdir(path.c_str()) == 0 || Fails(reason);
}

bool ReplaceWith(const std::string& finished, const std::string& target, std::string* reason) {
    // rename does not work across file systems, so both paths must be on the same one.
    return std::rename(finished.c_str(), target.c_str()) == 0 || Fails(reason);
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace platform
