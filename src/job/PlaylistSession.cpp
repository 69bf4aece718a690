/*
 * Connects the user's actions to the settings, the track list and the playlist build. The option
 * handler moves control values into the shared settings, which the later actions then read. Start
 * and reset both refuse to run without a game folder, because their paths are derived from it.
 */
#include "job/PlaylistSession.h"

#include "job/MusicFolder.h"
#include "tracks/TrackCollection.h"
#include "tracks/TrackRandomizer.h"

PlaylistSession::PlaylistSession(DialogControls& controls, MessageBoxes& messages, platform::Clock& clock,
                                 std::string logFileName)
    : controls_(controls),
      messages_(messages),
      clock_(clock),
      log_(settings_, controls.statusList, std::move(logFileName)),
      tracks_(controls.trackList),
      exchange_(settings_, controls, messages) {}

void PlaylistSession::OnOptionChanged() {
    // Without this test, a control changed by the transfer itself would start a second transfer in
    // the middle of the first.
    if (exchange_.InTransfer()) return;
    exchange_.UpdateData(true);  // a failed validation was already shown to the user
}

void PlaylistSession::OnDropFiles(const std::vector<std::string>& droppedPaths) {
    TrackCollection(tracks_).OnDropFiles(droppedPaths);
}

void PlaylistSession::OnRandomizeTracks() { RandomizeTracks(tracks_, log_, settings_, clock_); }

BuildResult PlaylistSession::OnStart() {
    // An empty folder would make the music folder relative to the root.
    if (settings_.m_strGameFolder.empty()) {
        messages_.Exclamation(kChooseFolderFirst);
        return {false, kChooseFolderFirst};
    }
    CodePage codePage(codePageName_);
    // The playlist type is read from the combo at this moment, while the other values come from
    // the stored settings.
    BuildRequest request{settings_, PlaylistTypeFromSelection(controls_.comboType.GetCurSel()), tracks_.Paths(),
                         codePage, afterTrack_};
    return RunPlaylistBuild(request, log_);
}

void PlaylistSession::OnResetPlaylist() {
    if (settings_.m_strGameFolder.empty()) {
        messages_.Exclamation(kChooseFolderFirst);
        return;
    }
    // Removes the whole music folder, so the copies and playlists of both types go together.
    DeleteTree(MusicFolderPath(settings_.m_strGameFolder));
    messages_.Plain(kPlaylistRestored);
}
