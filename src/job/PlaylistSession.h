#pragma once
// Everything the main window owns and does, without the window: the settings,
// the track list, the status log and the handlers behind each user action.
// The window and harvola-build are thin layers over this.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "job/CodePage.h"
#include "job/DataExchange.h"
#include "job/DialogControls.h"
#include "job/JobSettings.h"
#include "job/PlaylistBuild.h"
#include "log/StatusLog.h"
#include "platform/Clock.h"
#include "tracks/TrackList.h"

class PlaylistSession {
public:
    static constexpr const char* kChooseFolderFirst = "Please choose the ZAQ folder first.";
    static constexpr const char* kPlaylistRestored = "The ZAQ default playlist is restored.";

    PlaylistSession(DialogControls& controls, MessageBoxes& messages, platform::Clock& clock,
                    std::string logFileName = "hvq.log");

    JobSettings& Settings() { return settings_; }
    const TrackList& Tracks() const { return tracks_; }
    StatusLog& Log() { return log_; }
    DataExchange& Exchange() { return exchange_; }

    void LogLine(const std::string& text, bool debugOnly) { log_.LogLine(text, debugOnly); }
    bool UpdateData(bool saveAndValidate) { return exchange_.UpdateData(saveAndValidate); }

    // Click on a check box or change of the size edit; ignored while a
    // transfer writes the controls itself.
    void OnOptionChanged();
    void OnDropFiles(const std::vector<std::string>& droppedPaths);
    void OnRandomizeTracks();
    // Runs the build with the settings as they stand and the type selected now.
    BuildResult OnStart();
    void OnResetPlaylist();

    // Called after each track that passed the size test during OnStart.
    void SetAfterTrack(std::function<void(size_t, size_t)> afterTrack) { afterTrack_ = std::move(afterTrack); }
    // The code page of the playlist; Windows-1252 unless changed.
    void SetCodePage(const std::string& name) { codePageName_ = name; }

private:
    JobSettings settings_;
    DialogControls& controls_;
    MessageBoxes& messages_;
    platform::Clock& clock_;
    StatusLog log_;
    TrackList tracks_;
    DataExchange exchange_;
    std::function<void(size_t, size_t)> afterTrack_;
    std::string codePageName_ = CodePage::kGameCodePage;
};
