// Tracks are examined on a second thread ahead of the copies. Whatever the
// worker's lead, each track's lines, copy and playlist entry must be its own
// and come in drop order, and a build that stops early must not hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "playlist/InspectionAhead.h"
#include "support/Fixtures.h"
#include "support/SessionHarness.h"

using namespace harvola;

namespace fs = std::filesystem;

// More tracks than the worker may queue, mixed so that neighbours differ:
// tagged CBR copies, VBR tracks refused with their own lines, and a track
// that vanished after the drop.
TEST(InspectionAhead, ALongBuildLogsEveryTrackUnderItsOwnSourceLineInDropOrder) {
    fixtures::SessionHarness h;
    // The lines starting with "# " that the expected log is made of appear only with debug on.
    h.Set(h.held.debug, true);
    const std::string cbr = fixtures::ReadBytes(fixtures::EncodeMp3(h.dir, "seed-cbr.mp3", 2.0, {"-b", "128"}));
    const std::string vbr = fixtures::ReadBytes(fixtures::EncodeMp3(h.dir, "seed-vbr.mp3", 2.0, {"-V", "2"}));
    enum class Kind { Cbr, Vbr, Vanished };
    // Index 21 is used by number below, so the count must stay above 21, which holds for a default
    // depth of 6 or more. With a depth of 8, say, there would be 29 tracks.
    const size_t count = 3 * InspectionAhead::kDefaultDepth + 5;
    std::vector<std::string> paths;
    std::vector<Kind> kinds;
    fs::create_directories(h.dir.Join("src"));
    for (size_t i = 0; i < count; ++i) {
        // VBR tracks fall on 3, 10, 17 and so on. Since 21 % 7 is 0, the vanished track takes the
        // place of a CBR one, and both of its neighbours are CBR.
        const Kind kind = i == 21 ? Kind::Vanished : i % 7 == 3 ? Kind::Vbr : Kind::Cbr;
        const std::string path = h.dir.Join("src/" + std::to_string(100 + i) + ".mp3");
        // The track that is to vanish is written like a CBR file, because it must still exist when
        // the paths are dropped.
        fixtures::WriteBytes(path, kind == Kind::Vbr ? vbr : cbr);
        if (kind == Kind::Cbr) fixtures::AddId3v2(path, {"Title " + std::to_string(i), "", "", ""});
        paths.push_back(path);
        kinds.push_back(kind);
    }
    h.Drop(paths);
    // Removal has to come after the drop and before the start: the track is then in the list but
    // gone once the worker reaches it.
    fs::remove(paths[21]);
    JobResult result = h.Start();
    ASSERT_TRUE(result.error);
    // A build that leaves tracks out runs to its end and still returns an error, so the log and
    // playlist below are complete.
    ASSERT_EQ(result.error->kind, JobError::Kind::TracksLeftOut);

    // The VBR seed's average rate, as the first refused track reported it.
    std::string vbrRateLine;
    // The average rate depends on the encoder, so it is taken from the log instead of being
    // written here. CBR tracks log a rate of 0 and are passed over.
    for (const std::string& line : h.Lines()) {
        if (line.starts_with("# MP3 VBR bitrate: ") && line != "# MP3 VBR bitrate: 0") {
            vbrRateLine = line;
            break;
        }
    }
    ASSERT_FALSE(vbrRateLine.empty());

    std::vector<std::string> expected;
    std::string playlist = "#EXTM3U\r\n";
    for (size_t i = 0; i < count; ++i) {
        const std::string name = fs::path(paths[i]).filename().string();
        expected.insert(expected.end(), {"# Source file: " + paths[i], "Reading ID3 tags from orginal file"});
        if (kinds[i] == Kind::Vanished) {
            // Even a missing file gets its source line and the tag-reading line before the
            // failure, so these two follow the pair added above.
            expected.insert(expected.end(), {"# No MP3 header found",
                                             "File: " + name + " cannot be read (the file no longer exists), ignoring."});
            continue;
        }
        expected.insert(expected.end(), {"# MP3 header found", "# MP3 length: 2"});
        if (kinds[i] == Kind::Vbr) {
            expected.insert(expected.end(), {vbrRateLine, "File: " + name, "is VBR encoded, ignoring."});
            continue;
        }
        // The copy is numbered by the track's place in the drop, not by how many were copied: with
        // track 3 refused, track 4 is still copy 4.
        const std::string copy = fixtures::NativePath(h.music + "/" + fixtures::GameplayCopyName(i));
        expected.insert(expected.end(),
                        {"# MP3 VBR bitrate: 0", "# MP3 Song Title: Title " + std::to_string(i), "# MP3 Song Subtitle: ",
                         "# MP3 Lead Artist: ", "# MP3 Album: ", "# Destination File: " + copy,
                         "Copy " + name + " to " + copy, "Removing ID3 tags from copy"});
        // The entry shows the file name without extension, not the logged tag title: track 4 gives
        // "#EXTINF:2,104".
        playlist += "#EXTINF:2," + fs::path(paths[i]).stem().string() + "\r\n" + fixtures::GameplayCopyName(i) + "\r\n";
        // The seed was read before any tag was added, so equality shows that the copy lost its tag
        // and nothing else.
        EXPECT_TRUE(fixtures::ReadBytes(copy) == cbr) << copy;
    }
    expected.insert(expected.end(), {"# Cleaning Gameplay music", "Finished",
                                     "1 track could not be read or copied and is left out of the playlist."});
    const size_t vbrCount = static_cast<size_t>(std::count(kinds.begin(), kinds.end(), Kind::Vbr));
    // The closing line adds both causes together, while the line before it counts the unreadable
    // track alone.
    expected.push_back("Left out of the playlist: " + std::to_string(vbrCount + 1) + " tracks (" +
                       std::to_string(vbrCount) +
                       " VBR encoded, 1 that could not be read or copied). Tick \"Convert other formats and VBR files "
                       "to MP3 (slower)\" to take VBR files.");

    const std::vector<std::string>& lines = h.Lines();
    // Settings and other opening lines are skipped. If no source line was logged, the range is
    // empty and the comparison fails.
    const auto firstSource = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& line) { return line.starts_with("# Source file: "); });
    EXPECT_EQ(std::vector<std::string>(firstSource, lines.end()), expected);
    EXPECT_EQ(h.Playlist(), playlist);
}

TEST(InspectionAhead, HandsOutEachPathOnceInOrderAndCanBeLeftPartWay) {
    fixtures::TempDir dir;
    const std::string mp3 = fixtures::EncodeMp3(dir, "a.mp3", 1.0, {"-b", "128"});
    // The second path does not exist and the third is a folder. The repeated file must be handed
    // out once for each place it has in the list.
    const std::vector<std::string> paths = {mp3, dir.Join("missing.mp3"), dir.Path(), mp3, mp3, mp3, mp3};
    for (size_t taken : {paths.size(), size_t{1}, size_t{0}}) {
        SCOPED_TRACE("taking " + std::to_string(taken));
        // Built inside the loop, so its destructor runs at the end of every pass: after all seven
        // tracks, after one, and after none.
        InspectionAhead ahead(paths, 2);
        for (size_t i = 0; i < taken; ++i) {
            ExaminedTrack track = ahead.Next();
            // Paths that cannot be examined also come with both pointers set; only the optional
            // values and the header flag tell them apart.
            ASSERT_TRUE(track.source && track.tags);
            EXPECT_EQ(track.info.sourcePath, paths[i]);
            const bool isTrack = paths[i] == mp3;
            EXPECT_EQ(track.source->file.has_value(), isTrack);
            EXPECT_EQ(track.info.headerFound, isTrack);
            EXPECT_EQ(track.info.size.has_value(), isTrack);
            // The tags are moved away here, so this has to be the last use of them in the pass.
            ahead.Recycle(std::move(track.tags));
        }
        // Leaving here, with the worker waiting for room or still working,
        // must end both threads.
    }
}
