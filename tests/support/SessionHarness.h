#pragma once
// A PlaylistSession driven without a window: held controls, message boxes
// that record what they show, a clock that always reads zero, and a game
// folder inside a temporary folder.
//
//     fixtures::SessionHarness h;
//     h.Drop({fixtures::EncodeMp3(h.dir, "a.mp3", 1.0, {"-b", "128"})});
//     ASSERT_TRUE(h.Start().Succeeded());
//     EXPECT_TRUE(h.Logged("Finished"));
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "session/PlaylistSession.h"
#include "support/MemoryGameFolderStore.h"
#include "support/RecordingWindow.h"
#include "support/ValueHolders.h"
#include "support/Fixtures.h"

using namespace harvola;

namespace fixtures {

// Message boxes that keep every text they are asked to show, in order.
struct RecordedMessages : MessageBoxes {
    void Exclamation(const std::string& text) override { shown.push_back(text); }
    void Plain(const std::string& text) override { shown.push_back(text); }
    void Error(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

// A clock stopped at its zero reading.
struct NoClock : platform::Clock {
    platform::ClockReading Now() override { return {}; }
};

// The name of the index-th copy a Gameplay build makes: "HVRFileG00007.mp3".
std::string GameplayCopyName(size_t index);

// The session with the settings after start-up (Gameplay, 10 MB), the game
// folder dir/ZAQ made and its log file at logName inside the temporary
// folder. No pause after a track; the window counts them in pauses.
struct SessionHarness {
    TempDir dir;
    std::string game = dir.Join("ZAQ");
    std::string music = NativePath(game + "/res/Sound/Music");
    std::string logPath;
    // The session refers to the controls, messages and clock, so they come
    // first and go last.
    HeldControls held;
    DialogControls controls = held.Bind();
    RecordedMessages messages;
    NoClock clock;
    MemoryGameFolderStore gameFolderStore;
    RecordingWindow window;
    PlaylistSession session;
    size_t& pauses = window.repaints;

    explicit SessionHarness(const std::string& logName = "hvq.log");
    SessionHarness(const SessionHarness&) = delete;
    SessionHarness& operator=(const SessionHarness&) = delete;

    void Drop(const std::vector<std::string>& paths) { session.OnDropFiles(paths); }
    // Selects the playlist type (0 Gameplay) and runs the build.
    JobResult Start(int selection = 0);
    // A click on a check box.
    void Set(CheckHolder& box, bool on);

    // The bytes of a playlist in the music folder.
    std::string Playlist(const char* name = "inflight.m3u") const;
    // What the music folder holds, by name.
    std::set<std::string> MusicNames() const;

    // The status list as shown.
    const std::vector<std::string>& Lines() const { return held.statusList.lines; }
    bool Logged(const std::string& line) const;
    size_t LinesStartingWith(const std::string& start) const;
};

}  // namespace fixtures
