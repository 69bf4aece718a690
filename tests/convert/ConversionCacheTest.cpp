// The cache of converted copies on a real file system: hits without a
// second conversion, whole entries only (also when two builds convert the
// same track at once, or a build stops), and the oldest out first.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "convert/AudioFixtures.h"
#include "convert/CacheEntryFormat.h"
#include "convert/CacheNames.h"
#include "convert/ConversionCache.h"
#include "convert/TrimFixtures.h"
#include "support/Fixtures.h"

namespace harvola {
namespace {

namespace fs = std::filesystem;
using convertfixtures::SourceKind;

// The folder's contents in a fixed order, since directory iteration promises none. The lock file
// is left out because it belongs to the cache, not to a conversion, and a folder not yet created
// counts as empty.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() != kCacheLockName) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The file itself, not its bytes: a rewrite gives a new inode on Linux and
// a new modification time everywhere.
struct Identity {
    // Stays 0 on Windows, where the comparison then rests on the modification time.
    uint64_t inode = 0;
    int64_t modifiedNs = 0;
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const std::string& path) {
    Identity identity;
    // The count is in the file clock's own epoch, good for comparing two files' times but not for
    // reading as a date.
    identity.modifiedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              fs::last_write_time(path).time_since_epoch()).count();
#ifndef _WIN32
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    identity.inode = info.st_ino;
#endif
    return identity;
}

// The MP3 bytes of an entry, before its trailer.
void ExpectWholeCopy(const std::string& path, int kbps) {
    const std::string bytes = fixtures::ReadBytes(path);
    // Must stop here when it fails: the subtraction below would wrap around for a shorter file. It
    // leaves this function only, and the calling test goes on.
    ASSERT_GT(bytes.size(), kEntryTrailerSize) << path;
    EXPECT_EQ(bytes.substr(bytes.size() - kEntryTrailerSize, 8), "HVRCONV1") << path;
    // The trailer is cut off first, since its bytes are no MPEG frame and would end the walk with
    // reachesEnd false.
    const convertfixtures::FrameWalk walk =
        convertfixtures::WalkMpegFrames(bytes.substr(0, bytes.size() - kEntryTrailerSize));
    EXPECT_TRUE(walk.reachesEnd) << path;
    // One single rate in the list means every frame, the first included, was written at kbps.
    EXPECT_EQ(walk.kbpsSeen, std::vector<int>{kbps}) << path;
    // Three seconds are about 115 frames of 1152 samples, so use this on 3 s sources; one of 1 s
    // has about 39. It also rules out an empty copy, for which reachesEnd is true.
    EXPECT_GT(walk.frames, 100) << path;
}

// Reads the source as it is now, so calling it again after a change gives a different key. On
// failure the test is marked failed and goes on with an empty key.
ConversionKey KeyOf(const std::string& path, int kbps) {
    std::expected<ConversionKey, std::string> key = KeyOfSource(path, kbps);
    EXPECT_TRUE(key.has_value()) << (key ? std::string() : key.error());
    return key.value_or(ConversionKey{});
}

// Convert polls its flag while it works; false means go on, true means stop.
const StopFlag kGoOn = [] { return false; };

TEST(ConversionCache, ASecondBuildFindsTheEntryAndConvertsNothing) {
    fixtures::TempDir dir;
    const std::string source = convertfixtures::MakeSource(dir, SourceKind::Flac, "a.flac");
    // Several levels deep and not yet there, so the cache has to create the whole path.
    const std::string folder = dir.Join("cache/harvola/converted");
    const ConversionKey key = KeyOf(source, 256);
    ConversionCache first(folder);
    EXPECT_FALSE(first.Find(key).has_value());
    const ConvertOutcome made = first.Convert(key, kGoOn);
    ASSERT_EQ(convertfixtures::FailureText(made), "");
    ASSERT_TRUE(made->entryPath.has_value());
    EXPECT_NEAR(made->seconds, 3.0, 0.001);
    ExpectWholeCopy(*made->entryPath, 256);
    // Taken before the second build, to show afterwards that it did not rewrite the file.
    const Identity identity = IdentityOf(*made->entryPath);

    ConversionCache second(folder);  // the next build
    const std::optional<CacheEntry> found = second.Find(key);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, made->entryPath);
    EXPECT_DOUBLE_EQ(found->seconds, made->seconds);
    int asked = 0;
    // The comma expression counts the call and still returns false. Since a conversion polls the
    // flag, a count of 0 shows that none ran.
    const ConvertOutcome again = second.Convert(key, [&] { return ++asked, false; });
    EXPECT_EQ(again->entryPath, made->entryPath);
    EXPECT_DOUBLE_EQ(again->seconds, made->seconds);
    EXPECT_EQ(asked, 0) << "nothing was decoded";
    EXPECT_EQ(IdentityOf(*made->entryPath), identity);
    EXPECT_EQ(Names(folder).size(), 1u);
}

TEST(ConversionCache, AChangedSourceOrAnotherRateOrPathIsAnotherEntry) {
    fixtures::TempDir dir;
    const std::string source = convertfixtures::MakeSource(dir, SourceKind::Wav, "a.wav", 1.0);
    // Same kind and length, so both files are copies of one cached source and differ in their path
    // alone.
    const std::string elsewhere = convertfixtures::MakeSource(dir, SourceKind::Wav, "b.wav", 1.0);
    ConversionCache cache(dir.Join("cache"));
    const ConversionKey key = KeyOf(source, 192);
    ASSERT_EQ(convertfixtures::FailureText(cache.Convert(key, kGoOn)), "");
    // The unchanged source must hit first; otherwise the misses below would prove nothing.
    EXPECT_TRUE(cache.Find(KeyOf(source, 192)).has_value());
    EXPECT_FALSE(cache.Find(KeyOf(source, 160)).has_value());
    EXPECT_FALSE(cache.Find(KeyOf(elsewhere, 192)).has_value()) << "same bytes, another path";
    // Moved by a whole second explicitly, so the result does not depend on how finely the file
    // system keeps time.
    fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(1));
    EXPECT_FALSE(cache.Find(KeyOf(source, 192)).has_value()) << "touched";
    // Changed in the key, not on disk, because appending to the file would alter its time as well
    // and hide which of the two made the difference.
    ConversionKey grown = key;
    grown.size += 4;
    EXPECT_FALSE(cache.Find(grown).has_value()) << "another size";
}

TEST(ConversionCache, TwoBuildsConvertingTheSameTrackAtOnceLeaveOneWholeEntry) {
    fixtures::TempDir dir;
    const std::string source = convertfixtures::MakeSource(dir, SourceKind::Flac, "a.flac");
    const std::string folder = dir.Join("cache");
    const ConversionKey key = KeyOf(source, 224);
    // Both builds wait here until both convert; one that never gets there
    // (it failed first) lets the other go on after a while, and the
    // expectations below say why.
    std::mutex meetMutex;
    std::condition_variable met;
    int converting = 0;
    // Runs inside the stop flag, so a build waiting here has begun converting and not yet
    // finished. The wait releases the mutex, which lets the other one in to raise the count to 2.
    const auto bothConverting = [&] {
        std::unique_lock lock(meetMutex);
        ++converting;
        met.notify_all();
        met.wait_for(lock, std::chrono::seconds(20), [&] { return converting == 2; });
    };
    ConvertOutcome outcomes[2];
    std::vector<std::string> namesWhileConverting;
    std::mutex namesMutex;
    auto build = [&](int which) {
        // Each thread has a cache object of its own on the same folder, as two separate builds
        // would.
        ConversionCache cache(folder);
        bool first = true;
        outcomes[which] = cache.Convert(key, [&] {
            // The wait happens at the first poll only; later ones return at once.
            if (std::exchange(first, false)) {
                bothConverting();  // both temporaries exist now
                std::lock_guard lock(namesMutex);
                // Neither build can convert on before it has passed this lock, so the first
                // listing is made while both temporaries are still there. The second build keeps
                // that listing.
                if (namesWhileConverting.empty()) namesWhileConverting = Names(folder);
            }
            return false;
        });
    };
    std::thread one(build, 0), two(build, 1);
    // Both threads must be done before outcomes and the names are read; each writes its own
    // element, so outcomes needs no lock.
    one.join();
    two.join();
    EXPECT_EQ(namesWhileConverting.size(), 2u) << "each build writes a temporary of its own";
    for (const ConvertOutcome& outcome : outcomes) {
        ASSERT_EQ(convertfixtures::FailureText(outcome), "");
        // Whichever build finishes last, both must report the same path, and it must be usable for
        // both.
        EXPECT_EQ(outcome->entryPath, outcomes[0]->entryPath);
    }
    ASSERT_EQ(Names(folder).size(), 1u);
    ExpectWholeCopy(*outcomes[0]->entryPath, 224);
}

TEST(ConversionCache, AStopAFailureOrACopyTooLargeLeavesNothingBehind) {
    fixtures::TempDir dir;
    const std::string source = convertfixtures::MakeSource(dir, SourceKind::Flac, "a.flac");
    const std::string folder = dir.Join("cache");
    ConversionCache cache(folder);
    int asked = 0;
    std::vector<std::string> namesWhileConverting;
    const ConvertOutcome stopped = cache.Convert(KeyOf(source, 256), [&] {
        // The fifth poll looks into the folder and the eleventh stops the conversion, so the
        // listing falls safely in the middle of the work.
        if (++asked == 5) namesWhileConverting = Names(folder);
        return asked > 10;
    });
    EXPECT_TRUE(convertfixtures::FailedAs(stopped, ConvertFailure::Kind::Stopped));
    EXPECT_FALSE(stopped.has_value());
    EXPECT_EQ(namesWhileConverting.size(), 1u) << "the temporary is there while it converts";
    EXPECT_EQ(Names(folder), std::vector<std::string>{});

    // 10000 bytes is far below the roughly 96000 that 3 s take at 256 kbit/s.
    const ConvertOutcome tooLarge = cache.Convert(KeyOf(source, 256), kGoOn, 10000);
    EXPECT_TRUE(convertfixtures::FailedAs(tooLarge, ConvertFailure::Kind::TooLarge));
    EXPECT_NE(convertfixtures::FailureText(tooLarge), "");
    EXPECT_EQ(Names(folder), std::vector<std::string>{});

    // The key can be made, as the file exists and has a size and a time; the failure comes from
    // the conversion itself.
    const std::string text = dir.Join("notes.opus");
    fixtures::WriteBytes(text, "not audio");
    const ConvertOutcome failed = cache.Convert(KeyOf(text, 128), kGoOn);
    EXPECT_EQ(convertfixtures::FailureText(failed), "Invalid data found when processing input");
    EXPECT_EQ(Names(folder), std::vector<std::string>{});
}

TEST(ConversionCache, ASourceThatChangesWhileItIsConvertedGetsNoEntry) {
    fixtures::TempDir dir;
    const std::string source = convertfixtures::MakeSource(dir, SourceKind::Wav, "a.wav");
    const std::string folder = dir.Join("cache");
    ConversionCache cache(folder);
    int asked = 0;
    const ConvertOutcome outcome = cache.Convert(KeyOf(source, 192), [&] {
        // Appending changes the source's size after its key was taken. A copy stored under that
        // key would describe a file that no longer exists in that form.
        if (++asked == 3) fixtures::AppendBytes(source, std::string(64, '\0'));
        return false;
    });
    EXPECT_EQ(convertfixtures::FailureText(outcome), "the source changed while it was converted");
    EXPECT_EQ(Names(folder), std::vector<std::string>{});
}

TEST(ConversionCache, TrimRemovesTheOldestEntriesFirstAndTemporariesLeftByAKilledBuild) {
    fixtures::TempDir dir;
    const std::string folder = dir.Join("cache");
    std::vector<std::string> entries;  // oldest first
    {
        // The scope matters: a cache object still alive counts as a build using the folder, and
        // the trim below would then remove nothing.
        ConversionCache unlimited(folder);  // an earlier build, finished before the trim
        // The same second of audio under three names gives three entries, because the path is part
        // of the key, and they are equal in size.
        for (const char* name : {"t0.wav", "t1.wav", "t2.wav"}) {
            const std::string source = convertfixtures::MakeSource(dir, SourceKind::Wav, name, 1.0);
            const ConvertOutcome outcome = unlimited.Convert(KeyOf(source, 128), kGoOn);
            ASSERT_TRUE(outcome && outcome->entryPath.has_value()) << convertfixtures::FailureText(outcome);
            entries.push_back(*outcome->entryPath);
        }
    }
    // Written in this order, an hour apart; their names are in no such
    // order, so age alone decides.
    const convertfixtures::TrimLeftovers leftovers = convertfixtures::AgeForTrim(folder, entries);

    // Any of the three would do. Twice this size and one byte leaves room for two entries but not
    // for a third.
    const uint64_t entrySize = fs::file_size(entries[0]);
    // The temporary object is gone at the end of the statement, so it does not hold the folder
    // when capped trims later.
    ConversionCache(folder, 2 * entrySize + 1).Trim();
    convertfixtures::ExpectOldestTrimmed(entries, leftovers);

    // A build's own new entry stays even when it alone passes the cap.
    const std::string source = convertfixtures::MakeSource(dir, SourceKind::Wav, "new.wav", 1.0);
    // With a cap of one byte no entry fits, so whatever remains was spared for another reason than
    // its size.
    ConversionCache capped(folder, 1);
    const ConvertOutcome newest = capped.Convert(KeyOf(source, 128), kGoOn);
    ASSERT_TRUE(newest && newest->entryPath.has_value()) << convertfixtures::FailureText(newest);
    capped.Trim();
    // The expected names stand in the sorted order that Names returns. A file the cache did not
    // make, notes.txt, is left alone.
    EXPECT_EQ(Names(folder), (std::vector<std::string>{fs::path(leftovers.fresh).filename().string(),
                                                       fs::path(*newest->entryPath).filename().string(), "notes.txt"}));
}

// Two builds in one process share the cache: neither trims while the other
// holds it, and the one that trims last keeps what it used itself.
TEST(ConversionCache, NoTrimWhileAnotherBuildUsesTheCache) {
    fixtures::TempDir dir;
    const std::string folder = dir.Join("cache");
    const std::string a = convertfixtures::MakeSource(dir, SourceKind::Wav, "a.wav", 1.0);
    const std::string b = convertfixtures::MakeSource(dir, SourceKind::Wav, "b.wav", 1.0);
    // Both objects exist before either converts, so each is in use when the other trims.
    ConversionCache running(folder, 1), ending(folder, 1);
    const ConvertOutcome ofRunning = running.Convert(KeyOf(a, 128), kGoOn);
    const ConvertOutcome ofEnding = ending.Convert(KeyOf(b, 128), kGoOn);
    ASSERT_TRUE(ofRunning && ofEnding && ofRunning->entryPath && ofEnding->entryPath);
    // Both past the cap, and dated in the future, as after a clock set back.
    for (const std::string& path : {*ofRunning->entryPath, *ofEnding->entryPath}) {
        // The date of an entry is no part of its key: running must still find its own below.
        fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::hours(48));
    }
    // Trimming also ends this object's use of the cache. It is still in scope when running trims,
    // yet it no longer holds that back or protects its own entry.
    ending.Trim();
    EXPECT_TRUE(fs::exists(*ofRunning->entryPath)) << "written by a build still running";
    EXPECT_TRUE(fs::exists(*ofEnding->entryPath));
    EXPECT_TRUE(running.Find(KeyOf(a, 128)).has_value());
    running.Trim();  // the last build: the other's entry goes, its own stays
    EXPECT_TRUE(fs::exists(*ofRunning->entryPath));
    EXPECT_FALSE(fs::exists(*ofEnding->entryPath));
}

#ifdef _WIN32
TEST(ConversionCache, LivesInTheUsersLocalApplicationData) {
    const char* local = std::getenv("LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    // Compared as text, so the separators must be backslashes throughout.
    EXPECT_EQ(ConversionCache::AtUserCacheFolder().Folder(), std::string(local) + "\\Harvola\\converted");
}
#else
TEST(ConversionCache, LivesInTheUsersCacheFolder) {
    fixtures::TempDir dir;
    const char* savedXdg = std::getenv("XDG_CACHE_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied before the first setenv, which may invalidate what getenv returned. Afterwards the
    // two pointers serve only to tell whether the variables were set.
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    ::setenv("XDG_CACHE_HOME", dir.Join("xdg").c_str(), 1);
    // An absolute XDG_CACHE_HOME takes precedence over HOME.
    EXPECT_EQ(ConversionCache::AtUserCacheFolder().Folder(), dir.Join("xdg/harvola/converted"));
    ::setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
    ::setenv("HOME", dir.Path().c_str(), 1);
    // A relative value counts as none, so the folder falls back to .cache under HOME, the same as
    // with the variable unset.
    EXPECT_EQ(ConversionCache::AtUserCacheFolder().Folder(), dir.Join(".cache/harvola/converted"));
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(ConversionCache::AtUserCacheFolder().Folder(), dir.Join(".cache/harvola/converted"));
    // Later tests in this process see the same environment, so it is put back, and a variable that
    // was not set is removed rather than left empty. The checks above are expectations so that a
    // failure still reaches these lines.
    savedXdg ? ::setenv("XDG_CACHE_HOME", xdg.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
    savedHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
}
#endif

}  // namespace
}  // namespace harvola
