#pragma once
// Standing in for a user who lacks permissions. Root reads and writes every
// file whatever its mode, so where a refusal is the point the work runs as
// "nobody" when we are root.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fixtures {

// The user and group "nobody".
constexpr uid_t kNobody = 65534;

// Runs body in a child process that first becomes "nobody" when we are root
// and returns the child's exit status: body's result, 125 when the child
// cannot become "nobody", 127 when body throws, 128 + the signal when one
// ends it. The child runs no destructors: the parent owns the temporary
// folders.
int RunUnprivileged(const std::function<int()>& body);

// Hands path, and everything under it (links not followed), to "nobody" when
// we are root; fails the test when it cannot.
void GiveToUnprivileged(const std::string& path);

// Puts a mode back when it goes, so the temporary folder can be removed.
struct ModeGuard {
    std::string path;
    std::filesystem::perms mode;
    ~ModeGuard();
};

}  // namespace fixtures
