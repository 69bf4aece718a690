/*
 * Plays the user's part for a PlaylistSession: a value is put straight into a held control, then
 * the session's handler is called by hand. Tests afterwards read the result from the music folder
 * or from the status lines the session added.
 */
#include "support/SessionHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "support/FolderContents.h"

namespace fixtures {

SessionHarness::SessionHarness(const std::string& logName)
    : logPath(dir.Join(logName)), session(controls, window, messages, clock, gameFolderStore, logPath) {
    std::filesystem::create_directories(game);
    held.comboType.selection = 0;
    held.gameFolder.text = game;
    held.maxSize.text = "10";
    // The holders are filled before this call. EXPECT rather than ASSERT, because a constructor
    // cannot use ASSERT's return.
    EXPECT_TRUE(session.UpdateData(true));
    session.SetPauseAfterTrack(0);
}

std::string GameplayCopyName(size_t index) {
    char name[32];
    // Five digits is a minimum width: index 100000 gives six.
    std::snprintf(name, sizeof name, "HVRFileG%05zu.mp3", index);
    return name;
}

JobResult SessionHarness::Start(int selection) {
    held.comboType.selection = selection;
    return session.OnStart();
}

void SessionHarness::Set(CheckHolder& box, bool on) {
    box.checked = on;
    session.OnOptionChanged();
}

std::string SessionHarness::Playlist(const char* name) const { return ReadBytes(music + "/" + name); }

std::set<std::string> SessionHarness::MusicNames() const { return NamesIn(music); }

bool SessionHarness::Logged(const std::string& line) const {
    return std::find(Lines().begin(), Lines().end(), line) != Lines().end();
}

size_t SessionHarness::LinesStartingWith(const std::string& start) const {
    // rfind from position 0 can only match at the start, so this is a prefix test; an empty start
    // counts every line.
    return static_cast<size_t>(std::count_if(Lines().begin(), Lines().end(),
                                             [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

}  // namespace fixtures
