#include "support/LoopDevice.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fixtures {

namespace {

constexpr int kAttachAttempts = 20;

std::string SystemError(int error) { return std::strerror(error); }

}  // namespace

LoopDevice::LoopDevice(const std::string& file, DiskAccess access) {
    const bool readOnly = access == DiskAccess::ReadOnly;
    const int openMode = (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    const int backing = ::open(file.c_str(), openMode);
    if (backing < 0) {
        why_ = "cannot open " + file + " (" + SystemError(errno) + ")";
        return;
    }
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) {
        why_ = "cannot open /dev/loop-control (" + SystemError(errno) + ")";
        ::close(backing);
        return;
    }
    // Another program may take the free device between asking and
    // attaching: then the next free one is asked for.
    for (int attempt = 0; attempt < kAttachAttempts && fd_ < 0; ++attempt) {
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) {
            why_ = "no free loop device (" + SystemError(errno) + ")";
            break;
        }
        path_ = "/dev/loop" + std::to_string(number);
        const int device = ::open(path_.c_str(), openMode);
        if (device < 0) {
            why_ = "cannot open " + path_ + " (" + SystemError(errno) + ")";
            continue;
        }
        loop_config config{};
        config.fd = static_cast<__u32>(backing);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR | (readOnly ? LO_FLAGS_READ_ONLY : 0);
        if (::ioctl(device, LOOP_CONFIGURE, &config) == 0) {
            fd_ = device;
            break;
        }
        const int error = errno;
        why_ = "cannot attach " + file + " to " + path_ + " (" + SystemError(error) + ")";
        ::close(device);
        if (error != EBUSY) break;
    }
    ::close(control);
    ::close(backing);
}

LoopDevice::~LoopDevice() {
    if (fd_ < 0) return;
    // Refused while a mount still holds the device; it detaches itself
    // when that goes (LO_FLAGS_AUTOCLEAR).
    ::ioctl(fd_, LOOP_CLR_FD);
    ::close(fd_);
}

DeviceMount::DeviceMount(const std::string& device, const std::string& folder, DiskAccess access,
                         const std::string& options)
    : folder_(folder) {
    std::filesystem::create_directories(folder);
    const unsigned long flags = access == DiskAccess::ReadOnly ? MS_RDONLY : 0;
    if (::mount(device.c_str(), folder.c_str(), "ext4", flags, options.c_str()) == 0) {
        mounted_ = true;
    } else {
        why_ = "cannot mount " + device + " at " + folder + " (" + SystemError(errno) + ")";
    }
}

DeviceMount::~DeviceMount() {
    if (!mounted_) return;
    // A file still open there (a program the test could not stop) must not
    // keep the folder mounted: then it goes once that file is closed.
    if (::umount2(folder_.c_str(), 0) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
}

MountedImage::MountedImage(const std::string& image, const std::string& folder, DiskAccess access,
                           const std::string& options)
    : loop_(image, access) {
    if (loop_.Attached()) mount_.emplace(loop_.Path(), folder, access, options);
}

std::string MountedImage::Why() const {
    if (!loop_.Attached()) return loop_.Why();
    return mount_ ? mount_->Why() : std::string();
}

}  // namespace fixtures
