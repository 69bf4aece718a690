#pragma once
// ext4 image files standing in for a disk: made with mkfs.ext4, copied as
// they are at one instant (what the disk holds when the power goes), and
// brought back with e2fsck as the next boot would.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct ToolOutcome {
    int status = -1;  // exit status, 128 + the signal that ended it, -1 when it did not start
    std::string output;  // standard output and error together
};

// The path of a system tool (looked for on PATH, then in /usr/sbin and
// /sbin, where root's tools live), or "" when there is none.
std::string FindTool(const std::string& name);

// Runs the tool args[0] (found by FindTool) with args.
ToolOutcome RunTool(const std::vector<std::string>& args);

// A sparse file of bytes bytes at path with a fresh ext4 file system whose
// inode tables and journal are written now, so no background work writes
// to the disk later.
::testing::AssertionResult MakeExt4Image(const std::string& path, uint64_t bytes);

// Copies the image file from to the new file to with plain reads of what it
// holds at this moment (holes stay holes). Nothing is flushed first: data
// still in the page cache of the file system mounted from it is lost, as in
// a power cut.
::testing::AssertionResult CopyImage(const std::string& from, const std::string& to);

// e2fsck -fy on image: replays its journal and repairs what it can, as the
// boot after a power cut would. Fails, with e2fsck's output, when errors
// remain.
::testing::AssertionResult RecoverImage(const std::string& image);

}  // namespace fixtures
