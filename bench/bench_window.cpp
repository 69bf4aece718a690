// The window holding 100,000 tracks: time to add them by a drop and the
// process's peak memory, against the engine collecting the same tree into a
// plain list in the same run.
#include <sys/resource.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/ValueHolders.h"
#include "support/Fixtures.h"
#include "tracks/TrackCollection.h"
#include "tracks/TrackList.h"
#include "qt/PlaylistDlg.h"
#include "qt/QtDesktopServices.h"

using namespace harvola;
using namespace harvola::qt;

namespace fs = std::filesystem;

namespace {

// Wall time since start, read from the steady clock, so a change of the system time during a run
// cannot distort the figure.
double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ru_maxrss is in kilobytes on Linux, so 204800 gives 200.0. It is a high-water mark that never
// falls while the process lives: a reading includes whatever ran earlier, and memory freed since
// is not subtracted.
double PeakMegabytes() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Must come before QApplication is constructed, because Qt picks its platform plugin there.
    // The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fixtures::TempDir dir;
    const std::string root = dir.Join("Library");
    for (int album = 0; album < 1000; ++album) {
        std::string folder = root + "/Album " + std::to_string(album);
        fs::create_directories(folder);
        for (int track = 0; track < 100; ++track) {
            fixtures::WriteBytes(folder + "/" + std::to_string(track) + " A Track With A Longer Name.mp3", "");
        }
    }

    // The engine's run comes first, so its list is already part of the peak memory read before the
    // drop.
    LineListHolder plain;
    TrackList tracks(plain);
    auto start = std::chrono::steady_clock::now();
    TrackCollection(tracks, [](const std::string&) {}).OnDropFiles({root});
    const double engineSeconds = Seconds(start);

    qt::QtDesktopServices desktop;
    CPlaylistDlg dialog(desktop);
    dialog.show();
    // Handles the events that showing the window queued, so they are not charged to the drop.
    QApplication::processEvents();
    const double before = PeakMegabytes();
    start = std::chrono::steady_clock::now();
    dialog.OnDropFiles({root});
    // Inside the timed span on purpose: the redraw the drop queued counts as part of its cost.
    QApplication::processEvents();
    const double windowSeconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    dialog.OnRandomizeTracks();
    QApplication::processEvents();
    const double shuffleSeconds = Seconds(start);

    std::printf("window: %zu tracks added in %.3f s (engine alone %.3f s, ratio %.2f), shuffled and redrawn in %.3f s\n",
                dialog.Session().Tracks().Count(), windowSeconds, engineSeconds, windowSeconds / engineSeconds,
                shuffleSeconds);
    // The peak is read here, after the shuffle, so it covers that step as well as the drop.
    std::printf("window: peak memory %.1f MB (%.1f MB before the drop)\n", PeakMegabytes(), before);
    return 0;
}
