#pragma once
// Small and read-only disks for one test: real tmpfs mounts, which need root
// (or a user namespace that allows them); where mounting fails, Why() says
// so for GTEST_SKIP.
#include <memory>
#include <string>

namespace fixtures {

// A tmpfs mounted at path (made when missing) with options such as
// "size=256k", detached again however the test ends.
class TmpfsMount {
public:
    TmpfsMount(const std::string& path, const std::string& options);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    bool MakeReadOnly();

private:
    std::string path_;
    std::string options_;
    bool mounted_ = false;
    std::string why_;
};

// A folder that refuses writes once locked: a read-only tmpfs when we run as
// root (root ignores permissions), else a folder and files without write
// permission, given back when the object goes.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Ready() const { return !mount_ || mount_->Mounted(); }
    std::string Why() const { return mount_ ? mount_->Why() : std::string(); }
    bool Lock();
    // The system's reason for a refused write here.
    std::string Refusal() const;

private:
    std::string path_;
    std::unique_ptr<TmpfsMount> mount_;
};

}  // namespace fixtures
