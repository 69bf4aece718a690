#pragma once
// Tests that need root (mounts, loop devices, immutable files, a limit on
// processes for a user of their own) carry the CTest label "root"
// (tests/CMakeLists.txt): `ctest -L root` runs them alone, `ctest -LE root`
// the rest. Run without root, each skips at once and says what it needs.
#include <gtest/gtest.h>
#include <unistd.h>

// A macro, as GTEST_SKIP returns from the test itself.
#define SKIP_UNLESS_ROOT(what) \
    if (::geteuid() != 0) GTEST_SKIP() << "needs root (ctest -L root): " << (what)
