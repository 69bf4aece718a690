// Taking tracks out of the list: the paths a build reads and the lines shown
// lose the same entries, whatever order or repeats the selection comes in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ValueHolders.h"
#include "tracks/TrackList.h"

using namespace harvola;

// Entries are compared by content in both places, the stored paths and the shown lines, so a
// removal that reached only one of them, or shifted one against the other, fails.
TEST(TrackListRemoval, TakesTheSameEntriesOutOfThePathsAndTheLines) {
    struct Case {
        const char* what;
        std::vector<int> indices;
        std::vector<std::string> left;
    };
    // Indices mean positions before the call. Taken one by one as given, {3, 0, 2} would drop d,
    // then a, then find nothing at 2 and leave b and c; the expected result is b alone. Likewise
    // {2, 2, 1, 2} must cost c and b only, not d. With four tracks, 4 is the first index past the
    // end.
    const std::vector<Case> cases = {
        {"one in the middle", {1}, {"a.mp3", "c.mp3", "d.mp3"}},
        {"several, unordered", {3, 0, 2}, {"b.mp3"}},
        {"repeated", {2, 2, 1, 2}, {"a.mp3", "d.mp3"}},
        {"out of range, passed over", {-1, 4, 99, 0}, {"b.mp3", "c.mp3", "d.mp3"}},
        {"none", {}, {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}},
        {"all", {0, 1, 2, 3}, {}},
    };
    for (const Case& c : cases) {
        LineListHolder box;
        TrackList tracks{box};
        for (const char* name : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3", "/m/d.mp3"}) tracks.Append(name);

        tracks.Remove(c.indices);

        std::vector<std::string> paths;
        for (const std::string& name : c.left) paths.push_back("/m/" + name);
        EXPECT_EQ(tracks.Paths(), paths) << c.what;
        EXPECT_EQ(box.lines, c.left) << c.what;
    }
}

TEST(TrackListRemoval, ClearEmptiesBothAndTheListTakesTracksAgain) {
    LineListHolder box;
    TrackList tracks{box};
    tracks.Append("/m/a.mp3");
    tracks.Append("/m/b.mp3");

    tracks.Clear();
    EXPECT_TRUE(tracks.Paths().empty());
    EXPECT_TRUE(box.lines.empty());

    // Appending after the clear shows that both sides start again from empty together.
    tracks.Append("/m/c.mp3");
    EXPECT_EQ(tracks.Paths(), std::vector<std::string>{"/m/c.mp3"});
    EXPECT_EQ(box.lines, std::vector<std::string>{"c.mp3"});
}
