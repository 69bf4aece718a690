/*
 * Runs test code in a forked child with fewer rights, and changes owners and modes of files to
 * suit.
 */
#include "support/Privileges.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace fixtures {
namespace fs = std::filesystem;

int RunUnprivileged(const std::function<int()>& body) {
    // Text still buffered at the fork would be in both processes and come out twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Groups go first: after setuid the process no longer has the right to change them.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(125);
        int code = 126;
        try {
            code = body();
        } catch (...) {
            code = 127;
        }
        std::fflush(nullptr);
        _exit(code);  // no destructors: the parent owns the temporary folders
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void GiveToUnprivileged(const std::string& path) {
    if (geteuid() != 0) return;
    // lchown changes a link itself, not its target.
    ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
    if (!fs::is_directory(fs::symlink_status(path))) return;
    for (const auto& e : fs::recursive_directory_iterator(path)) {
        ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
    }
}

ModeGuard::~ModeGuard() {
    // The error code overload keeps a failure from throwing out of a destructor.
    std::error_code ignored;
    fs::permissions(path, mode, ignored);
}

}  // namespace fixtures
