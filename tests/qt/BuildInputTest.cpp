// Input given to the Qt window while a build runs: clicks, keys, a drop and
// the close box, given from the pause after a track (where the window lets
// timers run) the way the desktop delivers them, are handled after the
// build, in the order given; none of them runs inside it.
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "playlist/MusicFolder.h"
#include "support/Fixtures.h"
#include "UiHarness.h"

using namespace harvola;
using namespace harvola::qt;

namespace fs = std::filesystem;
using uitest::DialogTest;

namespace {

// A click as the window system posts it: press and release, queued.
void PostClick(QWidget* button) {
    const QPointF inside = QRectF(button->rect()).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            button, new QMouseEvent(type, inside, button->mapToGlobal(inside), Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
    }
}

// Files dragged onto a widget and dropped, as the desktop delivers them.
void DropFiles(QWidget* target, const std::vector<std::string>& paths) {
    QList<QUrl> urls;
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    uitest::DragAndDrop(target, urls);
}

// What the dialog's own loop does once the click's handler has returned:
// handle the input given meanwhile, and what that starts.
void RunTheDialogsLoop() {
    for (int round = 0; round < 4; ++round) QCoreApplication::processEvents();
}

// Runs input once, at the first pause after a track of a build.
class DuringTheBuild {
public:
    DuringTheBuild(CPlaylistDlg& dialog, std::function<void()> input) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, &dialog, input = std::move(input)] {
            if (!dialog.IsBuilding()) return;
            timer_.stop();
            ran = true;
            input();
        });
        timer_.start();
    }
    bool ran = false;

private:
    QTimer timer_;
};

// The tracks a build's status lines name, by file name.
QStringList SourceNames(const QStringList& buildLines) {
    QStringList names;
    for (const QString& line : buildLines) {
        if (line.startsWith("# Source file: ")) names << QString::fromStdString(fs::path(line.toStdString()).filename().string());
    }
    return names;
}

// The status lines of each build, up to and with its "Finished".
std::vector<QStringList> Builds(const QStringList& lines) {
    std::vector<QStringList> builds(1);
    for (const QString& line : lines) {
        builds.back() << line;
        if (line == "Finished") builds.emplace_back();
    }
    builds.pop_back();
    return builds;
}

class BuildInputTest : public DialogTest {
public:
    void SetUp() override {
        DialogTest::SetUp();
        fs::create_directories(game);
        fs::create_directories(dir.Join("songs"));
        for (const char* name : {"one.mp3", "two.mp3", "three.mp3"}) {
            fixtures::EncodeMp3(dir, std::string("songs/") + name, 1.0, {"-b", "128"});
        }
        dialog->OnDropFiles({dir.Join("songs")});
        ChooseGameFolder(game);
        Click(IDC_DEBUG);  // debug mode: each build names its tracks
    }

    fixtures::TempDir dir;
    const std::string game = dir.Join("ZAQ");
    const std::string music = MusicFolderPath(game);
};

}  // namespace

TEST_F(BuildInputTest, ADropAndAClickOnStartDuringABuildRunAfterItInOrder) {
    const std::string late = fixtures::EncodeMp3(dir, "late.mp3", 1.0, {"-b", "128"});
    DuringTheBuild input(*dialog, [&] {
        DropFiles(Control<QListWidget>(IDC_TRACK_LIST)->viewport(), {late});
        PostClick(Control(IDC_START));
    });

    Click(IDC_START);
    RunTheDialogsLoop();

    ASSERT_TRUE(input.ran);
    const std::vector<QStringList> builds = Builds(Lines(IDC_STATUS_LIST));
    ASSERT_EQ(builds.size(), 2u) << Lines(IDC_STATUS_LIST).join('\n').toStdString();
    EXPECT_EQ(SourceNames(builds[0]), (QStringList{"one.mp3", "three.mp3", "two.mp3"}))
        << "the drop waited for the first build";
    EXPECT_EQ(SourceNames(builds[1]), (QStringList{"one.mp3", "three.mp3", "two.mp3", "late.mp3"}))
        << "the second build came after the drop";
    EXPECT_EQ(Lines(IDC_TRACK_LIST), (QStringList{"one.mp3", "three.mp3", "two.mp3", "late.mp3"}));
    EXPECT_TRUE(fs::exists(music + "/HVRFileG00003.mp3"));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(dialog->IsBuilding());
}

TEST_F(BuildInputTest, ResetClickedDuringABuildEmptiesTheFolderAfterIt) {
    DuringTheBuild input(*dialog, [&] { PostClick(Control(IDC_RESET_PLAYLIST)); });

    Click(IDC_START);
    RunTheDialogsLoop();

    ASSERT_TRUE(input.ran);
    EXPECT_EQ(Builds(Lines(IDC_STATUS_LIST)).size(), 1u);
    // Inside the build, Reset would have found the folder locked by it.
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{kPlaylistRestored});
    EXPECT_TRUE(fs::is_empty(music));
}

TEST_F(BuildInputTest, ExitEscapeAndTheCloseBoxDuringABuildCloseTheWindowAfterIt) {
    struct Case {
        const char* what;
        std::function<void(BuildInputTest&)> input;
        int result;
    };
    const std::vector<Case> cases = {
        {"close box", [](BuildInputTest& t) { t.dialog->close(); }, QDialog::Rejected},
        {"Escape", [](BuildInputTest&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
         QDialog::Rejected},
        {"Exit", [](BuildInputTest& t) { PostClick(t.Control(IDOK)); }, QDialog::Accepted},
    };
    for (const Case& c : cases) {
        Open();
        ChooseGameFolder(game);
        dialog->OnDropFiles({dir.Join("songs")});
        bool openAfterInput = false;
        DuringTheBuild input(*dialog, [&] {
            c.input(*this);
            QCoreApplication::processEvents();
            openAfterInput = dialog->isVisible();
        });

        Click(IDC_START);
        RunTheDialogsLoop();

        ASSERT_TRUE(input.ran) << c.what;
        EXPECT_TRUE(openAfterInput) << c.what << ": the window stays during the build";
        EXPECT_EQ(Builds(Lines(IDC_STATUS_LIST)).size(), 1u) << c.what;
        EXPECT_TRUE(fs::exists(music + "/inflight.m3u")) << c.what;
        EXPECT_FALSE(dialog->isVisible()) << c.what << ": closed after the build";
        EXPECT_EQ(dialog->result(), c.result) << c.what;
    }
}
