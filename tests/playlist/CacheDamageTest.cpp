// A conversion cache that was damaged between two builds, one row a way it
// can be: the build removes the entry, says so, converts the track again,
// and the game gets the same copy a fresh conversion makes, listed with its
// length. A link at the entry's name is never followed, even to a file
// that would pass every check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "convert/CacheEntryFormat.h"
#include "convert/CacheNames.h"
#include "convert/ConversionCache.h"
#include "platform/File.h"
#include "playlist/ConvertingBuildFixture.h"
#include "playlist/PlaylistJob.h"
#include "support/ConvertedTracks.h"
#include "support/Fixtures.h"
#include "support/NeedsRoot.h"
#include "support/TmpfsMount.h"
#include "support/ValueHolders.h"

using namespace harvola;
using convertfixtures::SourceKind;

namespace fs = std::filesystem;

namespace {

// The folder dir belongs to the base class, so it exists before these member initializers write
// the two FLAC sources into it. The lengths differ, 4 and 2 seconds, so a copy of the wrong track
// shows in its bytes and in its listed length.
struct DamageBuild : playlisttest::ConvertingBuildFixture {
    std::string track = convertfixtures::MakeSource(dir, SourceKind::Flac, "Track.flac", 4.0);
    std::string other = convertfixtures::MakeSource(dir, SourceKind::Flac, "Other.flac", 2.0);

    DamageBuild() { options.useFileNames = true; }
    // Hides the base's Run and builds a list of one track, so the copy is number 0 in each run and
    // Copy() can read a fixed name. The next run replaces that file, so its bytes must be read
    // before then.
    JobResult Run(const std::string& path) { return ConvertingBuildFixture::Run({path}); }
    std::string Copy() const { return fixtures::ReadBytes(music + "/HVRFileG00000.mp3"); }
    // The 256 is part of the key and must match the bit rate the build uses for these FLAC
    // sources, or the path names an entry the build never looks at. A failed key is recorded and
    // an empty one used instead, because an ASSERT cannot return from a function with a result.
    std::string EntryOf(const std::string& source) const {
        const std::expected<ConversionKey, std::string> key = KeyOfSource(source, 256);
        EXPECT_TRUE(key.has_value());
        return cache + "/" + EntryName(KeyHash(key.value_or(ConversionKey{})));
    }
    bool Logged(const std::string& line) const {
        return std::find(lines.lines.begin(), lines.lines.end(), line) != lines.lines.end();
    }
};

// A file that passes every check as the entry of track while it holds
// other's MP3 bytes: what a link at the entry's name must never bring in.
void WriteForgedEntry(const std::string& path, const std::string& trackEntry, const std::string& otherBytes) {
    // The entry's file name without its extension is the hash, so the trailer below claims to
    // belong to track while the bytes are other's.
    const std::string hash = fs::path(trackEntry).stem().string();
    {
        platform::Result<platform::File> file = platform::File::Open(path, platform::File::Mode::CreateReadWrite);
        ASSERT_TRUE(file.has_value());
        file->Write(otherBytes);
        file->Sync();
        WriteEntryTrailer(*file, hash, otherBytes.size(), 4.0);
        file->Close();
    }
    platform::Result<platform::File> file = platform::File::Open(path, platform::File::Mode::Read);
    ASSERT_TRUE(file.has_value());
    // Proves the forgery good by the cache's own check. Without this, the link row could be
    // refused for its contents and say nothing about links.
    const std::expected<EntryContents, std::string> checked = CheckEntry(*file, hash);
    ASSERT_TRUE(checked.has_value()) << (checked ? std::string() : checked.error());
}

struct Damage {
    const char* what;
    std::function<void(DamageBuild&, const std::string& entry)> apply;
    // Null where the row asks only that the damage is reported, with any reason.
    const char* reason;  // in the build's line
};

TEST(CacheDamage, EachDamagedEntryIsRemovedSaidAndConvertedAgainIntoTheRightCopy) {
    DamageBuild b;
    // The reference: a fresh conversion of each source, and their entries.
    ASSERT_TRUE(b.Run(b.other).Succeeded());
    const std::string otherCopy = b.Copy();
    const std::string otherEntry = fixtures::ReadBytes(b.EntryOf(b.other));
    ASSERT_TRUE(b.Run(b.track).Succeeded());
    const std::string fresh = b.Copy();
    const std::string playlist = fixtures::ReadBytes(b.music + "/inflight.m3u");
    ASSERT_EQ(playlist, "#EXTM3U\r\n#EXTINF:4,Track\r\nHVRFileG00000.mp3\r\n");
    const std::string entry = b.EntryOf(b.track);
    const std::string whole = fixtures::ReadBytes(entry);
    // An entry is the MP3 bytes followed by a trailer of fixed size. The rows below rely on this
    // layout to damage one part and keep the other.
    ASSERT_EQ(whole.substr(0, whole.size() - kEntryTrailerSize), fresh) << "the game gets the MP3 bytes only";
    const std::string outside = b.dir.Join("outside.mp3");

    const std::vector<Damage> table = {
        {"cut short", [](DamageBuild&, const std::string& e) { fs::resize_file(e, fs::file_size(e) / 2); },
         "it has no trailer"},
        {"emptied", [](DamageBuild&, const std::string& e) { fs::resize_file(e, 0); }, "it is too short"},
        {"one byte of audio changed",
         [&](DamageBuild&, const std::string& e) {
             std::string bytes = whole;
             // Flips a single bit, so 0x41 would become 0x51. The size and the trailer stay right,
             // which leaves only a check of the contents to find it.
             bytes[bytes.size() / 3] ^= 0x10;
             fixtures::WriteBytes(e, bytes);
         },
         "its bytes are not the ones written"},
        {"grown by a byte",
         [&](DamageBuild&, const std::string& e) { fixtures::WriteBytes(e, whole.substr(0, 100) + "x" + whole.substr(100)); },
         "its size is not the one written"},
        {"replaced by another track's entry",
         [&](DamageBuild&, const std::string& e) { fixtures::WriteBytes(e, otherEntry); },
         "it belongs to another source"},
        {"replaced by another track's MP3", [&](DamageBuild&, const std::string& e) { fixtures::WriteBytes(e, otherCopy); },
         "it has no trailer"},
        {"random bytes",
         [&](DamageBuild&, const std::string& e) {
             // The fixed seed gives the same bytes on every run, and the length equals the whole
             // entry's, so the size alone does not give it away.
             std::mt19937 random(27);
             std::string bytes(whole.size(), '\0');
             for (char& c : bytes) c = static_cast<char>(random());
             fixtures::WriteBytes(e, bytes);
         },
         "it has no trailer"},
        {"hard-linked to another file",
         [&](DamageBuild&, const std::string& e) {
             fixtures::WriteBytes(outside, otherCopy);
             // The name must be free first, since a hard link cannot be created over an existing
             // file.
             fs::remove(e);
             fs::create_hard_link(outside, e);
         },
         "it has no trailer"},
#ifndef _WIN32
        {"a link to a file that passes every check",
         [&](DamageBuild&, const std::string& e) {
             WriteForgedEntry(outside, e, otherCopy);
             fs::remove(e);
             fs::create_symlink(outside, e);
         },
         "it is a link"},
        {"a FIFO", [](DamageBuild&, const std::string& e) {
             // Opening a FIFO for reading normally waits for a writer, and none comes here, so a
             // build that simply opened the entry would hang.
             fs::remove(e);
             ASSERT_EQ(::mkfifo(e.c_str(), 0600), 0);
         },
         nullptr},
#endif
    };
    for (const Damage& row : table) {
        SCOPED_TRACE(row.what);
        // Each row starts from a whole entry in a new file. Removing the names first keeps a link
        // left by a failed row from being written through.
        fs::remove(outside);
        fs::remove(entry);
        fixtures::WriteBytes(entry, whole);
        row.apply(b, entry);
        ASSERT_TRUE(b.Run(b.track).Succeeded());
        EXPECT_EQ(b.Copy(), fresh);
        EXPECT_EQ(fixtures::ReadBytes(b.music + "/inflight.m3u"), playlist);
        const auto damaged = std::find_if(b.lines.lines.begin(), b.lines.lines.end(), [](const std::string& line) {
            return line.starts_with("The cached copy of Track.flac is damaged (");
        });
        // Stops here when no line was found, as the iterator is dereferenced next.
        ASSERT_NE(damaged, b.lines.lines.end());
        if (row.reason != nullptr) {
            EXPECT_EQ(*damaged, "The cached copy of Track.flac is damaged (" + std::string(row.reason) +
                                    "); converting it again.");
        }
        EXPECT_TRUE(b.Logged("Converting Track.flac to MP3 (256 kbit/s)"));
        // Asks about the name itself. The read that follows would go through a link and could not
        // tell the difference.
        EXPECT_FALSE(fs::is_symlink(entry));
        EXPECT_EQ(fixtures::ReadBytes(entry), whole) << "made again, whole";
        if (fs::exists(outside)) {
            // Only the leading bytes are compared, because the forged file has a trailer after
            // them and the hard-linked one has none.
            EXPECT_EQ(fixtures::ReadBytes(outside).substr(0, otherCopy.size()), otherCopy) << "what it led to is left alone";
        }
        // The next build takes it as it stands.
        ASSERT_TRUE(b.Run(b.track).Succeeded());
        EXPECT_EQ(b.Copy(), fresh);
        // The row's first build logged such a line, so this also needs Run to start with an empty
        // log.
        EXPECT_TRUE(std::none_of(b.lines.lines.begin(), b.lines.lines.end(),
                                 [](const std::string& line) { return line.starts_with("The cached copy"); }));
    }
    // One decoding is enough for all rows, since each copy was compared byte for byte with fresh.
    EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(b.music + "/HVRFileG00000.mp3", b.track, 256, 40));
}

// A cache on a disk that is full: the cache opens, but no entry fits, so
// each track is converted straight into the music folder and none is lost.
TEST(CacheDamage, ACacheOnAFullDiskStillGivesEveryTrackItsCopy) {
    SKIP_UNLESS_ROOT("a tmpfs mount as a full disk");
    DamageBuild b;
    // At 256 kbit/s, 4 seconds take about 128,000 bytes and 2 seconds about 64,000, so neither
    // fits in 16,384. Declared after b, the mount is destroyed before it.
    fixtures::TmpfsMount disk(b.cache, "size=16k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    b.options.log.m_bDebug = 1;
    ASSERT_TRUE(BuildPlaylist(b.options, {b.track, b.other}, b.lines).Succeeded());
    EXPECT_EQ(fixtures::ReadBytes(b.music + "/inflight.m3u"),
              "#EXTM3U\r\n#EXTINF:4,Track\r\nHVRFileG00000.mp3\r\n#EXTINF:2,Other\r\nHVRFileG00001.mp3\r\n");
    EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(b.music + "/HVRFileG00000.mp3", b.track, 256, 40));
    EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(b.music + "/HVRFileG00001.mp3", b.other, 256, 40));
    // Exactly one line for each of the two tracks.
    EXPECT_EQ(std::count_if(b.lines.lines.begin(), b.lines.lines.end(),
                            [](const std::string& line) { return line.starts_with("# Converted without the cache: "); }),
              2);
    // The lock file is the one name allowed to remain, so a partly written entry fails here.
    for (const auto& entry : fs::directory_iterator(b.cache)) {
        EXPECT_EQ(entry.path().filename(), kCacheLockName) << "a temporary is left";
    }
    for (const auto& entry : fs::directory_iterator(b.music)) {
        EXPECT_FALSE(entry.path().string().ends_with(".harvola-part")) << entry.path();
    }
}

}  // namespace
