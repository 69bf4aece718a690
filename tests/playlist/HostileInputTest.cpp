// Input made to break things: file names and tag texts that try to add
// playlist lines or hold what Windows-1252 cannot, and dropped trees with
// link loops, unreadable folders and a very large folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#ifndef _WIN32
#include "support/Privileges.h"
#endif
#include "support/SessionHarness.h"
#include "tracks/TrackCollection.h"

using namespace harvola;

namespace fs = std::filesystem;
#ifndef _WIN32
using fixtures::RunUnprivileged;
#endif
using fixtures::TextEncoding;

namespace {

using Harness = fixtures::SessionHarness;

// ---------------------------------------------------------------------------
// Tag bytes

std::string Tag(int version, const std::vector<std::pair<std::string, std::string>>& frames) {
    // The frames keep the order given. The version goes into the frames as well as the tag because
    // the two must agree: ID3v2.4 stores frame sizes with seven bits per byte and 2.3 with eight,
    // so for the 64 KiB titles a mix of the two would be read with a wrong length.
    std::vector<std::string> rendered;
    for (const auto& [id, body] : frames) rendered.push_back(fixtures::Id3v2Frame(id, body, version));
    return fixtures::Id3v2TagFromFrames(rendered, version, 16);
}

// Latin1 and Utf8 are handed raw bytes by the cases, valid or not. Utf16 gets only well-formed
// UTF-8 text here; titles that need broken UTF-16 are built from code units by Utf16Units.
std::string Latin1(const std::string& bytes) { return fixtures::TextFrameBody(bytes, TextEncoding::Latin1); }
std::string Utf16(const std::string& utf8) { return fixtures::TextFrameBody(utf8, TextEncoding::Utf16); }
std::string Utf8(const std::string& bytes) { return fixtures::TextFrameBody(bytes, TextEncoding::Utf8); }

// A UTF-16LE frame body (with BOM) from raw code units, broken ones included,
// and any stray bytes behind them.
std::string Utf16Units(const std::u16string& units, const std::string& tail = {}) {
    // Encoding byte 1 means UTF-16 with a byte order mark, and FF FE announces the low byte first,
    // so the unit 0xD800 goes out as 00 D8. With no units the body is these three bytes alone,
    // which is the "t10 bom only" case.
    std::string body("\x01\xFF\xFE", 3);
    for (char16_t u : units) {
        body += static_cast<char>(u & 0xFF);
        body += static_cast<char>(u >> 8);
    }
    return body + tail;
}

// A UTF-16BE frame body (no BOM) from raw code units and stray bytes.
std::string Utf16BeUnits(const std::u16string& units, const std::string& tail = {}) {
    // Encoding byte 2 is UTF-16BE without a mark, which ID3v2.4 added; the case using it therefore
    // asks Tag for version 4. The high byte goes first, so 'O' becomes 00 4F.
    std::string body(1, '\x02');
    for (char16_t u : units) {
        body += static_cast<char>(u >> 8);
        body += static_cast<char>(u & 0xFF);
    }
    return body + tail;
}

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// A 64 KiB title whose pieces each try to start new playlist lines.
const std::string kLongBreakingTitle =
    Repeat("Line\r\n#EXTINF:1,x\r\nHVRFileG00000.mp3\n\r", 65536 / 37 + 1).substr(0, 65536);

// Four kinds of broken UTF-8 between valid words: FF FE, bytes that never occur in it; C0 AF, an
// overlong "/"; ED A0 80, an encoded surrogate; and E2 82, a three-byte sequence cut off by the
// blank after it.
const std::string kBrokenUtf8Title = "Bad \xFF\xFE \xC0\xAF \xED\xA0\x80 \xE2\x82 end of title";

// Puts one blank for each CR or LF, so the length stays and CR LF turns into two blanks:
// "Line\r\n#EXTINF" becomes "Line  #EXTINF". Other control bytes pass through, so it suits only
// titles whose sole controls are line breaks.
std::string Spaced(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

// One source file and the entry it must produce. An empty front or back adds no bytes to the
// encoded MP3. Without a line, the test still checks that the entry starts with "#EXTINF:1," and
// that its bytes are allowed.
struct HostileCase {
    const char* what;
    std::string fileName;
    std::string front;  // bytes before the audio (ID3v2)
    std::string back;   // bytes after it (ID3v1)
    std::optional<std::string> line;  // the exact #EXTINF line in Windows-1252, where it is certain
};

// The position of a case matters: the test drops the files in this order and expects case i to
// become entry i and copy i. File names must differ, since all of them are written into one
// folder.
std::vector<HostileCase> HostileCases() {
    // The expected lines follow a few rules. A control character becomes one blank, and a
    // character Windows-1252 lacks becomes one "?", so an emoji, though two UTF-16 units, gives
    // one while two misplaced surrogates give two. The byte 0x81 in a Latin-1 frame gives "?", but
    // U+0081 from UTF-8 is a control and gives a blank. A missing title, or one as short as "Hi",
    // gives way to the file name. Text with a NUL inside needs its explicit length (25 in t12), or
    // the string would end at the NUL.
    return {
        {"line breaks and a forged entry in a UTF-16 title", "t01.mp3",
         Tag(3, {{"TIT2", Utf16("Title\r\nHVRFileG00009.mp3\r\n#EXTINF:9,Forged")}, {"TPE1", Utf16("Artist")}}), "",
         "#EXTINF:1,Artist - Title  HVRFileG00009.mp3  #EXTINF:9,Forged"},
        {"tabs, a lone CR, a lone LF and other controls in Latin-1", "t02.mp3",
         Tag(3, {{"TIT2", Latin1("Tab\there\rCR\nLF\x0B\x0C\x1B end")}}), "", "#EXTINF:1,Tab here CR LF    end"},
        {"an #EXTINF entry as the artist", "t03.mp3",
         Tag(3, {{"TPE1", Latin1("#EXTINF:-1,x")}, {"TIT2", Latin1("Proper title text")}}), "",
         "#EXTINF:1,#EXTINF:-1,x - Proper title text"},
        {"the five bytes Windows-1252 leaves undefined, in Latin-1", "t04.mp3",
         Tag(3, {{"TIT2", Latin1("Holes \x81\x8D\x8F\x90\x9D but \x80 stays")}}), "",
         "#EXTINF:1,Holes ????? but \x80 stays"},
        {"invalid UTF-8 in a UTF-8 frame", "t05.mp3",
         Tag(4, {{"TIT2", Utf8(kBrokenUtf8Title)}}), "", std::nullopt},
        {"C1 controls and Unicode line separators in UTF-8", "t06.mp3",
         Tag(4, {{"TIT2", Utf8("C1 \xC2\x85 NEL \xC2\x9D and \xC2\x81 LS \xE2\x80\xA8 PS \xE2\x80\xA9 end")}}), "",
         "#EXTINF:1,C1   NEL   and   LS ? PS ? end"},
        {"lone and reversed surrogates in UTF-16", "t07.mp3",
         Tag(3, {{"TIT2", Utf16Units(u"Lone high \xD800 low \xDC00 reversed \xDC00\xD800 end")}}), "",
         "#EXTINF:1,Lone high ? low ? reversed ?? end"},
        {"UTF-16 with an odd byte count", "t08.mp3",
         Tag(3, {{"TIT2", Utf16Units(u"Odd count title here", "\x41")}}), "", "#EXTINF:1,Odd count title here"},
        {"UTF-16 big-endian with an odd byte count", "t09.mp3",
         Tag(4, {{"TIT2", Utf16BeUnits(u"Odd big-endian title", "\x00")}, {"TPE1", Latin1("Big Endian Artist")}}),
         "", "#EXTINF:1,Big Endian Artist - Odd big-endian title"},
        {"a UTF-16 title that is only a byte order mark", "t10 bom only.mp3", Tag(3, {{"TIT2", Utf16Units(u"")}}),
         "", "#EXTINF:1,t10 bom only"},
        {"characters Windows-1252 lacks, in UTF-16", "t11.mp3",
         Tag(3, {{"TIT2", Utf16("東京の夜 🎵 Ωmega – “quotes” done")}}), "",
         "#EXTINF:1,???? ? ?mega \x96 \x93quotes\x94 done"},
        {"NUL-separated values, a line break in the first", "t12.mp3",
         Tag(4, {{"TIT2", Utf8(std::string("First\r\nvalue\0Second value", 25))}}), "",
         "#EXTINF:1,First  value"},
        {"ID3v1 bytes that are not UTF-8, with controls", "t13.mp3", "",
         fixtures::Id3v1TagRaw("\xFF\xFE\r\n\x81 v1 title", "v1 \x90\t artist", ""),
         "#EXTINF:1,v1 ?  artist - \xFF\xFE  ? v1 title"},
        {"a 64 KiB UTF-8 title of line breaks and forged entries", "t14.mp3",
         Tag(4, {{"TIT2", Utf8(kLongBreakingTitle)}}), "", "#EXTINF:1," + Spaced(kLongBreakingTitle)},
        {"a 64 KiB UTF-16 title of CJK, emoji and line feeds", "t15.mp3",
         Tag(3, {{"TIT2", Utf16(Repeat("東🎵\n", 8192))}}), "", "#EXTINF:1," + Repeat("?? ", 8192)},
        {"a file name with CR LF, a tab and a forged entry", "evil\r\n#EXTINF:9,x\tname.mp3", "", "",
         "#EXTINF:1,evil  #EXTINF:9,x name"},
        {"a file name with a lone CR and a lone LF", "lone\rCR and lone\nLF.mp3", "", "",
         "#EXTINF:1,lone CR and lone LF"},
        {"a file name that is not UTF-8", "bad \xFF\xC3 name \x81.mp3", "", "", "#EXTINF:1,bad ?? name ?"},
        {"a file name of CJK and emoji", "東京 🎵 Ω.mp3", "", "", "#EXTINF:1,?? ? ?"},
        {"a short title gives way to a file name with DEL and ESC", "del\x7F esc\x1B.mp3",
         Tag(3, {{"TIT2", Latin1("Hi")}}), "", "#EXTINF:1,del  esc "},
    };
}

// The playlist as lines, after checking it is nothing but CR LF-ended lines
// of bytes Windows-1252 defines and no control bytes.
std::vector<std::string> CheckedPlaylistLines(const std::string& bytes) {
    // Splits at CR LF pairs only, so a lone CR or LF stays inside its line and is caught below as
    // a control byte. Failures are added without stopping, and the lines come back either way.
    // Empty input gives no lines and no failure; the callers notice it by asserting the line
    // count.
    std::vector<std::string> lines;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "the playlist does not end with CR LF";
            // Taking the end of the bytes as the line's end keeps the unfinished last line and
            // moves start past the size, which ends the loop.
            end = bytes.size();
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        for (size_t k = 0; k < lines[i].size(); ++k) {
            // Compared as unsigned: where char is signed, a legitimate byte such as 0x93 would be
            // negative and count as a control below 0x20.
            auto b = static_cast<unsigned char>(lines[i][k]);
            bool control = b < 0x20 || b == 0x7F;
            bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
            if (control || undefined) {
                ADD_FAILURE() << "line " << i << " holds byte 0x" << std::hex << int(b) << " at " << std::dec << k;
                // One report per line is enough; the remaining lines are still checked.
                break;
            }
        }
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Trees

void Touch(const std::string& path) {
    // Creates the parent folders too, so one call can set up "deep/l1/l2/l3/d.mp3". The single
    // byte is no audio, which is enough because the tests using it only collect tracks and never
    // start a build.
    fs::create_directories(fs::path(path).parent_path());
    fixtures::WriteBytes(path, "x");
}

// The test's own judgement of which names are tracks, used to work out the expected list. Only the
// ending counts, in any letter case: "a.Mp3" passes, while "a.mp3x", "a.mp3.bak" and "amp3" do
// not.
bool Accepted(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.ends_with(".mp3") || lower.ends_with(".ogg");
}

// Name order ignoring ASCII letter case, ties by bytes.
bool NameLess(const std::string& a, const std::string& b) {
    // The byte comparison settles names that differ only in case: "A.mp3" comes before "a.mp3"
    // because 'A' is 65 and 'a' is 97. Without it the two would count as equal and std::sort could
    // leave them in either order.
    auto fold = [](std::string s) {
        for (char& c : s) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return s;
    };
    std::string fa = fold(a), fb = fold(b);
    return fa != fb ? fa < fb : a < b;
}

}  // namespace

TEST(HostileTags, EveryTrackGetsOneEntryOfCleanWindows1252Lines) {
    Harness h;
    const std::vector<HostileCase> cases = HostileCases();
    fs::create_directories(h.dir.Join("src"));
    std::vector<std::string> drop;
    for (const HostileCase& c : cases) {
        std::string path = fixtures::EncodeMp3(h.dir, "src/" + c.fileName, 1.0, {"-b", "128"});
        // The places are fixed by the formats: this ID3v2 tag is read from the start of the file,
        // an ID3v1 tag from its last 128 bytes. The one-second length is what makes the entries
        // start with "#EXTINF:1,".
        if (!c.front.empty()) fixtures::PrependBytes(path, c.front);
        if (!c.back.empty()) fixtures::AppendBytes(path, c.back);
        drop.push_back(path);
    }
    h.session.OnDropFiles(drop);
    ASSERT_EQ(h.session.Tracks().Count(), cases.size());
    ASSERT_TRUE(h.session.OnStart().Succeeded());

    const std::vector<std::string> lines = CheckedPlaylistLines(fixtures::ReadBytes(h.music + "/inflight.m3u"));
    // Fatal, because the loop below indexes by position. With 20 cases there must be 41 lines; a
    // CR LF surviving from a title or file name would make more and shift the entries after it.
    ASSERT_EQ(lines.size(), 1 + 2 * cases.size());
    EXPECT_EQ(lines[0], "#EXTM3U");
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string& extinf = lines[1 + 2 * i];
        EXPECT_EQ(extinf.rfind("#EXTINF:1,", 0), 0u) << extinf.substr(0, 200);
        if (cases[i].line) {
            // Compared inside EXPECT_TRUE so that a failure prints 200 bytes of either line;
            // EXPECT_EQ would print the 64 KiB titles in full.
            EXPECT_TRUE(extinf == *cases[i].line) << "got:  " << extinf.substr(0, 200)
                                                   << "\nwant: " << cases[i].line->substr(0, 200);
        }
        EXPECT_EQ(lines[2 + 2 * i], fixtures::GameplayCopyName(i));
        EXPECT_TRUE(fs::is_regular_file(h.music + "/" + fixtures::GameplayCopyName(i)));
    }
}

TEST(HostileTags, InvalidUtf8InAUtf8FrameCostsOnlyTheBrokenBytes) {
    Harness h;
    std::string mp3 = fixtures::EncodeMp3(h.dir, "a.mp3", 1.0, {"-b", "128"});
    fixtures::PrependBytes(mp3, Tag(4, {{"TIT2", Utf8(kBrokenUtf8Title)}, {"TPE1", Utf8("Valid Artist")}}));
    h.session.OnDropFiles({mp3});
    ASSERT_TRUE(h.session.OnStart().Succeeded());
    const std::vector<std::string> lines = CheckedPlaylistLines(fixtures::ReadBytes(h.music + "/inflight.m3u"));
    // The header, one entry and one copy name. Below, only the start and the end of the entry are
    // fixed, so the number of "?" put for the four broken sequences stays open.
    ASSERT_EQ(lines.size(), 3u);
    // Each broken byte becomes "?"; the valid text around them stays.
    EXPECT_EQ(lines[1].rfind("#EXTINF:1,Valid Artist - Bad ?", 0), 0u) << lines[1];
    EXPECT_TRUE(lines[1].ends_with("? end of title")) << lines[1];
}

// Checks how often each real file is collected when folders link to each other. A link is refused
// only if it leads to a folder already on the current way down; a folder reached by another way is
// walked again.
TEST(HostileTrees, FolderLinkLoopsEndAndOnlyALinkBackUpIsSkipped) {
    Harness h;
    const std::string root = h.dir.Join("root");
    for (const char* name : {"a.mp3", "A/a1.mp3", "B/b1.mp3", "deep/l1/l2/l3/d.mp3"}) Touch(root + "/" + name);
    fs::create_directory_symlink(".", root + "/here");                        // its own folder
    // Relative targets start from the folder holding the link: "../B" in root/A is root/B, and
    // four steps up from l3 is root itself.
    fs::create_directory_symlink("../B", root + "/A/to-B");                   // A and B point at each other
    fs::create_directory_symlink("../A", root + "/B/to-A");
    fs::create_directory_symlink("../../../..", root + "/deep/l1/l2/l3/up");  // the dropped folder
    fs::create_directory_symlink("../..", root + "/deep/l1/l2/l3/to-l1");

    // The second path enters the same loops from inside.
    h.session.OnDropFiles({root, root + "/here/A/to-B"});
    // The canonical path folds the different ways to a file into one key, so the count says how
    // many times its folder was walked.
    std::map<std::string, int> seen;
    for (const std::string& path : h.session.Tracks().Paths()) ++seen[fs::canonical(path).string()];
    // A is walked from the root, through B's link to it, and through the
    // second path; so is B. Every link back to a folder on the way is skipped.
    std::map<std::string, int> expected;
    // a1.mp3 is reached as root/A, root/B/to-A and root/here/A/to-B/to-A, hence 3. b1.mp3 is
    // reached as root/B, root/A/to-B and the second dropped path. a.mp3 and d.mp3 are reached
    // once, since "here", "up" and "to-l1" all lead back to a folder on the way.
    for (auto [name, times] : std::vector<std::pair<const char*, int>>{
             {"a.mp3", 1}, {"A/a1.mp3", 3}, {"B/b1.mp3", 3}, {"deep/l1/l2/l3/d.mp3", 1}}) {
        expected[fs::canonical(root + "/" + name).string()] = times;
    }
    EXPECT_EQ(seen, expected);
}

TEST(HostileTrees, LinksThatDoubleEveryLevelStopAtTheFolderLimit) {
    fixtures::TempDir dir;
    // Level k holds one track and two links to level k+1: 2^18 walks of the
    // deepest level, and not one loop for the guard to catch.
    const int levels = 18;
    // Level k can be reached by 2^k paths, so without a limit one dropped L0 would mean 2^18 - 1 =
    // 262143 folders to enter.
    for (int k = 0; k < levels; ++k) {
        const std::string level = dir.Join("L" + std::to_string(k));
        Touch(level + "/t.mp3");
        // The last level gets no links. Ones leading to a missing L18 would dangle, and this test
        // expects a single line about what was left out.
        if (k + 1 < levels) {
            fs::create_directory_symlink("../L" + std::to_string(k + 1), level + "/a");
            fs::create_directory_symlink("../L" + std::to_string(k + 1), level + "/b");
        }
    }
    DiscardedLines shown;
    TrackList tracks(shown);
    // With one track in each level, the number of tracks equals the number of folders entered. The
    // first L0 already uses up the limit, so the second dropped L0 shows that the count does not
    // start afresh within a drop.
    const size_t limit = 1000;
    std::vector<std::string> leftOut;
    TrackCollection(tracks, [&leftOut](const std::string& line) { leftOut.push_back(line); }, limit)
        .OnDropFiles({dir.Join("L0"), dir.Join("L0")});
    EXPECT_EQ(tracks.Count(), limit) << "one track per folder entered, and the limit counts per drop";
    ASSERT_EQ(leftOut.size(), 1u) << "the limit is said once per drop";
    EXPECT_TRUE(leftOut[0].starts_with("Left out ")) << leftOut[0];
    EXPECT_TRUE(leftOut[0].ends_with(" and every folder after it: the drop holds more than 1000 folders."))
        << leftOut[0];
}

TEST(HostileTrees, LinksNamedLikeTracksThatLeadNowhereAreNotCollected) {
    Harness h;
    const std::string root = h.dir.Join("root");
    Touch(root + "/real.mp3");
    fs::create_symlink("self.mp3", root + "/self.mp3");  // a link to itself
    fs::create_symlink("pong.mp3", root + "/ping.mp3");  // two links to each other
    fs::create_symlink("ping.mp3", root + "/pong.mp3");
    fs::create_symlink("missing.mp3", root + "/dangling.mp3");
    // Dropped one by one they are passed over; inside a dropped folder they
    // must be too, or the list shows tracks no build can read. Each one is
    // said in the status list, and in the log when it is saved.
    h.Set(h.held.saveLog, true);
    h.session.OnDropFiles({root + "/self.mp3", root + "/ping.mp3", root + "/dangling.mp3"});
    EXPECT_EQ(h.session.Tracks().Count(), 0u);
    h.session.OnDropFiles({root});
    EXPECT_EQ(h.session.Tracks().Paths(), std::vector<std::string>{root + "/real.mp3"});
    // The first three lines follow the order of the first drop. The other four come from walking
    // root in name order: dangling, ping, pong, self. The real track sorts between pong and self
    // and gives no line.
    const std::vector<std::string> lines = {
        "Left out " + root + "/self.mp3: the link loops.",
        "Left out " + root + "/ping.mp3: the link loops.",
        "Left out " + root + "/dangling.mp3: the link leads nowhere.",
        "Left out " + root + "/dangling.mp3: the link leads nowhere.",
        "Left out " + root + "/ping.mp3: the link loops.",
        "Left out " + root + "/pong.mp3: the link loops.",
        "Left out " + root + "/self.mp3: the link loops.",
    };
    EXPECT_EQ(h.Lines(), lines);
    // The log must hold the lines of both drops in the same order, so the second drop adds to the
    // file and does not replace it.
    std::string saved;
    for (const std::string& line : lines) saved += line + fixtures::kLineEnd;
    EXPECT_EQ(fixtures::ReadBytes(h.logPath), saved);
}

#ifndef _WIN32  // permission bits and user "nobody": see tests/windows/CMakeLists.txt
TEST(HostileTrees, UnreadableFoldersAreSkippedAndTheRestIsCollected) {
    Harness h;
    const std::string root = h.dir.Join("root");
    for (const char* name : {"a.mp3", "locked/x.mp3", "search-only/y.mp3", "open/b.mp3", "open/inner/z.mp3"}) {
        Touch(root + "/" + name);
    }
    fs::create_directory_symlink(root + "/locked", root + "/open/link-to-locked");
    const std::string results = h.dir.Join("tracks.txt");
    fs::permissions(h.dir.Path(), fs::perms::all);  // the child writes its findings here
    // Gives the folders their permissions back on every way out, a failed ASSERT included.
    // Declared after h, it is destroyed before h, while the folders still exist. The error_code
    // overload keeps a failed change from throwing inside the destructor.
    struct Locks {
        std::string root;
        ~Locks() {
            std::error_code ignored;
            for (const char* name : {"/locked", "/search-only", "/open/inner"}) {
                fs::permissions(root + name, fs::perms::owner_all, ignored);
            }
        }
    } locks{root};
    fs::permissions(root + "/locked", fs::perms::none);
    // Execute without read lets a user pass through the folder but not list it, so y.mp3 cannot be
    // found and the folder counts as unreadable like the others.
    fs::permissions(root + "/search-only", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(root + "/open/inner", fs::perms::none);

    // The drop happens in a child process, whose changes to h do not reach this one. What it found
    // comes back through the file, tracks first and status lines after them.
    int status = RunUnprivileged([&] {
        h.session.OnDropFiles({root});
        std::string text;
        for (const auto& path : h.session.Tracks().Paths()) text += path + "\n";
        for (const auto& line : h.Lines()) text += line + "\n";
        fixtures::WriteBytes(results, text);
        return 0;
    });
    ASSERT_EQ(status, 0);
    const std::string denied = ": the folder cannot be read (" + std::string(std::strerror(EACCES)) + ").\n";
    // The skipped folders appear in name order, those inside "open" between "locked" and
    // "search-only". A link to an unreadable folder is reported under the link's own path, not its
    // target's.
    EXPECT_EQ(fixtures::ReadBytes(results), root + "/a.mp3\n" + root + "/open/b.mp3\n" +
                                               "Left out " + root + "/locked" + denied +
                                               "Left out " + root + "/open/inner" + denied +
                                               "Left out " + root + "/open/link-to-locked" + denied +
                                               "Left out " + root + "/search-only" + denied);
}
#endif

TEST(HostileTrees, TenThousandEntriesInOneFolderCollectInNameOrderEachOnce) {
    Harness h;
    const std::string big = h.dir.Join("big");
    fs::create_directories(big);
    // Letters of both cases, digits and punctuation that sorts the same
    // whichever case a comparison folds to.
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -.()";
    const std::vector<std::string> trackExtensions = {".mp3", ".MP3", ".Mp3", ".ogg", ".OGG"};
    const std::vector<std::string> otherExtensions = {".txt", ".mp3.bak", ".mp4", ".m3u", ".wav", "", "mp3", ".mp3x"};
    // The fixed seed gives the same names on each run with the same standard library. The numbers
    // of mt19937 are set by the standard, but how the distribution maps them is not, so another
    // library may draw other names.
    std::mt19937 random(20240611);
    // Returns an index from 0 to n - 1. n must not be 0, since n - 1 would wrap round; the draw
    // from tracksSoFar is therefore made only when it holds something.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    auto randomBase = [&] {
        std::string s;
        for (size_t n = 1 + pick(12); n > 0; --n) s += alphabet[pick(alphabet.size())];
        return s;
    };

    std::set<std::string> names;
    std::map<std::string, std::vector<std::string>> folders;  // folder name -> its entries
    std::vector<std::string> tracksSoFar;
    while (names.size() < 10000) {
        // Out of 20 draws, on average 10 are tracks, 4 other files, 4 folders and 2 an earlier
        // track name in swapped case. A draw that is refused adds nothing to names, so the loop
        // runs until exactly 10000 entries exist.
        const size_t kind = pick(20);
        std::string name;
        if (kind < 10) {
            name = randomBase() + trackExtensions[pick(trackExtensions.size())];
        } else if (kind < 14) {
            // Such a name can still be a track: a base ending in a dot, "ab.", plus "mp3" makes
            // "ab.mp3". That is why Accepted decides further down, and not the kind drawn.
            name = randomBase() + otherExtensions[pick(otherExtensions.size())];
        } else if (kind < 18) {
            name = randomBase() + (kind == 17 ? ".mp3" : "");  // a folder named like a track is still a folder
            if (name.front() == '.' || names.count(name)) continue;
            std::vector<std::string> inside;
            for (const char* entry : {"inner.mp3", "Inner.OGG", "note.txt"}) {
                if (pick(2)) inside.push_back(entry);
            }
            fs::create_directory(big + "/" + name);
            for (const auto& entry : inside) fixtures::WriteBytes(big + "/" + name + "/" + entry, "x");
            folders[name] = inside;
            names.insert(name);
            continue;
        } else if (!tracksSoFar.empty()) {
            // The same name in other letter case: both are kept, in byte order.
            name = tracksSoFar[pick(tracksSoFar.size())];
            // Swaps the case of each letter, so "Ab.mp3" gives "aB.MP3". The two names fold to the
            // same text, which puts the byte order of NameLess to the test.
            for (char& c : name) c = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
        }
        // An empty name means a case swap was drawn before there was any track; it is drawn again.
        // Names starting with a dot are kept out of this test, and one already used would
        // overwrite its file without adding an entry.
        if (name.empty() || name.front() == '.' || names.count(name)) continue;
        fixtures::WriteBytes(big + "/" + name, "x");
        names.insert(name);
        if (Accepted(name)) tracksSoFar.push_back(name);
    }

    std::vector<std::string> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end(), NameLess);
    std::vector<std::string> expected;
    // A folder's tracks stand where the folder's own name sorts among the files, not after them:
    // with a.mp3, b/inner.mp3 and c.mp3 the order is just that.
    for (const auto& name : sorted) {
        auto folder = folders.find(name);
        if (folder == folders.end()) {
            if (Accepted(name)) expected.push_back(big + "/" + name);
            continue;
        }
        std::vector<std::string> inside = folder->second;
        std::sort(inside.begin(), inside.end(), NameLess);
        for (const auto& entry : inside) {
            if (Accepted(entry)) expected.push_back(big + "/" + name + "/" + entry);
        }
    }

    h.session.OnDropFiles({big});
    const std::vector<std::string>& paths = h.session.Tracks().Paths();
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size()) << "a track came twice";
    // Fatal, because std::mismatch below reads as many elements of expected as paths has and would
    // run past the end of a shorter list.
    ASSERT_EQ(paths.size(), expected.size());
    auto mismatch = std::mismatch(paths.begin(), paths.end(), expected.begin());
    // The iterators are dereferenced only when the check fails, and then they point at a real
    // difference; on success both are at the end and the message is not built.
    EXPECT_TRUE(mismatch.first == paths.end()) << "first difference at " << (mismatch.first - paths.begin()) << ": got "
                                               << *mismatch.first << ", want " << *mismatch.second;
}
