// The lines that tell a player what did not reach the playlist, through the
// session both windows forward to: one line per drop for the audio files of
// other formats it passed over while converting was off, and one line after
// "Finished" that counts a build's refusals by reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/SessionHarness.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTickConvert = "Tick \"Convert other formats and VBR files to MP3 (slower)\"";

std::vector<std::string> LinesStarting(const fixtures::SessionHarness& h, const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& line : h.Lines()) {
        if (line.starts_with(start)) found.push_back(line);
    }
    return found;
}

struct DropCase {
    const char* what;
    std::vector<std::string> files;  // made under lib/, each dropped or found in the dropped folder
    bool dropFolder;                 // drop lib/ rather than each file
    bool convert;
    std::string line;                // the one line expected, empty for none
};

}  // namespace

TEST(DropPassedOver, OneLineSaysWhatADropLeftOutAndHowToTakeIt) {
    const std::string hint = std::string(" ") + kTickConvert + " and drop them again.";
    const std::vector<DropCase> cases = {
        {"a folder of several formats, counted once each in capitals and in name order",
         {"b.flac", "a.FLAC", "sub/c.m4a", "d.mp3", "e.ogg", "notes.txt", "f.Wav", "sub/deeper/g.flac"},
         true,
         false,
         "Left out 5 files in formats the game cannot play (FLAC, M4A, WAV)." + hint},
        {"one file is one file", {"a.flac", "b.mp3"}, false, false,
         "Left out 1 file in formats the game cannot play (FLAC)." + hint},
        {"nothing but the game's formats and other files", {"a.mp3", "b.ogg", "c.txt", "d.mp4"}, true, false, ""},
        {"converting takes them", {"a.flac", "b.m4a"}, true, true, ""},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::SessionHarness h;
        std::vector<std::string> dropped;
        for (const std::string& file : c.files) {
            const std::string path = h.dir.Join("lib/" + file);
            fs::create_directories(fs::path(path).parent_path());
            fixtures::WriteBytes(path, "x");
            dropped.push_back(path);
        }
        if (c.dropFolder) dropped = {h.dir.Join("lib")};
        h.Set(h.held.convert, c.convert);
        const size_t before = h.Lines().size();
        h.Drop(dropped);
        const std::vector<std::string> after(h.Lines().begin() + static_cast<long>(before), h.Lines().end());
        EXPECT_EQ(after, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
        // A second drop says it again, counting only its own files.
        if (!c.line.empty()) {
            h.Drop(dropped);
            EXPECT_EQ(h.Lines().back(), c.line);
        }
    }
}

// Refusals of every kind: too large, VBR, a file of nothing but a tag, and
// a file gone between the drop and the build. The sum comes after
// "Finished" and the line for the tracks that could not be read.
TEST(BuildSummary, AfterFinishedOneLineCountsTheTracksLeftOutByReason) {
    fixtures::SessionHarness h;
    const std::string good = fixtures::EncodeMp3(h.dir, "good.mp3", 1.0, {"-b", "128"});
    const std::string large = fixtures::EncodeMp3(h.dir, "large.mp3", 70.0, {"-b", "128"});
    const std::string large2 = fixtures::EncodeMp3(h.dir, "large2.mp3", 70.0, {"-b", "128"});
    const std::string vbr = fixtures::EncodeMp3(h.dir, "vbr.mp3", 2.0, {"-V", "2"});
    const std::string tagOnly = h.dir.Join("tag only.mp3");
    fixtures::WriteBytes(tagOnly, fixtures::Id3v2Tag({"Only", "", "A Tag", ""}));
    const std::string gone = fixtures::EncodeMp3(h.dir, "gone.mp3", 1.0, {"-b", "128"});
    ASSERT_GT(fs::file_size(large), 1048576u);
    h.held.maxSize.text = "1";
    h.Drop({good, large, vbr, tagOnly, gone, large2});
    fs::remove(gone);

    const JobResult result = h.Start();
    ASSERT_TRUE(result.error && result.error->kind == JobError::Kind::TracksLeftOut);
    const auto finished = std::find(h.Lines().begin(), h.Lines().end(), "Finished");
    ASSERT_NE(finished, h.Lines().end());
    const std::vector<std::string> end(finished, h.Lines().end());
    EXPECT_EQ(end, (std::vector<std::string>{
                       "Finished",
                       "1 track could not be read or copied and is left out of the playlist.",
                       "Left out of the playlist: 5 tracks (2 too large, 1 VBR encoded, 1 holding no audio, 1 that "
                       "could not be read or copied). " +
                           std::string(kTickConvert) + " to take VBR files.",
                   }));
    EXPECT_EQ(result.leftOut.tooLarge, 2u);

    // Too large alone: no word of VBR; and a build that leaves nothing out says nothing.
    fixtures::SessionHarness only;
    only.held.maxSize.text = "1";
    only.Drop({good, large});
    ASSERT_TRUE(only.Start().Succeeded());
    EXPECT_EQ(only.Lines().back(), "Left out of the playlist: 1 track (1 too large).");
    fixtures::SessionHarness none;
    none.Drop({good, vbr});
    none.Set(none.held.allowVbr, true);
    ASSERT_TRUE(none.Start().Succeeded());
    EXPECT_EQ(none.Lines().back(), "Finished");
    EXPECT_TRUE(LinesStarting(none, "Left out").empty());
}
