// harvola-build's default code page follows the locale it runs in, as Wine
// gives the game its ANSI code page; --code-page still wins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliHarness.h"
#include "support/Fixtures.h"

using fixtures::Cli;

// Encodes one MP3 whose tag holds Polish and Cyrillic letters, then builds it once per case under
// another set of locale variables or options. Each run must succeed, name the chosen page and what
// decided it in its debug output, and write the tag's text into the playlist in that page. The
// cases share one game folder and one track, so only the environment and the options differ
// between runs. A letter the page lacks is expected as a question mark.
TEST(LocaleCodePageCli, ThePlaylistIsWrittenInThePageWineGivesTheGameInTheLocale) {
    struct Case {
        std::vector<std::string> environment;  // over LANG=C.UTF-8
        std::vector<std::string> options;
        std::string title;  // "Łódź Ensemble Жар" in the page
        std::string debugLine;
    };
    // A hex escape takes in each hex digit that follows it, and d is one, so the literals are
    // split before it. WINDOWS-1250 has the Polish letters but no Cyrillic, 1251 has the Cyrillic
    // but none of the three Polish ones, and 1252 has only the ó, as \xf3.
    const std::string polish = "\xa3\xf3" "d\x9f Ensemble ???", cyrillic = "??d? Ensemble \xc6\xe0\xf0", western = "?\xf3" "d? Ensemble ???";
    const std::vector<Case> cases = {
        {{"LANG=pl_PL.UTF-8"}, {}, polish, "# Code page: WINDOWS-1250 (from LANG=pl_PL.UTF-8)"},
        {{}, {}, western, "# Code page: WINDOWS-1252 (from LANG=C.UTF-8)"},
        {{"LANG=POSIX"}, {}, western, "# Code page: WINDOWS-1252 (from LANG=POSIX)"},
        {{"LANG="}, {}, western, "# Code page: WINDOWS-1252 (no locale set)"},
        {{"LANG=de_DE.UTF-8"}, {}, western, "# Code page: WINDOWS-1252 (from LANG=de_DE.UTF-8)"},
        // LC_ALL, then LC_CTYPE, then LANG; an empty one counts as unset.
        {{"LANG=pl_PL.UTF-8", "LC_ALL=C"}, {}, western, "# Code page: WINDOWS-1252 (from LC_ALL=C)"},
        {{"LANG=C", "LC_CTYPE=ru_RU.UTF-8"}, {}, cyrillic, "# Code page: WINDOWS-1251 (from LC_CTYPE=ru_RU.UTF-8)"},
        {{"LC_ALL=ru_RU.UTF-8", "LC_CTYPE=pl_PL.UTF-8"}, {}, cyrillic,
         "# Code page: WINDOWS-1251 (from LC_ALL=ru_RU.UTF-8)"},
        {{"LC_ALL=", "LANG=pl_PL.UTF-8"}, {}, polish, "# Code page: WINDOWS-1250 (from LANG=pl_PL.UTF-8)"},
        // Pages the game cannot read give way, as on Windows.
        {{"LANG=ja_JP.UTF-8"}, {}, western,
         "# Code page: WINDOWS-1252 (from LANG=ja_JP.UTF-8, whose WINDOWS-932 the game cannot read)"},
        {{"LANG=zh_TW.UTF-8"}, {}, western,
         "# Code page: WINDOWS-1252 (from LANG=zh_TW.UTF-8, whose WINDOWS-950 the game cannot read)"},
        {{"LANG=hi_IN.UTF-8"}, {}, "\xc5\x81\xc3\xb3" "d\xc5\xba Ensemble \xd0\x96\xd0\xb0\xd1\x80",
         "# Code page: UTF-8 (from LANG=hi_IN.UTF-8)"},
        {{"LANG=pl_PL.UTF-8"}, {"--code-page", "WINDOWS-1251"}, cyrillic, "# Code page: WINDOWS-1251 (from --code-page)"},
    };
    Cli cli;
    const std::string mp3 = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
    fixtures::AddId3v2(mp3, {"\xc5\x81\xc3\xb3" "d\xc5\xba Ensemble \xd0\x96\xd0\xb0\xd1\x80", "", "", ""}, 4,
                       fixtures::TextEncoding::Utf8);
    for (const Case& c : cases) {
        // Names the case in failure messages by its first variable.
        const std::string where = c.environment.empty() ? "LANG=C.UTF-8" : c.environment.front();
        std::vector<std::string> args = {"--game-folder", cli.game, "--debug"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(mp3);
        const fixtures::ProcessOutcome run = cli.Run(args, {.environment = c.environment});
        ASSERT_EQ(run.status, 0) << where << run.err;
        EXPECT_NE(run.out.find(c.debugLine + "\n"), std::string::npos) << where << "\n" << run.out;
        // The whole file is compared, so the line ends, the length of 1 second and the name of the
        // copy must also be the same in every page.
        EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"),
                  "#EXTM3U\r\n#EXTINF:1," + c.title + "\r\nHVRFileG00000.mp3\r\n")
            << where;
    }
}
