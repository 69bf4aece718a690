// harvola-build --convert over real sources in every format it takes, made
// by Debian's encoders: what the game cannot play, or cannot take at its
// size, reaches the playlist as a CBR MP3 that decodes back to its source;
// the rest is copied exactly as without the option; a rebuild converts
// nothing again; a file that will not convert is left out with its reason;
// a stop during a conversion leaves nothing half-written anywhere.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BuildTraces.h"
#include "CliHarness.h"
#include "OldAndNewLibraries.h"
#include "RunningCli.h"
#include "support/ConvertedTracks.h"
#include "support/Fixtures.h"
#include "support/WholePlaylist.h"

namespace fs = std::filesystem;
using convertfixtures::MoreKind;
using convertfixtures::SourceKind;
using fixtures::CacheOf;
using fixtures::CacheTemporaries;
using fixtures::Cli;
using Outcome = fixtures::ProcessOutcome;

namespace {

// Every build using the cache holds it shared.
constexpr const char* kLockFile = ".harvola-cache.lock";

// Puts the game folder first, then the options, then the paths in the order given. The folder is
// always named because a Cli remembers none, and the build would stop without one.
std::vector<std::string> Args(const Cli& cli, std::vector<std::string> extra, const std::vector<std::string>& paths) {
    std::vector<std::string> args = {"--game-folder", cli.game};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), paths.begin(), paths.end());
    return args;
}

// Two neighbouring playlist lines that describe one track; name is relative to the music folder.
struct Entry {
    std::string extinf;  // the whole "#EXTINF:..." line
    std::string name;
};

// Cuts the playlist at each CR LF, skips the "#EXTM3U" line and pairs up the rest. "#EXTM3U",
// "#EXTINF:1,a" and "HVRFileG00000.mp3" give one entry. An odd line at the end forms no entry, so
// a broken playlist shows up as a wrong count in the callers.
std::vector<Entry> Entries(const std::string& playlist) {
    std::vector<Entry> entries;
    std::vector<std::string> lines;
    for (size_t start = 0; start < playlist.size();) {
        const size_t end = playlist.find("\r\n", start);
        // Text after the last CR LF is dropped, so a playlist with bare LF line ends yields no
        // entries at all.
        if (end == std::string::npos) break;
        lines.push_back(playlist.substr(start, end - start));
        start = end + 2;
    }
    // Written as i + 1 < size rather than i < size - 1, which would wrap round for an empty list.
    for (size_t i = 1; i + 1 < lines.size(); i += 2) entries.push_back({lines[i], lines[i + 1]});
    return entries;
}

// Names, inode numbers and modification times: an entry made again shows.
std::map<std::string, std::string> FolderFacts(const std::string& folder) {
    std::map<std::string, std::string> facts;
    // A folder that does not exist gives an empty map instead of an exception.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        // The inode number shows a file replaced by a new one, the time a file rewritten in place;
        // nanoseconds tell apart changes within one second. The text is only ever compared, so the
        // unpadded fraction does no harm.
        facts[entry.path().filename().string()] = std::to_string(info.st_ino) + "/" +
                                                  std::to_string(info.st_mtim.tv_sec) + "." +
                                                  std::to_string(info.st_mtim.tv_nsec);
    }
    return facts;
}

// "HVRFileG00007" + extension.
std::string CopyName(size_t index, const std::string& extension = ".mp3") {
    char number[16];
    // The precision pads with zeros to at least five digits: 7 becomes "00007", while a longer
    // number keeps all its digits.
    std::snprintf(number, sizeof number, "%.5zu", index);
    return "HVRFileG" + std::string(number) + extension;
}

// Callers put "\n" before a status line to match it only at the start of a line; such a search
// cannot find the very first line of the output.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What a build with --convert must make of one source. kbps decides which fields count: at 0 the
// copy is compared with copied, otherwise it is decoded and held to kbps and minSnr.
struct Track {
    std::string path;
    int kbps;            // of the converted copy; 0: copied as it is
    // The lossless sources are held to 40 dB, the lossy ones to 20 or 15.
    double minSnr;       // dB, for a converted copy
    std::string title;   // in the playlist, after "#EXTINF:<seconds>,"
    std::string copied;  // for a copied track: the bytes its copy must hold
};

// The literal is split after \xF6 because the "e" that follows is a hex digit and would be read as
// part of the escape.
const std::string kTaggedTitle = "The Sines - Chirps - Tone P\xF6" "em ?";  // ♪ has no place in Windows-1252

std::string Name(const std::string& path) { return fs::path(path).filename().string(); }

// Sources of every format, each of its own length so that no two copies
// alike. Their titles as the playlist shows them.
std::vector<Track> EveryFormat(const Cli& cli) {
    // The number that starts each name keeps the order of the folder equal to the order of the
    // list below. The tests rely on it when they compare playlist entry i with track i.
    const fixtures::TempDir& dir = cli.dir;
    fs::create_directories(dir.Join("lib"));
    auto source = [&dir](SourceKind kind, const std::string& name, double seconds) {
        return convertfixtures::MakeSource(dir, kind, "lib/" + name, seconds);
    };
    auto more = [&dir](MoreKind kind, const std::string& name, double seconds) {
        return convertfixtures::MakeMoreSource(dir, kind, "lib/" + name, seconds);
    };
    const std::string cbr = fixtures::EncodeMp3(dir, "lib/14 cbr.mp3", 3.4, {"-b", "128"});
    // Read before the tag is added: the build takes ID3 tags off its copies, so the copy must
    // equal the file as it was without one. The tag only supplies the playlist title.
    const std::string cbrAudio = fixtures::ReadBytes(cbr);
    fixtures::AddId3v2(cbr, {"Cbr Title", "", "Cbr Artist", ""});
    // Made ahead of the list so that its bytes can be read there; an Ogg Vorbis file is copied
    // unchanged.
    const std::string vorbis = more(MoreKind::Vorbis, "15 vorbis.ogg", 3.6);
    return {
        {source(SourceKind::Flac, "01 flac.flac", 2.0), 256, 40, kTaggedTitle + " (Live)", ""},
        {source(SourceKind::Alac, "02 alac.m4a", 2.1), 256, 40, kTaggedTitle, ""},
        {source(SourceKind::Aac, "03 aac.m4a", 2.2), 128, 20, "03 aac", ""},
        {source(SourceKind::Opus, "04 opus.opus", 2.3), 128, 20, kTaggedTitle + " (Live)", ""},
        {source(SourceKind::Opus, "05 opus.ogg", 2.4), 128, 20, kTaggedTitle + " (Live)", ""},
        {source(SourceKind::Wav, "06 wav.wav", 2.6), 256, 40, "06 wav", ""},
        {more(MoreKind::Aiff, "07 aiff.aiff", 2.7), 256, 40, "07 aiff", ""},
        {more(MoreKind::Wma, "08 wma.wma", 2.8), 128, 15, "08 wma", ""},
        {more(MoreKind::Adts, "09 adts.aac", 2.9), 128, 20, "09 adts", ""},
        {more(MoreKind::FlacInOgg, "10 flac.ogg", 3.0), 256, 40, "10 flac", ""},
        {more(MoreKind::Mp3V0, "11 v0.mp3", 3.1), 256, 20, "11 v0", ""},
        {source(SourceKind::Mp3V2, "12 v2.mp3", 3.2), 192, 20, "12 v2", ""},
        {source(SourceKind::Mp3Abr, "13 abr.mp3", 3.3), 160, 20, "13 abr", ""},
        {cbr, 0, 0, "Cbr Artist - Cbr Title", cbrAudio},
        {vorbis, 0, 0, "15 vorbis", fixtures::ReadBytes(vorbis)},
    };
}

}  // namespace

// Of the 15 sources, 13 are converted and 2 copied, so the first build must report 13 converted
// and 0 from the cache, and the second the reverse.
TEST(ConvertCli, EveryFormatReachesThePlaylistAndARebuildConvertsNothingAgain) {
    Cli cli;
    const std::vector<Track> tracks = EveryFormat(cli);
    const std::string lib = cli.dir.Join("lib");
    Outcome first = cli.Run(Args(cli, {"--convert", "--debug"}, {lib}));
    ASSERT_EQ(first.status, 0) << first.err << first.out;
    EXPECT_EQ(first.err, "");

    const std::string playlist = fixtures::ReadBytes(cli.music + "/inflight.m3u");
    const std::vector<Entry> entries = Entries(playlist);
    // An ASSERT, because the loop below uses the index of a track to reach its entry.
    ASSERT_EQ(entries.size(), tracks.size()) << playlist;
    size_t converted = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const Track& track = tracks[i];
        SCOPED_TRACE(Name(track.path));
        const std::string copy = cli.music + "/" + entries[i].name;
        if (track.kbps == 0) {
            // A copied track keeps its extension, so the Vorbis file at index 14 becomes
            // HVRFileG00014.ogg; a converted one always ends in .mp3.
            EXPECT_EQ(entries[i].name, CopyName(i, fs::path(track.path).extension().string()));
            EXPECT_EQ(fixtures::ReadBytes(copy), track.copied) << "a track the game plays is copied as it is";
            EXPECT_TRUE(Contains(first.out, "\nCopy " + fs::path(track.path).stem().string() + "."));
            // Only the title is compared for a copied track; converted ones have the whole line
            // checked, length included.
            EXPECT_TRUE(entries[i].extinf.ends_with("," + track.title)) << entries[i].extinf;
            continue;
        }
        ++converted;
        EXPECT_EQ(entries[i].name, CopyName(i));
        EXPECT_TRUE(Contains(first.out, "\nConverting " + Name(track.path) + " to MP3 (" + std::to_string(track.kbps) +
                                            " kbit/s)\n"))
            << first.out;
        EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(copy, track.path, track.kbps, track.minSnr));
        // The expected length comes from decoding the source and is rounded to the nearest second:
        // 2.6 s is listed as 3.
        const long seconds = std::lround(convertfixtures::DecodedSeconds(track.path));
        EXPECT_EQ(entries[i].extinf, "#EXTINF:" + std::to_string(seconds) + "," + track.title);
    }
    EXPECT_TRUE(Contains(first.out, "# Converted: " + std::to_string(converted) + ", from the cache: 0\n"));

    // The rebuild takes every converted copy from the cache, as it stands.
    std::map<std::string, std::string> copies;
    // The bytes and the state of the cache must both be taken before the second build, which
    // writes to the same music folder and uses the same cache.
    for (const Entry& entry : entries) copies[entry.name] = fixtures::ReadBytes(cli.music + "/" + entry.name);
    const auto cached = FolderFacts(CacheOf(cli));
    EXPECT_EQ(cached.size(), converted + 1) << "the entries and the builds' lock file";
    EXPECT_TRUE(cached.contains(kLockFile));
    Outcome again = cli.Run(Args(cli, {"--convert", "--debug"}, {lib}));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Contains(again.out, "# Converted: 0, from the cache: " + std::to_string(converted) + "\n"))
        << again.out;
    // Equal inode numbers and times show that the rebuild neither replaced nor rewrote a cache
    // entry.
    EXPECT_EQ(FolderFacts(CacheOf(cli)), cached);
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"), playlist);
    for (const auto& [name, bytes] : copies) EXPECT_EQ(fixtures::ReadBytes(cli.music + "/" + name), bytes) << name;
}

// Builds twice, first with every format in the folder and then with only the MP3 and Ogg files.
// Apart from one line at the top, the two outputs must be the same.
TEST(ConvertCli, WithoutTheOptionTheOtherFormatsArePassedOverAndNothingChanges) {
    Cli cli;
    const std::vector<Track> tracks = EveryFormat(cli);
    const std::string lib = cli.dir.Join("lib");
    // --debug widens the comparison: a passed-over file must not show in the debug lines either.
    const std::vector<std::string> args = Args(cli, {"--debug"}, {lib});
    Outcome withOthers = cli.Run(args);
    ASSERT_EQ(withOthers.status, 0) << withOthers.err;
    const std::string playlist = fixtures::ReadBytes(cli.music + "/inflight.m3u");
    const auto copies = FolderFacts(cli.music);

    // The same build with only the MP3 and Ogg files there.
    for (const Track& track : tracks) {
        const std::string extension = fs::path(track.path).extension().string();
        // The extension decides, not the content, so the Opus and FLAC streams in .ogg files stay.
        // Eight files go, two of them .m4a, which is why the message counts 8 files but names 7
        // formats.
        if (extension != ".mp3" && extension != ".ogg") fs::remove(track.path);
    }
    Outcome without = cli.Run(args);
    ASSERT_EQ(without.status, 0) << without.err;
    // One line, before the build, says what was passed over and how to take it.
    EXPECT_EQ(withOthers.out,
              "Left out 8 files in formats the game cannot play (AAC, AIFF, FLAC, M4A, OPUS, WAV, WMA). Give "
              "--convert to take them.\n" +
                  without.out);
    // The three are the V0, V2 and ABR files.
    EXPECT_TRUE(without.out.ends_with("\nFinished\nLeft out of the playlist: 3 tracks (3 VBR encoded). Give "
                                      "--convert or --allow-vbr to take VBR files.\n"))
        << without.out;
    // The copies' names hold the track's index, so this also shows that files passed over take up
    // no number.
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"), playlist);
    EXPECT_TRUE(Contains(without.out, "File: 12 v2.mp3\nis VBR encoded, ignoring.\n"));
    // The capital C matters: the closing hint does contain "--convert".
    EXPECT_FALSE(Contains(without.out, "Convert"));
    // Only the number of files is compared, because copies made again differ in inode and time.
    EXPECT_EQ(FolderFacts(cli.music).size(), copies.size());
    EXPECT_FALSE(fs::exists(cli.config + "/.cache")) << "a build that does not convert needs no cache";
}

// The limit of 1 MB is 1048576 bytes. 45 s take 1080000 bytes at 192 kbit/s but 900000 at 160, so
// the first file is converted at 160. 70 s still take 1120000 bytes at 128, and the build goes no
// lower than that.
TEST(ConvertCli, TheBitRateStepsDownToFitTheSizeLimitAndTooLargeStaysTooLarge) {
    Cli cli;
    fs::create_directories(cli.dir.Join("lib"));
    const std::string fits160 = convertfixtures::MakeSource(cli.dir, SourceKind::Flac, "lib/a 45s.flac", 45.0);
    const std::string tooLong = convertfixtures::MakeSource(cli.dir, SourceKind::Flac, "lib/b 70s.flac", 70.0);
    // 30 s at 320 kbit/s are about 1200000 bytes, too many to copy; at 256 they are about 960000
    // and fit.
    const std::string cbr320 = convertfixtures::MakeMoreSource(cli.dir, MoreKind::Mp3Cbr320, "lib/c 320.mp3", 30.0);
    const std::string cbr128 = fixtures::EncodeMp3(cli.dir, "lib/d 128.mp3", 70.0, {"-b", "128"});
    const std::string small = fixtures::EncodeMp3(cli.dir, "lib/e small.mp3", 2.0, {"-b", "128"});
    // Makes sure that both files really exceed the limit; below it they would simply be copied and
    // the test would prove nothing.
    ASSERT_GT(fs::file_size(cbr320), 1048576u);
    ASSERT_GT(fs::file_size(cbr128), 1048576u);

    Outcome run = cli.Run(Args(cli, {"--convert", "--max-size-mb", "1"}, {cli.dir.Join("lib")}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "\nConverting a 45s.flac to MP3 (160 kbit/s)\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "\nFile: b 70s.flac\nis too large, ignoring.\n"));
    EXPECT_TRUE(Contains(run.out, "\nConverting c 320.mp3 to MP3 (256 kbit/s)\n"));
    EXPECT_TRUE(Contains(run.out, "\nFile: d 128.mp3\nis too large, ignoring.\n"));
    EXPECT_TRUE(Contains(run.out, "\nCopy e small.mp3 to "));
    // Leaving out a track for its size is no failure, so the status above is 0.
    EXPECT_TRUE(run.out.ends_with("\nFinished\nLeft out of the playlist: 2 tracks (2 too large).\n")) << run.out;
    EXPECT_EQ(Entries(fixtures::ReadBytes(cli.music + "/inflight.m3u")).size(), 3u);
    EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(cli.music + "/HVRFileG00000.mp3", fits160, 160, 20));
    // The track left out before it keeps its number: index 1 is missing and this copy is 00002.
    EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(cli.music + "/HVRFileG00002.mp3", cbr320, 256, 20));
    for (const char* name : {"HVRFileG00000.mp3", "HVRFileG00002.mp3"}) {
        EXPECT_LE(fs::file_size(cli.music + "/" + name), 1048576u) << name;
    }
}

TEST(ConvertCli, AFileThatCannotBeConvertedIsLeftOutWithItsReasonAndTheBuildGoesOn) {
    Cli cli;
    fs::create_directories(cli.dir.Join("lib"));
    const std::string good = convertfixtures::MakeSource(cli.dir, SourceKind::Flac, "lib/a good.flac", 2.0);
    // Begins with the marker of a FLAC stream but holds nothing valid after it, so it looks like
    // FLAC and then fails to decode.
    fixtures::WriteBytes(cli.dir.Join("lib/b corrupt.flac"), "fLaC" + std::string(40000, '\x5A'));
    fixtures::WriteBytes(cli.dir.Join("lib/c text.m4a"), "These are not the tracks you are looking for.\n");
    fixtures::WriteBytes(cli.dir.Join("lib/d empty.opus"), "");
    // Sorted after the three bad files, so its copy proves that the build carried on past them.
    fixtures::EncodeMp3(cli.dir, "lib/e cbr.mp3", 1.0, {"-b", "128"});

    Outcome run = cli.Run(Args(cli, {"--convert"}, {cli.dir.Join("lib")}));
    EXPECT_EQ(run.status, 1) << "a track left out for a failure fails the build, as an unreadable one does";
    // FFmpeg keeps its own messages to itself.
    EXPECT_EQ(run.err, "harvola-build: 3 tracks could not be read, converted or copied and are left out of the "
                       "playlist.\n");
    for (const char* name : {"b corrupt.flac", "c text.m4a", "d empty.opus"}) {
        const size_t at = run.out.find(std::string("\nFile: ") + name + " cannot be converted (");
        // Must stop here: with npos, at + 1 wraps to 0 and the checks below would judge the first
        // line of the output instead.
        ASSERT_NE(at, std::string::npos) << name << "\n" << run.out;
        const std::string line = run.out.substr(at + 1, run.out.find('\n', at + 1) - at - 1);
        EXPECT_TRUE(line.ends_with("), ignoring.")) << line;
        EXPECT_GT(line.size(), std::string("File: ") .size() + std::string(name).size() + 30) << "no reason: " << line;
    }
    EXPECT_TRUE(Contains(run.out, "\nFinished\n"));
    EXPECT_TRUE(run.out.ends_with("playlist.\nLeft out of the playlist: 3 tracks (3 that could not be read, converted "
                                  "or copied).\n"))
        << run.out;
    const std::vector<Entry> entries = Entries(fixtures::ReadBytes(cli.music + "/inflight.m3u"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "HVRFileG00000.mp3");
    // The three failed tracks used up the numbers 1 to 3.
    EXPECT_EQ(entries[1].name, "HVRFileG00004.mp3");
    EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(cli.music + "/HVRFileG00000.mp3", good, 256, 40));
}

// A build stopped while its tracks are being converted: the previous
// playlist and its copies stay as they were, and no temporary file stays
// behind, in the music folder or in the cache.
TEST(ConvertCli, AStopDuringAConversionLeavesThePreviousPlaylistAndNoTemporary) {
    Cli cli;
    // Lengths of 40 to 43 s keep each conversion going long enough for the signal to arrive in the
    // middle of it.
    fixtures::MakeOldAndNewLibraries(cli.dir, 4, [](int i) { return 40.0 + i; });
    Outcome good = cli.Run(Args(cli, {"--convert"}, {cli.dir.Join("old")}));
    ASSERT_EQ(good.status, 0) << good.err;
    const std::string playlist = fixtures::ReadBytes(cli.music + "/inflight.m3u");
    const auto music = FolderFacts(cli.music);

    // SIGKILL has to come last: its branch finishes a build of the new library, which replaces the
    // playlist and the copies that the other two rounds compare with. It is also the one signal a
    // program cannot catch, so nothing can be cleaned up before the end.
    for (int signal : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(signal);
        // Conversions that an earlier round had finished would otherwise come from the cache, and
        // there might be none left to interrupt.
        fs::remove_all(cli.config + "/.cache");
        auto run = fixtures::StartCli(cli, Args(cli, {"--convert"}, {cli.dir.Join("new")}), "stopped");
        ASSERT_TRUE(run->Started());
        // A temporary in the cache shows that a conversion is under way. The wait also ends when
        // the program does, so an early end is reported at once by the next check.
        ASSERT_TRUE(fixtures::WaitUntil(20, [&] { return !CacheTemporaries(cli).empty() || !run->Running(); }));
        ASSERT_TRUE(run->Running()) << "the build ended before its first conversion was seen";
        run->Signal(signal);
        std::optional<Outcome> ended = run->WaitFor(20);
        ASSERT_TRUE(ended) << "no end after the signal";
        EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"), playlist);
        auto musicNow = FolderFacts(cli.music);
        if (signal == SIGKILL) {
            // Only the next build can clear what a killed one was writing.
            std::erase_if(musicNow, [](const auto& entry) { return entry.first.ends_with(".harvola-part"); });
        }
        EXPECT_EQ(musicNow, music);
        if (signal == SIGKILL) {
            EXPECT_EQ(ended->status, 128 + SIGKILL);
            // What a killed build left is cleared by the next one: a
            // temporary no build has touched for an hour is nobody's.
            for (const std::string& name : CacheTemporaries(cli)) {
                const std::string path = CacheOf(cli) + "/" + name;
                // Sets the access and the modification time two hours back, past the hour after
                // which a temporary counts as abandoned, so the test need not wait.
                const timespec hoursAgo[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
                ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), hoursAgo, 0), 0);
            }
            Outcome next = cli.Run(Args(cli, {"--convert"}, {cli.dir.Join("new")}));
            ASSERT_EQ(next.status, 0) << next.err;
            EXPECT_EQ(fixtures::PartFilesIn(cli.music), std::set<std::string>{});
            EXPECT_EQ(CacheTemporaries(cli), std::set<std::string>{});
            for (int i = 0; i < 4; ++i) {
                // Every copy must be a full conversion, which shows that nothing half-written by
                // the killed build was taken from the cache.
                EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(cli.music + "/" + CopyName(i),
                                                               cli.dir.Join("new/" + std::to_string(i) + ".flac"),
                                                               256, 40));
            }
        } else {
            // SIGTERM and SIGINT both end in 130, so this is the program's own status for a
            // stopped build; a death by SIGTERM would be 143 by the rule used for SIGKILL above.
            EXPECT_EQ(ended->status, 130);
            EXPECT_TRUE(ended->out.ends_with(
                "Stopped before the end: the previous playlist and its files are left as they were.\n"))
                << ended->out;
            EXPECT_EQ(CacheTemporaries(cli), std::set<std::string>{});
        }
    }
}

// A drop of nothing the build takes leaves the music folder alone, and says
// what it looked for.
TEST(ConvertCli, PathsWithoutATrackAreRefusedInTheOptionsTerms) {
    // The same folder holds a FLAC and a text file. Without --convert the FLAC does not count as a
    // track; with it the FLAC would, so the second run is given the text file alone.
    Cli cli;
    fs::create_directories(cli.dir.Join("lib"));
    convertfixtures::MakeSource(cli.dir, SourceKind::Flac, "lib/a.flac", 1.0);
    fixtures::WriteBytes(cli.dir.Join("lib/notes.txt"), "x");
    Outcome plain = cli.Run(Args(cli, {}, {cli.dir.Join("lib")}));
    EXPECT_EQ(plain.status, 2);
    EXPECT_TRUE(plain.err.starts_with("harvola-build: No MP3 or Ogg file was found in the PATHs given")) << plain.err;
    Outcome converting = cli.Run(Args(cli, {"--convert"}, {cli.dir.Join("lib/notes.txt")}));
    EXPECT_EQ(converting.status, 2);
    EXPECT_TRUE(converting.err.starts_with("harvola-build: No audio file was found in the PATHs given"))
        << converting.err;
    // Cli creates the game folder but not the music folder inside it, so its absence after both
    // runs shows that neither build began.
    EXPECT_FALSE(fs::exists(cli.music));
}
