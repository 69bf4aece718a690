// Pictures of the window after start-up and after a build, for a look at
// the layout: build/screenshots/, and the start-up one for the docs.
#include <QDir>
#include <filesystem>

#include "support/Fixtures.h"
#include "UiHarness.h"

namespace fs = std::filesystem;
using uitest::DialogTest;

namespace {

QString ScreenshotFolder() {
    // The test runs from <build>/bin.
    const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

QString DocsFolder() {
    return QString::fromStdString((fs::path(__FILE__).parent_path() / "../../docs").lexically_normal().string());
}

}  // namespace

TEST_F(DialogTest, ScreenshotsOfStartUpAndAfterABuild) {
    const QImage startUp = dialog->grab().toImage();
    ASSERT_EQ(startUp.size(), dialog->size());
    const QString startUpFile = ScreenshotFolder() + "/harvola-window.png";
    ASSERT_TRUE(startUp.save(startUpFile));
    if (QDir(DocsFolder()).exists()) {
        ASSERT_TRUE(startUp.save(DocsFolder() + "/harvola-window.png"));
    }

    fixtures::TempDir dir;
    const std::string game = dir.Join("ZAQ");
    fs::create_directories(game);
    fs::create_directories(dir.Join("Songs"));
    fixtures::EncodeMp3(dir, "Songs/Intro Theme.mp3", 1.5, {"-b", "128"});
    fixtures::EncodeMp3(dir, "Songs/Night Flight.mp3", 1.5, {"-b", "128"});
    dialog->OnDropFiles({dir.Join("Songs")});
    ChooseGameFolder(game);
    Click(IDC_START);
    ASSERT_TRUE(Lines(IDC_STATUS_LIST).contains("Finished"));
    ASSERT_TRUE(dialog->grab().toImage().save(ScreenshotFolder() + "/harvola-after-build.png"));
}
