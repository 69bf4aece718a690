// Replays the committed fuzz corpus through the harness body the fuzzer
// entry calls, in the ordinary build, so a fixed fault stays fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TrackHarness.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(HARVOLA_FUZZ_CORPUS)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

TEST(FuzzCorpus, EveryFileKeepsTheInvariants) {
    const std::vector<fs::path> files = CorpusFiles();
    ASSERT_FALSE(files.empty()) << "no corpus in " << HARVOLA_FUZZ_CORPUS;

    // The seeds must keep reaching what the fuzzer is meant to explore;
    // a harness that silently skipped the work would pass otherwise.
    bool vbrHeader = false, cbrHeader = false, noHeader = false, tagText = false, tagsInFront = false,
         tagsBehind = false, withoutAudio = false;
    for (const fs::path& file : files) {
        SCOPED_TRACE("corpus file " + file.filename().string());
        const std::string bytes = Contents(file);
        const fuzzing::TrackOutcome outcome = fuzzing::RunTrack(Bytes(bytes), bytes.size());
        // Copied, or refused for holding no audio, which the harness checked.
        EXPECT_TRUE(outcome.copied || outcome.noAudio);
        withoutAudio |= outcome.noAudio;
        vbrHeader |= outcome.headerFound && outcome.vbrBitrate > 0;
        cbrHeader |= outcome.headerFound && outcome.vbrBitrate == 0;
        noHeader |= !outcome.headerFound && outcome.size > 1000;
        tagText |= outcome.anyTagText;
        tagsInFront |= outcome.range.begin > 0;
        tagsBehind |= outcome.range.end < outcome.size;
    }
    EXPECT_TRUE(vbrHeader && cbrHeader && noHeader);
    EXPECT_TRUE(tagText && tagsInFront && tagsBehind);
    EXPECT_TRUE(withoutAudio);
}

// The invariants only make the steps agree with one another; a range that is
// wrong the same way everywhere passes them. The tagged seeds wrap known
// encoder outputs, so for them the copy must be exactly that output.
TEST(FuzzCorpus, TaggedSeedsCopyToTheirPlainAudio) {
    struct Case {
        const char* tagged;
        const char* plain;
    };
    static const Case kCases[] = {
        {"id3v23-utf16.mp3", "cbr128-info.mp3"},
        {"id3v24-utf8-footer.mp3", "cbr128-info.mp3"},
        {"id3v22.mp3", "cbr128-info.mp3"},
        {"compressed-frame.mp3", "cbr128-info.mp3"},
        {"control-characters.mp3", "cbr128-info.mp3"},
        {"broken-text.mp3", "cbr128-info.mp3"},
        {"id3v1.mp3", "cbr128-info.mp3"},
        {"id3v1-cut-utf8.mp3", "cbr128-info.mp3"},
        {"ape2000-id3v1.mp3", "cbr128-info.mp3"},
        {"ape1000.mp3", "cbr128-info.mp3"},
        {"lyrics3v1-id3v1.mp3", "cbr128-info.mp3"},
        {"lyrics3v2-id3v1.mp3", "cbr128-info.mp3"},
        {"id3v24-appended.mp3", "cbr128-info.mp3"},
        {"two-id3v2.mp3", "vbr-v2.mp3"},
        {"every-tag.mp3", "vbr-v2.mp3"},
        {"vorbis-tagged.ogg", "vorbis.ogg"},
    };
    const fs::path corpus = HARVOLA_FUZZ_CORPUS;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("corpus file ") + c.tagged);
        ASSERT_TRUE(fs::exists(corpus / c.tagged) && fs::exists(corpus / c.plain));
        const std::string tagged = Contents(corpus / c.tagged);
        const fuzzing::TrackOutcome outcome = fuzzing::RunTrack(Bytes(tagged), tagged.size());
        const AudioRange range = outcome.range;
        ASSERT_LE(range.begin, range.end);
        EXPECT_TRUE(tagged.substr(range.begin, range.end - range.begin) == Contents(corpus / c.plain))
            << "audio taken as [" << range.begin << ", " << range.end << ") of " << tagged.size() << " bytes";
    }
}

}  // namespace
