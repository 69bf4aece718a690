// The window and harvola-build share one writer per music folder: Start and
// Reset pressed while harvola-build writes the folder are refused with a
// message box and change nothing there.
#include <filesystem>

#include "playlist/PlaylistJob.h"
#include "cli/CliHarness.h"
#include "cli/HeldMusicFolder.h"
#include "support/Fixtures.h"
#include "support/FolderContents.h"
#include "UiHarness.h"

using namespace harvola;

namespace fs = std::filesystem;
using uitest::DialogTest;

TEST_F(DialogTest, StartAndResetWhileHarvolaBuildWritesTheFolderAreRefused) {
    fixtures::Cli cli;
    const auto big = fixtures::BigLibrary(cli.dir, 60);
    fs::create_directories(cli.dir.Join("songs"));
    fixtures::EncodeMp3(cli.dir, "songs/one.mp3", 1.0, {"-b", "128"});
    dialog->OnDropFiles({cli.dir.Join("songs")});
    ChooseGameFolder(cli.game);

    // Table: the button pressed while the folder is held.
    for (int button : {IDC_START, IDC_RESET_PLAYLIST}) {
        SCOPED_TRACE(button);
        boxes.boxes.clear();
        fixtures::HeldMusicFolder holder(cli, big);
        ASSERT_TRUE(holder.Held()) << "harvola-build was not seen writing";
        const auto before = fixtures::Snapshot(cli.music);

        Click(button);

        ASSERT_EQ(boxes.boxes.size(), 1u) << "no refusal shown";
        EXPECT_NE(boxes.boxes[0].text, kPlaylistRestored);
        EXPECT_FALSE(boxes.boxes[0].text.trimmed().isEmpty());
        EXPECT_FALSE(Lines(IDC_STATUS_LIST).contains("Finished"));
        EXPECT_FALSE(dialog->IsBuilding());
        EXPECT_EQ(fixtures::Snapshot(cli.music), before) << "the window wrote a folder another writer holds";

        const fixtures::ProcessOutcome first = holder.Release();
        EXPECT_EQ(first.status, 0) << first.err;
    }
}
