/*
 * Checks the random numbers behind the playlist shuffle, then the shuffle itself, and last the
 * structure that hands out remaining positions. Because seeding depends on the clock, the tests
 * choose the outcome of a shuffle by choosing the second at which a fake clock stands. The shuffle
 * tests run on plain in-memory list holders, so they can compare the stored paths with the lines
 * shown and read the debug log directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/ValueHolders.h"
#include "log/StatusLog.h"
#include "platform/PathText.h"
#include "tracks/CRandomRange.h"
#include "tracks/RandomGenerator.h"
#include "tracks/RemainingPositions.h"
#include "tracks/TrackList.h"
#include "tracks/TrackRandomizer.h"

using namespace harvola;

namespace {

// A clock stopped at one second of 15 March 2026.
struct FixedClock : platform::Clock {
    platform::ClockReading reading{0, 15, 2, 126};
    platform::ClockReading Now() override { return reading; }
};

// First raw value after seeding at the clock's current reading.
int FirstDrawAt(FixedClock& clock) {
    // Seeding acts on the program-wide generator, so the next line reads the first value that seed
    // produces. This also disturbs the generator's state for whatever draws next.
    CRandomRange::Seed(clock);
    return RandomGenerator::Program().Next();
}

// Stops the clock at a second whose first raw value satisfies wanted.
template <typename Predicate>
void StopClockWhere(FixedClock& clock, Predicate wanted) {
    // Tries successive seconds and leaves the clock on the first one accepted. There is no upper
    // limit, so wanted must be a condition that some raw value can meet.
    for (int32_t t = 1'700'000'000;; ++t) {
        clock.reading.secondsSince1970 = t;
        if (wanted(FirstDrawAt(clock))) return;
    }
}

// The log and the track list are built on the boxes and settings, so those members are declared,
// and therefore constructed, before them.
struct Shuffler {
    LineListHolder trackBox;
    LineListHolder statusBox;
    LogSwitches settings;
    StatusLog log{settings, statusBox, "unused.log"};
    TrackList tracks{trackBox};
    FixedClock clock;

    explicit Shuffler(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) tracks.Append(path);
    }
    void Shuffle() { RandomizeTracks(tracks, log, settings, clock); }
};

}  // namespace

TEST(RandomGenerator, GivesTheClassicSequenceForSeedOne) {
    // These are the values the Windows C runtime's rand gives after srand(1). Each call advances
    // the state, so the order of the checks matters.
    RandomGenerator generator;
    generator.Seed(1);
    EXPECT_EQ(generator.Next(), 41);
    EXPECT_EQ(generator.Next(), 18467);
    EXPECT_EQ(generator.Next(), 6334);
    EXPECT_EQ(generator.Next(), 26500);
}

// The first sum comes to 3044. The second starts from 4294967295 and wraps round to 1971.
TEST(CRandomRange, SeedAddsTheLocalDateToTheClock) {
    // 15 March 2026: day 15, month 2 from zero, 126 years since 1900.
    EXPECT_EQ(CRandomRange::SeedFor({1000, 15, 2, 126}), 1000u + 15 + 2 + 126 + 1901);
    // Wraps in 32 bits instead of overflowing.
    EXPECT_EQ(CRandomRange::SeedFor({-1, 1, 0, 70}), static_cast<uint32_t>(-1) + 1 + 0 + 70 + 1901);
}

TEST(CRandomRange, ReversedRangeIsReportedAndFallsBackToZeroToOne) {
    std::vector<std::string> reported;
    // The report arrives during construction, through the callback, and the object is usable
    // afterwards with the default bounds.
    CRandomRange range(5, 2, [&reported](const std::string& text) { reported.push_back(text); });
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "Error: HIGH value cannot be less than LOW value!\nUsing defaults: High = 1, Low = 0");
    EXPECT_EQ(range.GetLow(), 0);
    EXPECT_EQ(range.GetHigh(), 1);
    for (int i = 0; i < 50; ++i) {
        int32_t value = range.Draw();
        EXPECT_TRUE(value == 0 || value == 1);
    }
    // Equal bounds are a valid range of one value, not a reversed one.
    CRandomRange single(3, 3);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(single.Draw(), 3);
}

// The expected order holds only if every draw starts from the same raw value R, as happens when
// each reseeds within one second. R = 19 fits: index 4 of A B C D E takes E, 3 of A B C D takes D,
// 1 of A B C takes B, 1 of A C takes C, and A is left.
TEST(TrackRandomizer, WorkedExampleWithinOneSecond) {
    Shuffler shuffler({"/m/A.mp3", "/m/B.mp3", "/m/C.mp3", "/m/D.mp3", "/m/E.mp3"});
    // R mod 5 = 4, mod 4 = 3, mod 3 = 1, mod 2 = 1: draws 4, 3, 1, 1, 0.
    StopClockWhere(shuffler.clock, [](int r) { return r % 5 == 4 && r % 4 == 3 && r % 3 == 1 && r % 2 == 1; });
    shuffler.Shuffle();
    const std::vector<std::string> expected = {"/m/E.mp3", "/m/D.mp3", "/m/B.mp3", "/m/C.mp3", "/m/A.mp3"};
    EXPECT_EQ(shuffler.tracks.Paths(), expected);
    EXPECT_EQ(shuffler.trackBox.lines, (std::vector<std::string>{"E.mp3", "D.mp3", "B.mp3", "C.mp3", "A.mp3"}));
}

TEST(TrackRandomizer, TwoTracksKeepOrderOnEvenAndSwapOnOddDraws) {
    for (bool odd : {false, true}) {
        Shuffler shuffler({"/a.mp3", "/b.mp3"});
        // With two tracks the first index is R mod 2, so an even R takes the first track and an
        // odd R the second.
        StopClockWhere(shuffler.clock, [odd](int r) { return (r % 2 == 1) == odd; });
        shuffler.Shuffle();
        EXPECT_EQ(shuffler.tracks.Paths().front(), odd ? "/b.mp3" : "/a.mp3");
    }
}

TEST(TrackRandomizer, DebugModeLogsEachDrawAndTheReset) {
    Shuffler shuffler({"/1.mp3", "/2.mp3", "/3.mp3"});
    shuffler.settings.m_bDebug = 1;
    shuffler.Shuffle();
    const std::vector<std::string>& lines = shuffler.statusBox.lines;
    // One heading, three draws and one reset. The assertion stops the test before the indexing
    // below could run past the end.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Randomizing order of 3 items");
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(lines[1 + k].rfind("Random Number: ", 0), 0u);
        // The count is taken before the track is removed, so it runs 3, 2, 1.
        EXPECT_NE(lines[1 + k].find(", Items left: " + std::to_string(3 - k)), std::string::npos);
    }
    EXPECT_EQ(lines[4], "Removing all lists content");

    Shuffler quiet({"/1.mp3", "/2.mp3", "/3.mp3"});
    quiet.Shuffle();
    EXPECT_TRUE(quiet.statusBox.lines.empty());
}

TEST(TrackRandomizer, EmptyAndSingleTrackLists) {
    Shuffler empty({});
    empty.settings.m_bDebug = 1;
    empty.Shuffle();
    EXPECT_TRUE(empty.tracks.Paths().empty());
    EXPECT_TRUE(empty.trackBox.lines.empty());
    // The reset is logged even when there was nothing to draw.
    EXPECT_EQ(empty.statusBox.lines.back(), "Removing all lists content");

    Shuffler one({"/only.ogg"});
    one.Shuffle();
    EXPECT_EQ(one.tracks.Paths(), std::vector<std::string>{"/only.ogg"});
    EXPECT_EQ(one.trackBox.lines, std::vector<std::string>{"only.ogg"});
}

TEST(TrackRandomizer, KeepsEveryTrackAndTheListsInStepAtAnyClock) {
    // Duplicates and more than 32768 tracks, where draws only reach the front.
    for (size_t count : {size_t{7}, size_t{100}, size_t{40000}}) {
        std::vector<std::string> paths;
        // About half the names occur twice: for 7 tracks the divisor is 4, giving 0 1 2 3 0 1 2.
        for (size_t i = 0; i < count; ++i) paths.push_back("/music/" + std::to_string(i % (count / 2 + 1)) + ".mp3");
        Shuffler shuffler(paths);
        shuffler.clock.reading.secondsSince1970 = 1'765'000'000 + static_cast<int32_t>(count);
        shuffler.Shuffle();
        // Counting each path, instead of collecting a set, also catches a duplicate that was lost
        // or added.
        std::map<std::string, int> before, after;
        for (const std::string& p : paths) ++before[p];
        for (const std::string& p : shuffler.tracks.Paths()) ++after[p];
        EXPECT_EQ(before, after);
        ASSERT_EQ(shuffler.trackBox.lines.size(), count);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(shuffler.trackBox.lines[i], platform::DisplayName(shuffler.tracks.Paths()[i]));
        }
    }
}

TEST(RemainingPositions, TakesTheKthRemainingLikeAListWould) {
    for (size_t n : {size_t{1}, size_t{2}, size_t{5}, size_t{17}, size_t{64}, size_t{1000}}) {
        // The plain vector is the reference: erasing from it is slow but obviously gives the k-th
        // remaining position.
        RemainingPositions fast(n);
        std::vector<size_t> slow(n);
        for (size_t i = 0; i < n; ++i) slow[i] = i;
        uint32_t state = static_cast<uint32_t>(n);
        while (!slow.empty()) {
            // A small generator seeded from n keeps the run repeatable; its unsigned arithmetic
            // wraps by design. The shift drops the low bits, which repeat with short periods, and
            // the modulo keeps the index within what remains. For n = 2 the first index is 1,
            // which takes position 1 and leaves 0.
            state = state * 1103515245u + 12345u;
            size_t index = (state >> 8) % slow.size();
            // Stops at the first mismatch, since both sides must have removed the same positions
            // for later steps to be comparable.
            ASSERT_EQ(fast.Take(index), slow[index]);
            slow.erase(slow.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
}
