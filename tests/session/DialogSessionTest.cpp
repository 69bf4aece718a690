// The dialog's behaviour without a window: the start-up steps, the folder
// browser's result, Exit and cancel, one action at a time (input given
// during a build is handled after it, in order), and the one error
// boundary. Both windows forward to this; their own tests only show that.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileError.h"
#include "playlist/MaxSizeRule.h"
#include "session/ControlIds.h"
#include "session/PlaylistSession.h"
#include "support/SessionHarness.h"

using namespace harvola;

namespace {

const char* kOutOfRange = "Please enter an integer between 1 and 512.";

// A session over held controls that notify it as the window's do.
struct StartingDialog {
    HeldControls held;
    DialogControls controls = held.Bind();
    fixtures::RecordedMessages messages;
    fixtures::NoClock clock;
    MemoryGameFolderStore store;
    RecordingWindow window;
    PlaylistSession session{controls, window, messages, clock, store, "unused.log"};

    StartingDialog() {
        held.maxSize.onChange = [this] { session.OnOptionChanged(); };
        held.gameFolder.onChange = [this] { session.OnChangeGameFolder(); };
    }
};

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

TEST(DialogStartUp, ShowsTheRememberedFolderGameplayTenAndReady) {
    for (const std::string remembered : {"", "/games/zaq"}) {
        StartingDialog dialog;
        dialog.store.folder = remembered;
        dialog.held.debug.checked = true;  // stale: the first transfer clears it

        EXPECT_TRUE(dialog.session.OnInitDialog()) << "the focus goes to the first control in tab order";

        const HeldControls& held = dialog.held;
        const JobSettings& settings = dialog.session.Settings();
        EXPECT_EQ(held.comboType.items, (std::vector<std::string>{"Gameplay", "Login Screen"}));
        EXPECT_EQ(held.comboType.selection, 0);
        EXPECT_EQ(held.gameFolder.text, remembered);
        EXPECT_EQ(settings.m_strGameFolder, remembered);
        EXPECT_EQ(dialog.store.writes, 0) << "showing the folder does not write it back";
        EXPECT_EQ(held.maxSize.text, std::to_string(kDefaultMaxSizeMb));
        EXPECT_EQ(settings.m_nMaxSizeMb, kDefaultMaxSizeMb) << "the edit's change took the size in";
        for (const CheckHolder* box : {&held.allowVbr, &held.useFileNames, &held.saveLog, &held.debug}) {
            EXPECT_FALSE(box->checked);
        }
        EXPECT_EQ(settings.m_bAllowVbr + settings.m_bUseFileNames + settings.m_bSaveLog + settings.m_bDebug, 0);
        EXPECT_EQ(held.linkWeb.target, "https://harvola.dev/");
        EXPECT_EQ(held.linkMail.target, "mailto:team@harvola.dev");
        EXPECT_EQ(held.statusList.lines, std::vector<std::string>{"Ready..."});
        EXPECT_TRUE(held.trackList.lines.empty());
        EXPECT_EQ(dialog.window.bigIcons, 1);
        EXPECT_TRUE(dialog.messages.shown.empty());
        EXPECT_TRUE(dialog.window.closes.empty());
        EXPECT_FALSE(dialog.session.Busy());
    }
}

TEST(DialogBrowse, AChosenFolderIsShownTakenAndRememberedACancelChangesNothing) {
    StartingDialog dialog;
    dialog.session.OnInitDialog();
    dialog.held.gameFolder.SetText("/typed");
    ASSERT_EQ(dialog.store.folder, "/typed");
    dialog.held.maxSize.text = "";  // refused at the next transfer from the controls
    dialog.held.saveLog.checked = true;  // stale: the transfer to the controls clears it

    dialog.window.folderAnswers = {std::nullopt};
    dialog.session.OnBrowse();
    EXPECT_EQ(dialog.held.gameFolder.text, "/typed");
    EXPECT_EQ(dialog.session.Settings().m_strGameFolder, "");

    dialog.window.folderAnswers = {"/games/zaq"};
    dialog.session.OnBrowse();
    EXPECT_EQ(dialog.window.folderRequests, 2);
    EXPECT_EQ(dialog.held.gameFolder.text, "/games/zaq");
    EXPECT_EQ(dialog.session.Settings().m_strGameFolder, "/games/zaq");
    EXPECT_EQ(dialog.store.folder, "/games/zaq");
    EXPECT_EQ(dialog.held.maxSize.text, "10");
    EXPECT_FALSE(dialog.held.saveLog.checked);
    EXPECT_TRUE(dialog.messages.shown.empty()) << "a transfer to the controls validates nothing";
}

TEST(DialogClose, ExitNeedsAValidSizeWhileCancelAlwaysCloses) {
    struct Case {
        const char* size;
        bool exit;  // else cancel
        std::vector<int> closes;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"10", true, {IDOK}, {}},
        {"700", true, {}, {kOutOfRange}},
        {"700", false, {IDCANCEL}, {}},
    };
    for (const Case& c : cases) {
        StartingDialog dialog;
        dialog.session.OnInitDialog();
        dialog.held.maxSize.text = c.size;
        if (c.exit) {
            dialog.session.OnOK();
        } else {
            dialog.session.OnCancel();
        }
        EXPECT_EQ(dialog.window.closes, c.closes) << c.size << (c.exit ? " Exit" : " cancel");
        EXPECT_EQ(dialog.messages.shown, c.messages) << c.size << (c.exit ? " Exit" : " cancel");
    }
}

// Each track of a build repaints the window; the test gives its input there,
// as a user does while the status list grows.
TEST(DialogDuringABuild, ADropAndAStartGivenDuringTheBuildRunAfterItInOrder) {
    fixtures::SessionHarness h;
    h.Drop({fixtures::EncodeMp3(h.dir, "a.mp3", 1.0, {"-b", "128"}), fixtures::EncodeMp3(h.dir, "b.mp3", 1.0, {"-b", "128"}),
            fixtures::EncodeMp3(h.dir, "c.mp3", 1.0, {"-b", "128"})});
    const std::string late = fixtures::EncodeMp3(h.dir, "late.mp3", 1.0, {"-b", "128"});
    std::vector<size_t> tracksAtRepaint;
    std::optional<JobResult> startDuringBuild;
    h.window.duringRepaint = [&] {
        tracksAtRepaint.push_back(h.session.Tracks().Count());
        if (tracksAtRepaint.size() != 1) return;
        EXPECT_TRUE(h.session.Busy());
        h.Drop({late});
        startDuringBuild = h.session.OnStart();
    };

    const JobResult first = h.Start();

    ASSERT_TRUE(first.Succeeded()) << first.error->message;
    ASSERT_TRUE(startDuringBuild.has_value());
    ASSERT_FALSE(startDuringBuild->Succeeded());
    EXPECT_EQ(startDuringBuild->error->kind, JobError::Kind::Busy) << "it waits for the build";
    // Three repaints of the first build with its three tracks, then the drop,
    // then four of the second build.
    EXPECT_EQ(tracksAtRepaint, (std::vector<size_t>{3, 3, 3, 4, 4, 4, 4}));
    EXPECT_EQ(Count(h.Lines(), "Finished"), 2u);
    EXPECT_EQ(h.held.trackList.lines, (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3", "late.mp3"}));
    EXPECT_NE(h.Playlist().find(fixtures::GameplayCopyName(3)), std::string::npos);
    EXPECT_FALSE(h.session.Busy());
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(DialogDuringABuild, ExitAndCancelGivenDuringTheBuildCloseAfterItAndWhatFollowsThemIsDropped) {
    for (const bool exit : {true, false}) {
        fixtures::SessionHarness h;
        h.Drop({fixtures::EncodeMp3(h.dir, "a.mp3", 1.0, {"-b", "128"}),
                fixtures::EncodeMp3(h.dir, "b.mp3", 1.0, {"-b", "128"})});
        std::vector<size_t> closesAtRepaint;
        h.window.duringRepaint = [&] {
            closesAtRepaint.push_back(h.window.closes.size());
            if (closesAtRepaint.size() != 1) return;
            if (exit) {
                h.session.OnOK();
            } else {
                h.session.OnCancel();
            }
            h.session.OnStart();  // given after closing: the dialog is gone by then
        };

        ASSERT_TRUE(h.Start().Succeeded());

        EXPECT_EQ(closesAtRepaint, (std::vector<size_t>{0, 0})) << "the dialog stays open during the build";
        EXPECT_EQ(h.window.closes, std::vector<int>{exit ? IDOK : IDCANCEL});
        EXPECT_EQ(Count(h.Lines(), "Finished"), 1u);
        EXPECT_FALSE(h.session.Busy());
    }
}

// The window holds back what the user gives during an action and gets it
// back once, when the action and what waited for it are over: after the
// build's message box too, so the box never answers to it.
TEST(DialogDuringABuild, HeldInputIsReleasedOnceAfterTheActionAndItsBox) {
    fixtures::SessionHarness h;
    h.held.gameFolder.text = "";  // the build asks for a game folder
    h.session.OnOptionChanged();
    const int releasesBefore = h.window.releases;
    size_t shownAtRelease = 99;
    bool busyAtRelease = true;
    h.window.onRelease = [&] {
        shownAtRelease = h.messages.shown.size();
        busyAtRelease = h.session.Busy();
    };

    h.Start();

    EXPECT_EQ(h.window.releases, releasesBefore + 1);
    EXPECT_EQ(shownAtRelease, 1u) << "released after the box";
    EXPECT_FALSE(busyAtRelease);
    EXPECT_EQ(h.messages.shown, std::vector<std::string>{kChooseFolderFirst});
}

TEST(DialogErrorBoundary, AFileErrorThatEndsAnActionIsOneErrorBoxAndTheNextActionRuns) {
    StartingDialog dialog;
    dialog.session.OnInitDialog();
    dialog.window.chooseGameFolder = []() -> std::optional<std::string> {
        throw platform::FileError("An error occurred while reading /games: Input/output error.", "/games");
    };

    dialog.session.OnBrowse();

    EXPECT_EQ(dialog.messages.shown,
              std::vector<std::string>{"An error occurred while reading /games: Input/output error."});
    EXPECT_EQ(dialog.session.Settings().m_strGameFolder, "");
    EXPECT_FALSE(dialog.session.Busy());
    dialog.window.chooseGameFolder = [] { return std::optional<std::string>("/games/zaq"); };
    dialog.session.OnBrowse();
    EXPECT_EQ(dialog.held.gameFolder.text, "/games/zaq");
    EXPECT_EQ(dialog.store.folder, "/games/zaq");
}
