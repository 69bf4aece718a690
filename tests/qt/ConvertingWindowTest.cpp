// The Qt window while a build converts: the convert box reaches the drop and
// the build, the progress view follows the conversions, and its Cancel ends
// the build as a stop signal would, leaving the previous playlist, its
// copies and the cache whole.
#include <QProgressDialog>
#include <QTimer>
#include <functional>
#include <utility>
#include <vector>
#include <filesystem>

#include "convert/AudioFixtures.h"
#include "convert/CacheNames.h"
#include "playlist/MusicFolder.h"
#include "support/ConvertedTracks.h"
#include "support/Fixtures.h"
#include "BuildWindowTest.h"

using namespace harvola;
using namespace harvola::qt;
using convertfixtures::MoreKind;
using convertfixtures::SourceKind;
using uitest::BuildWindowTest;

namespace fs = std::filesystem;

namespace {

class ConvertingWindowTest : public BuildWindowTest {
public:
    // The base class must go first: it sets the cache folder and the game folder and gets the
    // dialog ready, and only then is there a box to click.
    void SetUp() override {
        BuildWindowTest::SetUp();
        Click(IDC_CONVERT);  // convert
    }
};

}  // namespace

TEST_F(ConvertingWindowTest, AFlacAndAVbrMp3BecomeCbrCopiesWithTheProgressShownMeanwhile) {
    const std::string flac = convertfixtures::MakeSource(dir, SourceKind::Flac, "lib/a.flac", 4.0);
    const std::string vbr = convertfixtures::MakeMoreSource(dir, MoreKind::Mp3V0, "lib/b.mp3", 4.0);
    ASSERT_TRUE(Settings().m_bConvert);
    // The second file is a VBR MP3 and the VBR box is off, so its copy below shows that converting
    // lets it in without that permission.
    EXPECT_FALSE(Settings().m_bAllowVbr) << "converting leaves the VBR box as it is";
    dialog->OnDropFiles({flac, vbr});
    ASSERT_EQ(Lines(IDC_TRACK_LIST), (QStringList{"a.flac", "b.mp3"}));
    QStringList labels;
    QTimer watch;
    // The zero interval timer ticks whenever the build lets events run. It has to be started
    // before the click, which returns only when the build is over.
    WatchLabels(watch, labels);

    Click(IDC_START);

    EXPECT_EQ(Lines(IDC_STATUS_LIST).last(), "Finished");
    // Copies are numbered in drop order, a.flac as 00000 and b.mp3 as 00001.
    EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(music + "/HVRFileG00000.mp3", flac, 256, 20));
    EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(music + "/HVRFileG00001.mp3", vbr, 256, 20));
    const std::string playlist = fixtures::ReadBytes(music + "/inflight.m3u");
    EXPECT_NE(playlist.find("HVRFileG00000.mp3"), std::string::npos);
    EXPECT_NE(playlist.find("HVRFileG00001.mp3"), std::string::npos);
    ASSERT_FALSE(labels.isEmpty()) << "the progress showed";
    EXPECT_TRUE(labels.first().startsWith("Converting a.flac (")) << labels.first().toStdString();
    EXPECT_EQ(dialog->Progress(), nullptr) << "and went with the build";
    EXPECT_TRUE(boxes.boxes.empty());
}

// Cancel, or Escape in the progress view, while the conversions run.
TEST_F(ConvertingWindowTest, CancelEndsTheBuildAndLeavesThePreviousPlaylistAndTheCacheWhole) {
    // A first build runs to its end so that there is a playlist and a copy for the cancelled
    // builds to leave alone.
    dialog->OnDropFiles({fixtures::EncodeMp3(dir, "lib/first.mp3", 1.0, {"-b", "128"})});
    Click(IDC_START);
    ASSERT_EQ(Lines(IDC_STATUS_LIST).last(), "Finished");
    const std::string previous = fixtures::ReadBytes(music + "/inflight.m3u");
    const std::string previousCopy = fixtures::ReadBytes(music + "/HVRFileG00000.mp3");

    const std::vector<std::pair<const char*, std::function<void(QProgressDialog&)>>> ways = {
        {"Cancel", [](QProgressDialog& progress) { ClickCancel(progress); }},
        {"Escape", [](QProgressDialog& progress) { QTest::keyClick(&progress, Qt::Key_Escape); }},
    };
    // Both ways are held to the same previous playlist, since a cancelled round must not replace
    // it. The way is part of each file name, so the second round adds Escape0.flac and so on
    // beside the first round's files.
    for (const auto& [way, cancelBuild] : ways) {
        std::vector<std::string> flacs;
        for (int i = 0; i < 12; ++i) {
            const std::string name = "lib/" + std::string(way) + std::to_string(i) + ".flac";
            flacs.push_back(convertfixtures::MakeSource(dir, SourceKind::Flac, name, 8.0));
        }
        dialog->OnDropFiles(flacs);
        int bars = 0;
        bool visibleAfter = false;
        QTimer cancel;
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            QProgressDialog* progress = dialog->Progress();
            // Only ticks that find a view are counted, so the input is sent on the third of them,
            // when the view is already up and the build is under way.
            if (progress == nullptr || ++bars < 3) return;
            // Stopping first means no later tick can cancel again or overwrite visibleAfter.
            cancel.stop();
            cancelBuild(*progress);
            // Taken right after the input, while the build is still winding down; ExpectCancelled
            // needs the view to be showing at this moment.
            visibleAfter = progress->isVisible();
        });
        cancel.start(0);

        Click(IDC_START);

        ExpectCancelled(previous, "/HVRFileG00000.mp3", previousCopy, visibleAfter, way);
        // Conversions that finished before the cancel may stay as entries. Besides those, only the
        // lock file is allowed, so a partly written file under another name fails the test.
        for (const auto& entry : fs::directory_iterator(cache + "/harvola/converted")) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(IsEntryName(name) || name == kCacheLockName) << "a half entry: " << entry.path();
        }
        EXPECT_EQ(dialog->Progress(), nullptr) << way;
        EXPECT_TRUE(boxes.boxes.empty()) << way;
    }
}
