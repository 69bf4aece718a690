#pragma once
// The main dialog without its window: the settings, the track list, the
// status log, the start-up steps and the handler behind each user action.
// Every action but a build's Cancel runs one at a time, and a
// platform::FileError that escapes one ends it with an error box. Each
// window makes its controls from the dialog template, binds them to this and
// forwards every notification to one call here; the build, with its
// progress while it converts, is the engine's.
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "playlist/JobResult.h"
#include "playlist/PlaylistJob.h"
#include "log/StatusLog.h"
#include "media/CodePage.h"
#include "platform/Clock.h"
#include "session/ActionQueue.h"
#include "session/DataExchange.h"
#include "session/DialogControls.h"
#include "session/DialogWindow.h"
#include "session/GameFolderStore.h"
#include "session/JobSettings.h"
#include "session/WindowTexts.h"
#include "tracks/TrackList.h"

namespace harvola {

class PlaylistSession {
public:
    PlaylistSession(DialogControls& controls, DialogWindow& window, MessageBoxes& messages, platform::Clock& clock,
                    GameFolderStore& gameFolderStore, std::string logFileName = "hvq.log");

    [[nodiscard]] JobSettings& Settings() { return settings_; }
    [[nodiscard]] const TrackList& Tracks() const { return tracks_; }
    [[nodiscard]] StatusLog& Log() { return log_; }
    [[nodiscard]] DataExchange& Exchange() { return exchange_; }

    void LogLine(const std::string& text, bool debugOnly) { log_.LogLine(text, debugOnly); }
    bool UpdateData(bool saveAndValidate) { return exchange_.UpdateData(saveAndValidate); }

    // The dialog's own start-up, once the window has made and bound its
    // controls: the type box's items and the first transfer, the icon,
    // Gameplay, the remembered folder, the link targets, the size of
    // kDefaultMaxSizeMb (its edit's change notification takes it in),
    // "Ready...". True: the focus goes to the first control in tab order.
    bool OnInitDialog();

    // The user's actions. Each runs as one action (ActionQueue): at once, or
    // after the action that runs now; a platform::FileError that escapes one
    // ends it with an error box.

    // Click on a check box or change of the size edit; ignored while a
    // transfer writes the controls itself.
    void OnOptionChanged();
    // Every change of the game folder's text is remembered at once.
    void OnChangeGameFolder();
    // "Browse": the window's folder browser; the folder chosen there is
    // shown, taken and remembered.
    void OnBrowse();
    // Adds the tracks of a drop; each path left out (a link that leads
    // nowhere, a path too long) gets a status line saying why.
    void OnDropFiles(const std::vector<std::string>& droppedPaths);
    void OnRandomizeTracks();
    // Delete and the track list's "Remove": takes the selected tracks out of
    // the list and out of what the next build reads.
    void OnRemoveTracks();
    // The track list's "Clear list": empties both.
    void OnClearTrackList();
    // Takes the values from the controls (a size outside the rule stops
    // here, with its message) and runs the build with the type selected now,
    // pausing after each track while the window repaints. While it converts,
    // the window shows the progress and Cancel. A refusal or failure is also
    // shown in a message box.
    JobResult OnStart();
    // The progress view's Cancel: the only control that acts during a build,
    // so called directly, not as an action. The build ends at its next safe
    // point, as an interrupted harvola-build does.
    void OnCancelBuild();
    // Empties the music folder of the game folder the window shows.
    JobResult OnResetPlaylist();
    // "Exit" and Enter: the dialog closes only when the transfer from the
    // controls succeeds.
    void OnOK();
    // Escape and the close box: the dialog closes without a transfer.
    void OnCancel();

    // True while an action runs; the others wait for it.
    [[nodiscard]] bool Busy() const { return actions_.Running(); }

    // The pause after each track of a build; kPauseAfterTrackMs unless set.
    void SetPauseAfterTrack(int milliseconds) { pauseAfterTrackMs_ = milliseconds; }

private:
    void Act(std::function<void()> action);
    [[nodiscard]] JobResult ActJob(std::function<JobResult()> job);
    std::optional<JobError> Guarded(const std::function<void()>& action);
    [[nodiscard]] JobResult Start();
    [[nodiscard]] JobResult Reset();
    void PauseAfterTrack();
    void FollowConversions(const ConversionProgress& progress);
    void HideProgressView();
    void TakeGameFolder(const std::string& folder);
    void RememberGameFolder();
    void Close(int result);
    void ShowFailure(const JobResult& result);

    JobSettings settings_;
    DialogControls& controls_;
    DialogWindow& window_;
    ActionQueue actions_;
    MessageBoxes& messages_;
    platform::Clock& clock_;
    GameFolderStore& gameFolderStore_;
    std::string logFileName_;
    StatusLog log_;
    TrackList tracks_;
    DataExchange exchange_;
    int pauseAfterTrackMs_ = window_texts::kPauseAfterTrackMs;
    CodePageChoice codePage_ = DefaultPlaylistCodePage();
    // Set by Cancel on the window's thread, read by the conversion threads.
    std::atomic<bool> cancelRequested_ = false;
    bool progressShown_ = false;
};

}  // namespace harvola
