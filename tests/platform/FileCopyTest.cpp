// Copying a range of one file into a new one: inside the kernel where the
// source is page aligned, through the buffer where it is not. Both ways must
// give the same bytes, across buffer boundaries and up to a short source.
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/Fixtures.h"

using namespace harvola;

namespace {

using platform::File;

struct RangeCase {
    uint64_t offset;
    uint64_t length;  // asked for; the source may hold fewer
};

TEST(FileCopyTest, CopiesExactlyTheRangeWhereverItStarts) {
    fixtures::TempDir dir;
    std::string bytes(700000, '\0');
    uint32_t state = 7;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    const std::string sourcePath = dir.Join("source.mp3");
    fixtures::WriteBytes(sourcePath, bytes);
    const std::vector<RangeCase> cases = {
        {0, bytes.size()},           {4096, 300000},   {8192, bytes.size() - 8192},
        {1, 300000},                 {4095, 600000},   {61093, bytes.size() - 61093 - 128},
        {690000, 20000},  // the source ends first
        {bytes.size(), 10},
    };
    std::vector<char> buffer(65536);  // smaller than the copies, so they take several rounds
    for (size_t i = 0; i < cases.size(); ++i) {
        const RangeCase& c = cases[i];
        SCOPED_TRACE("offset " + std::to_string(c.offset) + ", length " + std::to_string(c.length));
        platform::Result<File> source = File::Open(sourcePath, File::Mode::Read, File::Buffering::Direct);
        ASSERT_TRUE(source);
        const std::string copyPath = dir.Join("copy" + std::to_string(i));
        platform::Result<File> copy = File::Open(copyPath, File::Mode::NewReadWrite, File::Buffering::Direct);
        ASSERT_TRUE(copy);
        const uint64_t copied = source->CopyRangeTo(*copy, c.offset, c.length, buffer.data(), buffer.size());
        copy->Close();
        const std::string expected = bytes.substr(c.offset, c.length);
        EXPECT_EQ(copied, expected.size());
        EXPECT_TRUE(fixtures::ReadBytes(copyPath) == expected);
    }
}

}  // namespace
