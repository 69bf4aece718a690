#pragma once
// A folder bind-mounted onto another for one test (root, or a user namespace
// that allows it); where mounting fails, Why() says so for GTEST_SKIP.
#include <string>

namespace fixtures {

class BindMount {
public:
    // Makes target when missing and mounts source on it.
    BindMount(const std::string& source, const std::string& target);
    ~BindMount();
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

private:
    std::string target_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace fixtures
