// The four playlist texts of sources in every format, from their own tags.
#include <gtest/gtest.h>

#include "convert/AudioFixtures.h"
#include "convert/SourceTexts.h"
#include "support/Fixtures.h"

namespace harvola {
namespace {

using convertfixtures::SourceKind;

// One tagged source and the subtitle expected from it. Only the subtitle differs between kinds;
// title, artist and album are checked against the same constants for each row.
struct TextsCase {
    const char* label;
    SourceKind kind;
    const char* name;
    const char* subtitle;  // the kinds tagged by ffmpeg in .m4a have none
};

class SourceTexts : public ::testing::TestWithParam<TextsCase> {};

TEST_P(SourceTexts, ComeFromTheSourcesOwnTags) {
    const TextsCase& test = GetParam();
    fixtures::TempDir dir;
    const harvola::TrackTexts texts = ReadSourceTexts(convertfixtures::MakeSource(dir, test.kind, test.name));
    EXPECT_EQ(texts.title, convertfixtures::kTitle);
    // A source without a subtitle tag must give an empty text, so the rows with "" also fail if
    // another tag is taken for the subtitle.
    EXPECT_EQ(texts.subtitle, test.subtitle);
    EXPECT_EQ(texts.artist, convertfixtures::kArtist);
    EXPECT_EQ(texts.album, convertfixtures::kAlbum);
}

INSTANTIATE_TEST_SUITE_P(TaggedKinds, SourceTexts,
                         ::testing::Values(TextsCase{"Flac", SourceKind::Flac, "a.flac", convertfixtures::kSubtitle},
                                           TextsCase{"Alac", SourceKind::Alac, "a.m4a", ""},
                                           TextsCase{"Opus", SourceKind::Opus, "a.opus", convertfixtures::kSubtitle},
                                           TextsCase{"Wma", SourceKind::Wma, "a.wma", ""}),
                         [](const auto& info) { return std::string(info.param.label); });

// Each text shows a different rule: the title has two ID3v2 frames and the later wins, the
// artist's frame wins over ID3v1, and the album has no frame and so comes from ID3v1.
TEST(SourceTextsMp3, AnMp3IsReadAsTheBuildReadsOneLastFrameOfAKindAndId3v1ForTheRest) {
    fixtures::TempDir dir;
    const std::string mp3 = convertfixtures::MakeSource(dir, SourceKind::Mp3V2, "a.mp3");
    auto frame = [](const char* id, const char* text, fixtures::TextEncoding encoding) {
        return fixtures::Id3v2Frame(id, fixtures::TextFrameBody(text, encoding), 3);
    };
    // ID3v2 belongs at the start of the file and ID3v1 in its last 128 bytes, so the two tags can
    // stand side by side.
    fixtures::PrependBytes(mp3, fixtures::Id3v2TagFromFrames({frame("TIT2", "First", fixtures::TextEncoding::Latin1),
                                                              frame("TIT2", "Second", fixtures::TextEncoding::Latin1),
                                                              frame("TPE1", "Artist", fixtures::TextEncoding::Utf16)},
                                                             3));
    // ID3v1 has no subtitle field and no subtitle frame was written above, so that text has to
    // come out empty.
    fixtures::AddId3v1(mp3, {.title = "Old title", .subtitle = {}, .artist = "Old artist", .album = "Old album"});
    const harvola::TrackTexts texts = ReadSourceTexts(mp3);
    EXPECT_EQ(texts.title, "Second");
    EXPECT_EQ(texts.subtitle, "");
    EXPECT_EQ(texts.artist, "Artist");
    EXPECT_EQ(texts.album, "Old album");
}

TEST(SourceTextsUntagged, AFileWithoutTagsOrAudioOrThereAtAllGivesEmptyTexts) {
    fixtures::TempDir dir;
    fixtures::WriteBytes(dir.Join("notes.m4a"), "not audio\n");
    // A real WAV without tags, a text file named like audio, and a path where nothing was written.
    for (const std::string& path :
         {convertfixtures::MakeSource(dir, SourceKind::Wav, "a.wav"), dir.Join("notes.m4a"), dir.Join("gone.flac")}) {
        const harvola::TrackTexts texts = ReadSourceTexts(path);
        // The joined string is empty only if all four texts are, so one comparison covers them; on
        // failure it shows the stray text but not which field held it.
        EXPECT_EQ(texts.title + texts.subtitle + texts.artist + texts.album, "") << path;
    }
}

}  // namespace
}  // namespace harvola
