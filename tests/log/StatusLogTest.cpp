#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ValueHolders.h"
#include "log/StatusLog.h"
#include "support/Fixtures.h"

using namespace harvola;

namespace {

struct LogUnderTest {
    fixtures::TempDir dir;
    LineListHolder list;
    LogSwitches settings;
    std::string fileName = dir.Join("hvq.log");
    StatusLog log{settings, list, fileName};
};

}  // namespace

TEST(StatusLog, DebugLinesAppearOnlyInDebugMode) {
    LogUnderTest t;
    t.settings.m_bSaveLog = 1;
    t.log.LogLine("# hidden", true);
    EXPECT_TRUE(t.list.lines.empty());
    EXPECT_FALSE(std::filesystem::exists(t.fileName));

    t.settings.m_bDebug = 1;
    t.log.LogLine("# shown", true);
    EXPECT_EQ(t.list.lines, std::vector<std::string>{"# shown"});
}

TEST(StatusLog, KeepsLoggedOrderAndSelectsTheNewestLine) {
    LogUnderTest t;
    for (const char* line : {"zebra", "apple", "Mango"}) t.log.LogLine(line, false);
    EXPECT_EQ(t.list.lines, (std::vector<std::string>{"zebra", "apple", "Mango"}));
    EXPECT_EQ(t.list.selected, 2);
}

TEST(StatusLog, AppendsExactlyTheLineAndALineBreakToAnExistingFile) {
    LogUnderTest t;
    fixtures::WriteBytes(t.fileName, "earlier run\n");
    t.log.LogLine("not saved yet", false);
    t.settings.m_bSaveLog = 1;
    t.log.LogLine("Ready...", false);
    EXPECT_EQ(fixtures::ReadBytes(t.fileName), std::string("earlier run\nReady...") + fixtures::kLineEnd);
}

TEST(StatusLog, CreatesTheFileWithTheFirstSavedLine) {
    LogUnderTest t;
    t.settings.m_bSaveLog = 1;
    t.log.LogLine("first", false);
    t.log.LogLine("second", false);
    EXPECT_EQ(fixtures::ReadBytes(t.fileName), std::string("first") + fixtures::kLineEnd + "second" + fixtures::kLineEnd);
}

TEST(StatusLog, AnUnopenableLogIsReportedOnceAndLinesStillShow) {
    fixtures::TempDir dir;
    LineListHolder list;
    LogSwitches settings;
    settings.m_bSaveLog = 1;
    // A folder stands where the file should be, so it cannot be opened.
    std::filesystem::create_directory(dir.Join("hvq.log"));
    StatusLog log(settings, list, dir.Join("hvq.log"));
    log.LogLine("one", false);
    log.LogLine("two", false);
    ASSERT_EQ(list.lines.size(), 3u);
    EXPECT_EQ(list.lines[0], "one");
    EXPECT_NE(list.lines[1].find("Cannot save the log to"), std::string::npos);
    EXPECT_NE(list.lines[1].find("hvq.log"), std::string::npos);
    EXPECT_EQ(list.lines[2], "two");

    // The list said the lines are only shown: a log that would open now
    // gets none of the later ones.
    std::filesystem::remove(dir.Join("hvq.log"));
    log.LogLine("three", false);
    EXPECT_FALSE(std::filesystem::exists(dir.Join("hvq.log")));
    EXPECT_EQ(list.lines.back(), "three");
}

TEST(StatusLog, ADeviceIsNoLogFileAndNothingIsThrown) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    LineListHolder list;
    LogSwitches settings;
    settings.m_bSaveLog = 1;
    StatusLog log(settings, list, "/dev/full");
    EXPECT_NO_THROW(log.LogLine("lost line", false));
    EXPECT_NO_THROW(log.LogLine("next line", false));
    EXPECT_EQ(list.lines, (std::vector<std::string>{
                              "lost line",
                              "Cannot save the log to /dev/full (it is not a regular file); lines are only shown here.",
                              "next line"}));
}

TEST(StatusLog, TheFileShowsControlCharactersAsEscapesAndTheListKeepsTheLine) {
    struct Case {
        std::string line;
        std::string saved;
    };
    const std::vector<Case> cases = {
        {"Copy \x1b[2J.mp3", "Copy \\x1b[2J.mp3"},                    // ESC: would clear the screen
        {"Fake\rFinished", "Fake\\x0dFinished"},                       // CR: would overwrite the line
        {"Two\nlines", "Two\\x0alines"},                               // LF: would forge a line
        {"bell\a tab\t del\x7f", "bell\\x07 tab\\x09 del\\x7f"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"csi \xc2\x9b" "2J nel \xc2\x85 last \xc2\x9f", "csi \\xc2\\x9b2J nel \\xc2\\x85 last \\xc2\\x9f"},
        {"C:\\x1b\\music \xc2\xa0\xc3\xa9\xe2\x82\xac", "C:\\x1b\\music \xc2\xa0\xc3\xa9\xe2\x82\xac"},  // kept
        {"cut \xc2", "cut \xc2"},                                      // a lead byte at the end stays
        // Bytes 0x80-0x9F outside a valid character (a name that is not
        // UTF-8) are C1 controls to a Latin-1 terminal: escaped too.
        {"raw \x9b" "2J \x85 \x80\x9f", "raw \\x9b2J \\x85 \\x80\\x9f"},
        {"caf\xe9 \xff \xa0", "caf\xe9 \xff \xa0"},                 // other stray bytes stay
        {"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},  // é € 🎵: 0x82, 0x8e inside
        {"lone \xe2\x82 end", "lone \xe2\\x82 end"},                // a cut character: its tail is loose
        {"over \xc0\x80 long", "over \xc0\\x80 long"},              // an overlong NUL is no character
        {"sur \xed\xa0\x80", "sur \xed\xa0\\x80"},                // nor an encoded surrogate
    };
    for (const Case& c : cases) {
        LogUnderTest t;
        t.settings.m_bSaveLog = 1;
        t.log.LogLine(c.line, false);
        EXPECT_EQ(fixtures::ReadBytes(t.fileName), c.saved + fixtures::kLineEnd) << c.saved;
        EXPECT_EQ(t.list.lines, std::vector<std::string>{c.line}) << c.saved;
    }
}
