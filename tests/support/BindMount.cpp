/*
 * Binds source over target for the object's lifetime and keeps a refused mount as a reason to
 * report.
 */
#include "support/BindMount.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fixtures {

BindMount::BindMount(const std::string& source, const std::string& target) : target_(target) {
    std::filesystem::create_directories(target);
    if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0) {
        mounted_ = true;
    } else {
        why_ = "cannot bind-mount a folder (" + std::string(std::strerror(errno)) + ")";
    }
}

BindMount::~BindMount() {
    // MNT_DETACH lets the unmount succeed even while something under target is still open.
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
}

}  // namespace fixtures
