// Collecting a dropped tree of 50,000 files, against `find` over the same
// tree, both on a warm cache in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ValueHolders.h"
#include "support/Fixtures.h"
#include "support/Process.h"
#include "tracks/TrackCollection.h"
#include "tracks/TrackList.h"

using namespace harvola;

namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The two -iname tests are joined by -o and find's implied print covers both, so upper-case
// extensions such as .OGG match too.
double TimeFind(const std::string& root) {
    return fixtures::TimedRun({"find", root, "-iname", "*.mp3", "-o", "-iname", "*.ogg"});
}

}  // namespace

int main() {
    fixtures::TempDir dir;
    const std::string root = dir.Join("Music");
    // 500 albums of 100 entries: 80 tracks, a cover, a playlist and the like.
    size_t files = 0;
    for (int album = 0; album < 500; ++album) {
        // Integer division puts ten albums under each artist: album 37 lands in "Artist 3".
        std::string folder = root + "/Artist " + std::to_string(album / 10) + "/Album " + std::to_string(album);
        fs::create_directories(folder);
        for (int entry = 0; entry < 100; ++entry) {
            // Entries 0 to 69 are .mp3 and 70 to 79 are .OGG, so find's patterns match 80 of each
            // 100, or 40,000 of the 50,000 files.
            const char* extension = entry < 70 ? ".mp3" : entry < 80 ? ".OGG" : entry < 90 ? ".jpg" : ".txt";
            fixtures::WriteBytes(folder + "/" + std::to_string(entry) + " Track" + extension, "");
            ++files;
        }
    }
    double best[2] = {1e9, 1e9};
    size_t collected = 0;
    for (int round = 0; round < 3; ++round) {
        best[0] = std::min(best[0], TimeFind(root));
        // A new list each round keeps the count to one pass instead of adding up over three.
        LineListHolder box;
        TrackList tracks(box);
        // The clock starts once the list exists, so only building the collection and handling the
        // drop are timed.
        auto start = std::chrono::steady_clock::now();
        TrackCollection(tracks, [](const std::string&) {}).OnDropFiles({root});
        best[1] = std::min(best[1], Seconds(start));
        collected = tracks.Count();
    }
    std::printf("collect %zu files (%zu tracks)   find %.3f s   collection %.3f s   ratio %.2f\n", files, collected,
                best[0], best[1], best[1] / best[0]);
    return 0;
}
