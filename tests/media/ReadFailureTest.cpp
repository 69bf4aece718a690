// A track whose reads fail part way, as on a failing disk: an ext4 file
// system in which the extent block mapping one stretch of the track is
// broken, so reading there fails with EIO while the rest reads. The tag
// object says which file failed and why, rather than taking the track for
// one without tags or frames.
#include <fcntl.h>
#include <linux/falloc.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "media/TagObject.h"
#include "support/DiskImage.h"
#include "support/Fixtures.h"
#include "support/LoopDevice.h"
#include "support/NeedsRoot.h"

using namespace harvola;

namespace {

// Small blocks, so that a short track needs several extent blocks.
constexpr uint64_t kBlockSize = 1024;

::testing::AssertionResult MakeSmallBlockImage(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool sized = fd >= 0 && ::ftruncate(fd, 64 << 20) == 0;
    if (fd >= 0) ::close(fd);
    if (!sized) return ::testing::AssertionFailure() << "cannot make " << path;
    const fixtures::ToolOutcome made = fixtures::RunTool(
        {"mkfs.ext4", "-q", "-F", "-b", std::to_string(kBlockSize), "-E", "lazy_itable_init=0,lazy_journal_init=0",
         path});
    if (made.status != 0) return ::testing::AssertionFailure() << "mkfs.ext4 failed: " << made.output;
    return ::testing::AssertionSuccess();
}

// Makes every other block of the file an extent of its own: once the file
// is on the disk, each is punched out and written again, so it lands
// elsewhere. Beyond four, extents live in extent blocks, 84 to a block of
// this size.
::testing::AssertionResult ScatterBlocks(const std::string& path) {
    const std::string bytes = fixtures::ReadBytes(path);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    bool done = fd >= 0 && ::fsync(fd) == 0;
    for (uint64_t at = 0; done && at < bytes.size(); at += 2 * kBlockSize) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(kBlockSize, bytes.size() - at));
        done = ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(at), off_t(count)) == 0 &&
               ::pwrite(fd, bytes.data() + at, count, off_t(at)) == ssize_t(count);
    }
    done = done && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!done) return ::testing::AssertionFailure() << "cannot scatter the blocks of " << path;
    return ::testing::AssertionSuccess();
}

// An extent block: the file's blocks first..last are mapped by the one at
// physical on the disk.
struct ExtentBlock {
    uint64_t first = 0, last = 0, physical = 0;
};

// The lowest extent blocks of the file at name in the image, those that
// hold the extents themselves, as debugfs lists the extent tree: a line per
// node, "level/depth entry/entries first - last physical length".
std::vector<ExtentBlock> ExtentBlocks(const std::string& image, const std::string& name) {
    const fixtures::ToolOutcome listed = fixtures::RunTool({"debugfs", "-R", "ex /" + name, image});
    EXPECT_EQ(listed.status, 0) << listed.output;
    const std::regex node(R"(^\s*(\d+)/\s*(\d+)\s+\d+/\s*\d+\s+(\d+)\s+-\s+(\d+)\s+(\d+)\s+\d+\s*$)");
    std::vector<ExtentBlock> blocks;
    std::istringstream lines(listed.output);
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, match, node) && std::stoi(match[1]) + 1 == std::stoi(match[2])) {
            blocks.push_back({std::stoull(match[3]), std::stoull(match[4]), std::stoull(match[5])});
        }
    }
    return blocks;
}

// The extent block mapping the file's byte at offset.
std::optional<ExtentBlock> Holding(const std::vector<ExtentBlock>& blocks, uint64_t offset) {
    for (const ExtentBlock& block : blocks) {
        if (offset / kBlockSize >= block.first && offset / kBlockSize <= block.last) return block;
    }
    return std::nullopt;
}

// Zeros the extent block on the disk, so every read of its stretch fails.
::testing::AssertionResult Break(const std::string& image, const ExtentBlock& block) {
    const std::string zeros(kBlockSize, '\0');
    const int fd = ::open(image.c_str(), O_WRONLY | O_CLOEXEC);
    const off_t at = off_t(block.physical * kBlockSize);
    const bool written = fd >= 0 && ::pwrite(fd, zeros.data(), zeros.size(), at) == ssize_t(zeros.size());
    if (fd >= 0) ::close(fd);
    if (!written) return ::testing::AssertionFailure() << "cannot write " << image;
    return ::testing::AssertionSuccess();
}

TEST(MediaReadFailure, AReadThatFailsIsReportedWithTheFileAndTheSystemsReason) {
    SKIP_UNLESS_ROOT("an ext4 image on a loop device");
    fixtures::TempDir dir;
    const std::string image = dir.Join("disk.img");
    const std::string disk = dir.Join("disk");
    ASSERT_TRUE(MakeSmallBlockImage(image));
    // Without an Info frame every frame is walked; 20 s at 128 kbit/s is
    // about 320 KB, whose scattered extents fill several extent blocks.
    const std::string track = fixtures::ReadBytes(fixtures::EncodeMp3(dir, "walked.mp3", 20.0, {"-b", "128", "-t"}));
    const struct {
        const char* name;
        uint64_t brokenAt;  // a byte in the stretch that fails
        bool onlyWalked;    // outside the first 16 KB and the last 4 KB, which finding the tags reads
    } cases[] = {
        {"head.mp3", 0, false},
        {"middle.mp3", track.size() / 2, true},
    };
    {
        fixtures::MountedImage mounted(image, disk, fixtures::DiskAccess::ReadWrite);
        if (!mounted.Mounted()) GTEST_SKIP() << mounted.Why();
        for (const char* name : {"head.mp3", "middle.mp3", "whole.mp3"}) {
            fixtures::WriteBytes(disk + "/" + name, track);
            ASSERT_TRUE(ScatterBlocks(disk + "/" + name));
        }
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ExtentBlock> broken = Holding(ExtentBlocks(image, c.name), c.brokenAt);
        ASSERT_TRUE(broken.has_value());
        if (c.onlyWalked) {
            ASSERT_GE(broken->first * kBlockSize, 16384u);
            ASSERT_LE((broken->last + 1) * kBlockSize, track.size() - 4096);
        }
        ASSERT_TRUE(Break(image, *broken));
    }

    fixtures::MountedImage mounted(image, disk, fixtures::DiskAccess::ReadOnly);
    ASSERT_TRUE(mounted.Mounted()) << mounted.Why();
    TagObject tags;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = disk + "/" + c.name;
        const TagObject::ReadResult read = tags.Read(path);
        EXPECT_FALSE(read);
        EXPECT_TRUE(tags.IsEmpty());
        ASSERT_FALSE(read);
        ASSERT_EQ(read.error().kind, TagObject::ReadFailure::Kind::Unreadable);
        ASSERT_TRUE(read.error().read.has_value());
        EXPECT_EQ(read.error().read->Path(), path);
        EXPECT_EQ(std::string(read.error().read->what()),
                  "An error occurred while reading " + path + ": Input/output error.");
    }
    // The same track where nothing is broken.
    const TagObject::ReadResult read = tags.Read(disk + "/whole.mp3");
    EXPECT_TRUE(read);
    ASSERT_TRUE(tags.GetMp3HeaderInfo().has_value());
    EXPECT_EQ(tags.GetMp3HeaderInfo()->time, 20);
}

}  // namespace
