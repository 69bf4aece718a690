#pragma once
// A file system image as a disk for one test: the file attached to a free
// loop device and mounted, which needs root. Where either step fails, Why()
// says so for GTEST_SKIP. Everything is undone however the test ends.
#include <optional>
#include <string>

namespace fixtures {

enum class DiskAccess { ReadWrite, ReadOnly };

// file attached to the first free /dev/loopN. The device detaches itself
// once the last user (this object, a mount) lets go of it.
class LoopDevice {
public:
    LoopDevice(const std::string& file, DiskAccess access);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    bool Attached() const { return fd_ >= 0; }
    const std::string& Why() const { return why_; }
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
    std::string why_;
};

// A block device with an ext4 file system mounted at folder (made when
// missing) with mount options such as "commit=300".
class DeviceMount {
public:
    DeviceMount(const std::string& device, const std::string& folder, DiskAccess access, const std::string& options);
    ~DeviceMount();
    DeviceMount(const DeviceMount&) = delete;
    DeviceMount& operator=(const DeviceMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string why_;
};

// An ext4 image file mounted at folder through a loop device.
class MountedImage {
public:
    MountedImage(const std::string& image, const std::string& folder, DiskAccess access,
                 const std::string& options = "");

    bool Mounted() const { return mount_ && mount_->Mounted(); }
    std::string Why() const;

private:
    LoopDevice loop_;                   // goes after the mount, as members go in reverse order
    std::optional<DeviceMount> mount_;
};

}  // namespace fixtures
