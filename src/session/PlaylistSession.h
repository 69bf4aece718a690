#pragma once
// Everything the main window owns and does, without the window: the settings,
// the track list, the status log and the handlers behind each user action.
// Each window is a thin layer that binds its controls to this and forwards
// its events to the On... handlers; the work itself is the engine's.
#include <cstddef>
#include <string>
#include <vector>

#include "playlist/JobResult.h"
#include "playlist/PlaylistJob.h"
#include "log/StatusLog.h"
#include "media/CodePage.h"
#include "platform/Clock.h"
#include "session/DataExchange.h"
#include "session/DialogControls.h"
#include "session/GameFolderStore.h"
#include "session/JobSettings.h"
#include "tracks/TrackList.h"

namespace harvola {

class PlaylistSession {
public:
    PlaylistSession(DialogControls& controls, MessageBoxes& messages, platform::Clock& clock,
                    GameFolderStore& gameFolderStore, std::string logFileName = "hvq.log");

    JobSettings& Settings() { return settings_; }
    const TrackList& Tracks() const { return tracks_; }
    StatusLog& Log() { return log_; }
    DataExchange& Exchange() { return exchange_; }

    void LogLine(const std::string& text, bool debugOnly) { log_.LogLine(text, debugOnly); }
    bool UpdateData(bool saveAndValidate) { return exchange_.UpdateData(saveAndValidate); }

    // The remembered folder into m_strGameFolder, as the dialog starts.
    void ReadStoredGameFolder() { settings_.m_strGameFolder = gameFolderStore_.Read(); }

    // Click on a check box or change of the size edit; ignored while a
    // transfer writes the controls itself.
    void OnOptionChanged();
    // Every change of the game folder's text is remembered at once.
    void OnChangeGameFolder();
    // Adds the tracks of a drop; each path left out (a link that leads
    // nowhere, a path too long) gets a status line saying why.
    void OnDropFiles(const std::vector<std::string>& droppedPaths);
    void OnRandomizeTracks();
    // Takes the values from the controls (a size outside the rule stops
    // here, with its message) and runs the build with the type selected now.
    // A refusal or failure is also shown in a message box.
    JobResult OnStart();
    // Empties the music folder of the game folder the window shows.
    JobResult OnResetPlaylist();

    // Called after each track that passed the size test during OnStart.
    void SetAfterTrack(AfterTrack afterTrack) { afterTrack_ = std::move(afterTrack); }
    // The code page of the playlist; Windows-1252 unless changed.
    void SetCodePage(const std::string& name) { codePageName_ = name; }

private:
    void ShowFailure(const JobResult& result);

    JobSettings settings_;
    DialogControls& controls_;
    MessageBoxes& messages_;
    platform::Clock& clock_;
    GameFolderStore& gameFolderStore_;
    std::string logFileName_;
    StatusLog log_;
    TrackList tracks_;
    DataExchange exchange_;
    AfterTrack afterTrack_;
    std::string codePageName_ = DefaultPlaylistCodePage();
};

}  // namespace harvola
