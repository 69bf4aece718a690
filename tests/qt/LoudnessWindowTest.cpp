// The Qt window with "Even out loudness" ticked: the box reaches the build,
// every MP3 copy comes out at the target as FFmpeg's own EBU R128 meter (its
// ebur128 filter) hears it, the progress view follows the measuring, and its
// Cancel ends the build as a stop signal would. The box is not remembered.
#include <QProgressDialog>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/AudioFixtures.h"
#include "playlist/MusicFolder.h"
#include "support/Fixtures.h"
#include "support/Process.h"
#include "BuildWindowTest.h"

using namespace harvola;
using namespace harvola::qt;
using uitest::BuildWindowTest;

namespace fs = std::filesystem;

namespace {

constexpr double kTarget = -18.0;

// A CBR MP3 of music-like sound at volumeDb, made once per process.
std::string MakeMp3(double volumeDb, double seconds) {
    const std::string key = "ui-loudness-" + std::to_string(std::lround(volumeDb)) + "-" +
                            std::to_string(std::lround(seconds));
    return convertfixtures::MadeOnce(key, ".mp3", [&](const fixtures::TempDir& work, const std::string& out) {
        const std::string wav = work.Join("music.wav");
        convertfixtures::WriteMusic(wav, volumeDb, 44100, 2, seconds);
        convertfixtures::RunTool({"lame", "--silent", "-b", "192", wav, out});
    });
}

// FFmpeg's integrated loudness of path: the summary's "I: -18.0 LUFS".
double IntegratedLufs(const std::string& path) {
    fixtures::TempDir dir;
    const fixtures::ProcessOutcome run = fixtures::RunProgram(
        "/usr/bin/ffmpeg", {"-nostats", "-hide_banner", "-i", path, "-af", "ebur128", "-f", "null", "-"}, dir.Path(),
        dir.Path(), dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    const size_t summary = run.err.rfind("Summary:");
    const size_t integrated = summary == std::string::npos ? summary : run.err.find("I:", summary);
    return integrated == std::string::npos ? NAN : std::stod(run.err.substr(integrated + 2));
}

std::string CopyName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "/HVRFileG%.5d.mp3", index);
    return name;
}

class LoudnessWindowTest : public BuildWindowTest {
public:
    void SetUp() override {
        BuildWindowTest::SetUp();
        Click(IDC_EVEN_LOUDNESS);  // even out loudness
    }

    // Copies of the tracks made by MakeMp3 into the library, as dropped.
    std::vector<std::string> Library(const std::vector<double>& volumesDb, double seconds, const std::string& prefix) {
        std::vector<std::string> paths;
        for (size_t i = 0; i < volumesDb.size(); ++i) {
            paths.push_back(dir.Join("lib/" + prefix + std::to_string(i) + ".mp3"));
            fs::copy_file(MakeMp3(volumesDb[i], seconds), paths.back());
        }
        return paths;
    }
};

}  // namespace

TEST_F(LoudnessWindowTest, TickedEveryMp3CopyIsAtTheTargetWithTheMeasuringShown) {
    ASSERT_TRUE(Settings().m_bEvenLoudness);
    // About -30, -21 and -12 LUFS: raised, raised, lowered; none near its peaks.
    const std::vector<std::string> paths = Library({-18, -9, 0}, 20, "t");
    dialog->OnDropFiles(paths);
    ASSERT_EQ(Lines(IDC_TRACK_LIST), (QStringList{"t0.mp3", "t1.mp3", "t2.mp3"}));
    QStringList labels;
    QTimer watch;
    WatchLabels(watch, labels);

    Click(IDC_START);

    const QStringList lines = Lines(IDC_STATUS_LIST);
    ASSERT_TRUE(lines.contains("Finished")) << lines.join("\n").toStdString();
    EXPECT_EQ(lines.last(), "Loudness: 3 tracks evened out, 0 tracks left as they were, 0 tracks held back by their "
                            "peaks.");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string copy = music + CopyName(i);
        EXPECT_EQ(fs::file_size(copy), fs::file_size(paths[static_cast<size_t>(i)])) << "the gain is lossless";
        // Whole steps of 1.5 dB: at most 0.75 dB away, and FFmpeg says one decimal.
        EXPECT_LE(std::fabs(IntegratedLufs(copy) - kTarget), 0.8 + 1e-9);
        EXPECT_TRUE(lines.filter(QString::fromStdString("Loudness of t" + std::to_string(i) + ".mp3: ")).size() == 1)
            << lines.join("\n").toStdString();
    }
    ASSERT_FALSE(labels.isEmpty()) << "the progress showed while the build waited for the first measurement";
    EXPECT_EQ(labels.first(), "Measuring t0.mp3 (1 of 3)");
    EXPECT_EQ(dialog->Progress(), nullptr) << "and went with the build";
    EXPECT_TRUE(boxes.boxes.empty());

    // A window opened anew starts with the box clear, as it starts with the convert box.
    dialog.reset();
    Open();
    EXPECT_FALSE(Settings().m_bEvenLoudness);
    EXPECT_FALSE(Control<QAbstractButton>(IDC_EVEN_LOUDNESS)->isChecked());
}

TEST_F(LoudnessWindowTest, CancelWhileMeasuringEndsTheBuildAndLeavesThePreviousPlaylist) {
    Click(IDC_EVEN_LOUDNESS);  // a plain build first
    ASSERT_FALSE(Settings().m_bEvenLoudness);
    dialog->OnDropFiles({fixtures::EncodeMp3(dir, "lib/first.mp3", 1.0, {"-b", "128"})});
    Click(IDC_START);
    ASSERT_EQ(Lines(IDC_STATUS_LIST).last(), "Finished");
    const std::string previous = fixtures::ReadBytes(music + "/inflight.m3u");
    const std::string previousCopy = fixtures::ReadBytes(music + CopyName(0));

    Click(IDC_EVEN_LOUDNESS);
    std::vector<double> volumes(16, -9.0);
    dialog->OnDropFiles(Library(volumes, 90, "long"));
    QString label;
    bool visibleAfter = false;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        QProgressDialog* progress = dialog->Progress();
        if (progress == nullptr) return;
        cancel.stop();
        label = progress->labelText();
        ClickCancel(*progress);
        visibleAfter = progress->isVisible();
    });
    cancel.start(0);

    Click(IDC_START);

    EXPECT_TRUE(label.startsWith("Measuring ")) << label.toStdString();
    ExpectCancelled(previous, CopyName(0), previousCopy, visibleAfter, "");
    // The measurements kept are whole ones: no temporary is left.
    for (const auto& entry : fs::directory_iterator(cache + "/harvola/loudness")) {
        EXPECT_TRUE(entry.path().filename().string().ends_with(".loudness")) << entry.path();
    }
    EXPECT_EQ(dialog->Progress(), nullptr);
    EXPECT_TRUE(boxes.boxes.empty());
}
