#include "session/PlaylistSession.h"

#include "tracks/TrackCollection.h"
#include "tracks/TrackRandomizer.h"

namespace harvola {

PlaylistSession::PlaylistSession(DialogControls& controls, MessageBoxes& messages, platform::Clock& clock,
                                 GameFolderStore& gameFolderStore, std::string logFileName)
    : controls_(controls),
      messages_(messages),
      clock_(clock),
      gameFolderStore_(gameFolderStore),
      logFileName_(std::move(logFileName)),
      log_(settings_, controls.statusList, logFileName_),
      tracks_(controls.trackList),
      exchange_(settings_, controls, messages) {}

void PlaylistSession::OnOptionChanged() {
    if (exchange_.InTransfer()) return;
    exchange_.UpdateData(true);  // a failed validation was already shown to the user
}

void PlaylistSession::OnChangeGameFolder() {
    if (exchange_.InTransfer()) return;
    gameFolderStore_.Write(controls_.gameFolder.GetText());
}

void PlaylistSession::OnDropFiles(const std::vector<std::string>& droppedPaths) {
    // A path left out is said in the status list, and in the log file when saved.
    TrackCollection(tracks_, [this](const std::string& line) { log_.LogLine(line, false); })
        .TakingConvertible(settings_.m_bConvert != 0)
        .OnDropFiles(droppedPaths);
}

void PlaylistSession::OnRandomizeTracks() { RandomizeTracks(tracks_, log_, settings_, clock_); }

JobResult PlaylistSession::OnStart() {
    // The build uses what the window shows: the folder typed last, and a
    // size that passes the rule. A refused size was just shown to the user.
    if (!exchange_.UpdateData(true)) {
        return JobResult::Failed(JobError::Kind::InvalidOption, "The size limit was refused.");
    }
    const PlaylistType type = PlaylistTypeFromSelection(controls_.comboType.GetCurSel());
    JobResult result = BuildPlaylist(ToBuildOptions(settings_, type, codePageName_, logFileName_), tracks_.Paths(),
                                     controls_.statusList, afterTrack_);
    ShowFailure(result);
    return result;
}

JobResult PlaylistSession::OnResetPlaylist() {
    settings_.m_strGameFolder = controls_.gameFolder.GetText();  // the folder the window shows
    JobResult result = ResetPlaylist(settings_.m_strGameFolder, log_);
    if (result.Succeeded()) {
        messages_.Plain(kPlaylistRestored);
    } else {
        ShowFailure(result);
    }
    return result;
}

void PlaylistSession::ShowFailure(const JobResult& result) {
    if (!result.error || result.error->inStatusLines) return;
    if (result.error->kind == JobError::Kind::FileFailure) {
        messages_.Error(result.error->message);
    } else {
        messages_.Exclamation(result.error->message);
    }
}

}  // namespace harvola
