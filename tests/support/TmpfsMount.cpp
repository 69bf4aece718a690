/*
 * Provides folders whose writes fail for a real system reason, either through a tmpfs or through
 * permissions. ReadOnlyFolder picks the way once, in its constructor, and a non-null mount_ steers
 * its other methods from then on. A test fills the folder first and calls Lock afterwards.
 */
#include "support/TmpfsMount.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fixtures {
namespace fs = std::filesystem;

TmpfsMount::TmpfsMount(const std::string& path, const std::string& options) : path_(path), options_(options) {
    fs::create_directories(path);
    if (::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0) {
        mounted_ = true;
    } else {
        why_ = "cannot mount a tmpfs (" + std::string(std::strerror(errno)) + ")";
    }
}

TmpfsMount::~TmpfsMount() {
    // MNT_DETACH takes the mount out of the tree even while files in it are still open.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

bool TmpfsMount::MakeReadOnly() {
    return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
}

ReadOnlyFolder::ReadOnlyFolder(const std::string& path) : path_(path) {
    fs::create_directories(path);
    // mount_ stays set even when mounting fails; Ready then returns false.
    if (geteuid() == 0) mount_ = std::make_unique<TmpfsMount>(path, "size=1m");
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (mount_) return;
    std::error_code ignored;
    // Write permission comes back so the folder can be emptied and removed. Errors are ignored
    // because the test may have deleted it already.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& e : fs::directory_iterator(path_, ignored)) {
        fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
}

bool ReadOnlyFolder::Lock() {
    if (mount_) return mount_->MakeReadOnly();
    const fs::perms noWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // The folder's own permission only stops creating, renaming and deleting entries; existing
    // files must lose theirs too. Only direct entries are changed.
    for (const auto& e : fs::directory_iterator(path_)) fs::permissions(e.path(), noWrite, fs::perm_options::remove);
    fs::permissions(path_, noWrite, fs::perm_options::remove);
    return true;
}

std::string ReadOnlyFolder::Refusal() const { return std::strerror(mount_ ? EROFS : EACCES); }

}  // namespace fixtures
