/*
 * Checks how values pass between in-memory controls and the session's settings, and what a size
 * that is no number or out of range does on the way. Text given through Type is meant to run the
 * size edit's change callback, which makes the session transfer from the controls. Values assigned
 * straight to a control wait for the next transfer or an explicit UpdateData(true). Refusals are
 * read back from the recorded messages and the edit's focus requests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "session/PlaylistSession.h"
#include "session/SizeEdit.h"
#include "support/ValueHolders.h"
#include "support/SessionHarness.h"

using namespace harvola;

namespace {

using fixtures::NoClock;
using fixtures::RecordedMessages;

const char* kNotAnInteger = "Please enter an integer.";
const char* kOutOfRange = "Please enter an integer between 1 and 512.";

// A session whose size edit notifies it on every change, as the window's does.
struct Dialog {
    // Declaration order matters: controls is bound from held, and session is built from the
    // members above it, so it comes last and is destroyed first.
    HeldControls held;
    DialogControls controls = held.Bind();
    RecordedMessages messages;
    NoClock clock;
    MemoryGameFolderStore store;
    RecordingWindow window;
    PlaylistSession session{controls, window, messages, clock, store, "unused.log"};

    // The callback captures this object's address, so a Dialog has to stay where it was built.
    Dialog() { held.maxSize.onChange = [this] { session.OnOptionChanged(); }; }
    void Type(const std::string& text) { held.maxSize.SetText(text); }
};

}  // namespace

TEST(ReadLeadingInteger, ReadsLikeTheSizeEdit) {
    struct Case {
        std::string text;
        std::optional<int32_t> expected;
    };
    // Text without a leading number gives nullopt, not 0, and numbers beyond int32_t stop at its
    // limits. 600 passes because the range is not checked here. After 62 spaces the 4 is character
    // 63 and the 5 is cut off; after 63 spaces no digit is left.
    const std::vector<Case> cases = {
        {"10", 10},         {"  42", 42},        {"\t7", 7},          {"+5", 5},
        {"-3", -3},         {"12abc", 12},       {"600", 600},        {"007", 7},
        {"", std::nullopt}, {"abc", std::nullopt}, {"-", std::nullopt}, {"  ", std::nullopt},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
        // Only the first 63 characters count: the digits after them are not read.
        {std::string(62, ' ') + "45", 4}, {std::string(63, ' ') + "45", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadLeadingInteger(c.text), c.expected) << '"' << c.text << '"';
}

TEST(DataExchange, TypingSixSixtySixHundredPassesTwiceThenShowsTheRangeMessage) {
    Dialog dialog;
    dialog.Type("6");
    EXPECT_EQ(dialog.session.Settings().m_nMaxSizeMb, 6);
    dialog.Type("60");
    EXPECT_EQ(dialog.session.Settings().m_nMaxSizeMb, 60);
    EXPECT_TRUE(dialog.messages.shown.empty());
    dialog.Type("600");
    EXPECT_EQ(dialog.messages.shown, std::vector<std::string>{kOutOfRange});
    EXPECT_EQ(dialog.session.Settings().m_nMaxSizeMb, 600);  // the rejected value stays
    EXPECT_EQ(dialog.held.maxSize.focusRequests, 1);
}

TEST(DataExchange, ClearingTheSizeAsksForAnIntegerAndKeepsTheValue) {
    Dialog dialog;
    dialog.Type("10");
    dialog.Type("");
    EXPECT_EQ(dialog.messages.shown, std::vector<std::string>{kNotAnInteger});
    // Empty text yields no number to store, so 10 stays, whereas 600 can be read and is stored
    // although refused.
    EXPECT_EQ(dialog.session.Settings().m_nMaxSizeMb, 10);
    EXPECT_EQ(dialog.held.maxSize.focusRequests, 1);
}

TEST(DataExchange, DigitsFollowedByLettersAreTakenWithoutAMessage) {
    Dialog dialog;
    dialog.Type("25MB");
    EXPECT_TRUE(dialog.messages.shown.empty());
    EXPECT_EQ(dialog.session.Settings().m_nMaxSizeMb, 25);
}

TEST(DataExchange, AFailedSizeStopsTheTransferBeforeTheLaterMembers) {
    Dialog dialog;
    dialog.held.maxSize.text = "abc";
    for (CheckHolder* box : {&dialog.held.allowVbr, &dialog.held.useFileNames, &dialog.held.saveLog, &dialog.held.debug}) {
        box->checked = true;
    }
    dialog.held.gameFolder.text = "/games/zaq";
    EXPECT_FALSE(dialog.session.UpdateData(true));
    const JobSettings& settings = dialog.session.Settings();
    // The folder and the first two boxes are transferred before the size, the last two after it. A
    // failure undoes nothing, so the settings end up half updated.
    EXPECT_EQ(settings.m_strGameFolder, "/games/zaq");
    EXPECT_EQ(settings.m_bAllowVbr, 1);
    EXPECT_EQ(settings.m_bUseFileNames, 1);
    EXPECT_EQ(settings.m_bSaveLog, 0);
    EXPECT_EQ(settings.m_bDebug, 0);

    dialog.held.maxSize.text = "12";
    EXPECT_TRUE(dialog.session.UpdateData(true));
    // settings is a reference, so it shows the second transfer without being fetched again.
    EXPECT_EQ(settings.m_bSaveLog, 1);
    EXPECT_EQ(settings.m_bDebug, 1);
}

TEST(DataExchange, TransferToTheControlsShowsEveryMemberWithoutValidatingOrNotifying) {
    Dialog dialog;
    JobSettings& settings = dialog.session.Settings();
    settings.m_strGameFolder = "/games/zaq";
    settings.m_bAllowVbr = 1;
    settings.m_bDebug = 1;
    EXPECT_TRUE(dialog.session.UpdateData(false));
    EXPECT_EQ(dialog.held.gameFolder.text, "/games/zaq");
    EXPECT_EQ(dialog.held.maxSize.text, "0");  // out of range, shown as it is
    EXPECT_TRUE(dialog.held.allowVbr.checked);
    EXPECT_FALSE(dialog.held.useFileNames.checked);
    EXPECT_TRUE(dialog.held.debug.checked);
    // The "0" written into the size edit notified the session during the
    // transfer; that notification is ignored, so no message appears.
    EXPECT_TRUE(dialog.messages.shown.empty());
    // If the flag stayed set after the transfer, later edits by the user would be ignored too.
    EXPECT_FALSE(dialog.session.Exchange().InTransfer());
}

TEST(DataExchange, TypedFolderReachesTheSettingsOnlyWithTheNextTransferFromTheControls) {
    Dialog dialog;
    dialog.held.gameFolder.text = "/typed";
    EXPECT_EQ(dialog.session.Settings().m_strGameFolder, "");
    dialog.Type("10");  // any option change transfers from the controls
    EXPECT_EQ(dialog.session.Settings().m_strGameFolder, "/typed");
}
