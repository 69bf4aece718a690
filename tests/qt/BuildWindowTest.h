#pragma once
// Shared by the tests of the window's builds that use the cache (converting,
// evening out loudness): a game folder chosen, a library folder and a cache
// of the test's own; the progress view watched and cancelled by its button;
// what a cancelled build must leave behind.
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "UiHarness.h"
#include "playlist/MusicFolder.h"
#include "support/Fixtures.h"

namespace uitest {

class BuildWindowTest : public DialogTest {
public:
    void SetUp() override {
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        DialogTest::SetUp();
        std::filesystem::create_directories(game);
        std::filesystem::create_directories(dir.Join("lib"));
        ChooseGameFolder(game);
    }
    void TearDown() override {
        DialogTest::TearDown();
        ::unsetenv("XDG_CACHE_HOME");
    }

    // Starts collecting the label of every progress view shown into labels.
    void WatchLabels(QTimer& watch, QStringList& labels) {
        QObject::connect(&watch, &QTimer::timeout, [this, &labels] {
            if (QProgressDialog* progress = dialog->Progress()) labels << progress->labelText();
        });
        watch.start(0);
    }

    // The view's own Cancel button, as a user clicks it.
    static void ClickCancel(QProgressDialog& progress) {
        EXPECT_NE(progress.findChild<QProgressBar*>(), nullptr);
        QPushButton* button = progress.findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "Cancel");
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // A cancelled build says so, leaves the previous playlist and its first
    // copy as they were and no half copy in the music folder.
    void ExpectCancelled(const std::string& previous, const std::string& copyName, const std::string& previousCopy,
                         bool visibleAfter, const std::string& way) {
        const QStringList lines = Lines(IDC_STATUS_LIST);
        EXPECT_EQ(lines.last(), "The build was cancelled.") << way;
        EXPECT_EQ(lines[lines.size() - 2],
                  "Stopped before the end: the previous playlist and its files are left as they were.");
        EXPECT_TRUE(visibleAfter) << way << ": the view stays until the build has stopped";
        EXPECT_EQ(fixtures::ReadBytes(music + "/inflight.m3u"), previous) << way;
        EXPECT_EQ(fixtures::ReadBytes(music + copyName), previousCopy) << way;
        for (const auto& entry : std::filesystem::directory_iterator(music)) {
            EXPECT_EQ(entry.path().string().find(".harvola-part"), std::string::npos) << entry.path();
        }
    }

    fixtures::TempDir dir;
    const std::string game = dir.Join("ZAQ");
    const std::string music = MusicFolderPath(game);
    const std::string cache = dir.Join("cache");
};

}  // namespace uitest
