#include "session/PlaylistSession.h"

#include "playlist/FileFailure.h"
#include "playlist/MaxSizeRule.h"
#include "session/DialogTemplate.h"
#include "tracks/TrackCollection.h"
#include "tracks/TrackRandomizer.h"

namespace harvola {

namespace {

constexpr const char* kWaitsForRunningAction = "Another action is running; this one follows when it ends.";

std::string ConvertBoxText() { return dialog_template::TextOf(IDC_CONVERT); }

}  // namespace

// Members are set up in the header's order, not this list's: log_ takes settings_ and
// logFileName_, and exchange_ takes settings_ and messages_, so those must stay declared ahead of
// them. The references are kept, so what they refer to must outlive the session.
PlaylistSession::PlaylistSession(DialogControls& controls, DialogWindow& window, MessageBoxes& messages,
                                 platform::Clock& clock, GameFolderStore& gameFolderStore, std::string logFileName)
    : controls_(controls),
      window_(window),
      messages_(messages),
      clock_(clock),
      gameFolderStore_(gameFolderStore),
      logFileName_(std::move(logFileName)),
      log_(settings_, controls.statusList, logFileName_),
      tracks_(controls.trackList),
      exchange_(settings_, controls, messages_) {}

bool PlaylistSession::OnInitDialog() {
    // The framework's part: the template's items, then the first transfer.
    for (const char* item : dialog_template::kPlaylistTypeItems) controls_.comboType.AddItem(item);
    exchange_.UpdateData(false);
    window_.SetBigIcon();
    controls_.comboType.SetCurSel(0);
    // This changes settings_ only; the second transfer below brings the folder into its edit.
    settings_.m_strGameFolder = gameFolderStore_.Read();
    controls_.linkMail.SetTarget(window_texts::kMailTarget);
    controls_.linkWeb.SetTarget(window_texts::kWebTarget);
    exchange_.UpdateData(false);
    // Its change notification runs OnOptionChanged, which takes the size in.
    controls_.maxSize.SetText(std::to_string(kDefaultMaxSizeMb));
    log_.LogLine("Ready...", false);
    return true;
}

void PlaylistSession::OnOptionChanged() {
    // A transfer changes the controls itself; reading them back halfway would mix old and new
    // values.
    if (exchange_.InTransfer()) return;
    // A failed validation was already shown to the user.
    Act([this] { exchange_.UpdateData(true); });
}

void PlaylistSession::OnChangeGameFolder() {
    // Also protects the remembered folder at start-up: the first transfer runs before the store is
    // read, so a notification let through then could overwrite it.
    if (exchange_.InTransfer()) return;
    Act([this] { RememberGameFolder(); });
}

// Choosing and taking the folder are one action. Calling OnGameFolderChosen from here would queue
// a second action behind this one. No folder chosen leaves everything as it was.
void PlaylistSession::OnBrowse() {
    Act([this] {
        if (std::optional<std::string> folder = window_.ChooseGameFolder()) TakeGameFolder(*folder);
    });
}

void PlaylistSession::OnDropFiles(const std::vector<std::string>& droppedPaths) {
    Act([this, droppedPaths] {
        // A path left out is said in the status list, and in the log file when saved.
        TrackCollection collection(tracks_, [this](const std::string& line) { log_.LogLine(line, false); });
        collection.TakingConvertible(settings_.m_bConvert != 0).OnDropFiles(droppedPaths);
        if (collection.PassedOver().count > 0) {
            log_.LogLine(PassedOverLine(collection.PassedOver(), std::string("Tick \"") + ConvertBoxText() +
                                                                     "\" and drop them again."),
                         false);
        }
    });
}

void PlaylistSession::OnRandomizeTracks() {
    Act([this] { RandomizeTracks(tracks_, log_, settings_, clock_); });
}

void PlaylistSession::OnRemoveTracks() {
    // The selection is read when the action runs: after a build, the one then.
    Act([this] { tracks_.Remove(controls_.trackList.SelectedLines()); });
}

void PlaylistSession::OnClearTrackList() {
    Act([this] { tracks_.Clear(); });
}

JobResult PlaylistSession::OnStart() {
    return ActJob([this] { return Start(); });
}

JobResult PlaylistSession::OnResetPlaylist() {
    return ActJob([this] { return Reset(); });
}

void PlaylistSession::OnOK() {
    Act([this] {
        if (exchange_.UpdateData(true)) Close(IDOK);
    });
}

void PlaylistSession::OnCancel() {
    Act([this] { Close(IDCANCEL); });
}

// Going through Act would make the request wait for the very build it is to stop. Start clears the
// flag, so a request made while no build runs does not carry over to the next one.
void PlaylistSession::OnCancelBuild() { cancelRequested_ = true; }

void PlaylistSession::Act(std::function<void()> action) {
    // The input the window held back while the action ran is its own loop's
    // again once the action, and what waited for it, are over.
    if (actions_.Run([this, action = std::move(action)] { Guarded(action); })) window_.ReleaseHeldInput();
}

// While another action runs, the job is queued and the caller gets Busy at once. The later result
// reaches no caller, but Start and Reset show their own failures, so the user still learns of
// them.
JobResult PlaylistSession::ActJob(std::function<JobResult()> job) {
    if (actions_.Running()) {
        Act([job = std::move(job)] { job(); });
        return JobResult::Failed(JobError::Kind::Busy, kWaitsForRunningAction);
    }
    JobResult result;
    // Capturing result by reference works only because nothing else runs here, so the lambda has
    // finished before this function returns.
    actions_.Run([&] {
        // A job that throws never assigns result, so the caught failure is put in its place.
        if (std::optional<JobError> failure = Guarded([&] { result = job(); })) result.error = failure;
    });
    window_.ReleaseHeldInput();
    return result;
}

// Shows the failure itself, so callers must not show it again. Returns nullopt when the action
// ended without a file error.
std::optional<JobError> PlaylistSession::Guarded(const std::function<void()>& action) {
    std::optional<JobError> failure = CatchFileFailure(action);
    if (failure) ShowFailure(JobResult{failure});
    return failure;
}

JobResult PlaylistSession::Start() {
    // The build uses what the window shows: the folder typed last, and a
    // size that passes the rule. A refused size was just shown to the user.
    if (!exchange_.UpdateData(true)) {
        return JobResult::Failed(JobError::Kind::InvalidOption, "The size limit was refused.");
    }
    const PlaylistType type = PlaylistTypeFromSelection(controls_.comboType.GetCurSel());
    cancelRequested_ = false;
    BuildProgress progress;
    progress.afterTrack = [this](size_t, size_t) { PauseAfterTrack(); };
    progress.whileConverting = [this](const ConversionProgress& now) { FollowConversions(now); };
    progress.cancelled = [this] { return cancelRequested_.load(); };
    // The progress view goes with the build, one that throws too.
    struct ProgressScope {
        PlaylistSession& session;
        ~ProgressScope() { session.HideProgressView(); }
    } progressScope{*this};
    BuildOptions options = ToBuildOptions(settings_, type, codePage_.name, logFileName_);
    options.codePageReason = codePage_.reason;
    options.howToTakeVbr = "Tick \"" + ConvertBoxText() + "\" to take VBR files.";
    const JobResult result = BuildPlaylist(options, tracks_.Paths(), controls_.statusList, progress);
    HideProgressView();
    if (cancelRequested_ && result.error && result.error->kind == JobError::Kind::Interrupted) {
        log_.LogLine(window_texts::kBuildCancelled, false);
    }
    ShowFailure(result);
    return result;
}

JobResult PlaylistSession::Reset() {
    // Only the folder is taken, without UpdateData, so a size that would be refused does not block
    // a reset.
    settings_.m_strGameFolder = controls_.gameFolder.GetText();  // the folder the window shows
    JobResult result = ResetPlaylist(settings_.m_strGameFolder, log_);
    if (result.Succeeded()) {
        messages_.Plain(kPlaylistRestored);
    } else {
        ShowFailure(result);
    }
    return result;
}

// A pause of zero or less skips the sleep, but the window still gets its turn after each track.
void PlaylistSession::PauseAfterTrack() {
    // The player watches the status list grow.
    if (pauseAfterTrackMs_ > 0) platform::SleepMilliseconds(pauseAfterTrackMs_);
    window_.AnswerDuringAction();
}

void PlaylistSession::FollowConversions(const ConversionProgress& progress) {
    window_.ShowProgress(progress);
    progressShown_ = true;
    window_.AnswerDuringAction();
}

void PlaylistSession::HideProgressView() {
    if (!progressShown_) return;
    window_.HideProgress();
    progressShown_ = false;
}

void PlaylistSession::TakeGameFolder(const std::string& folder) {
    settings_.m_strGameFolder = folder;
    // Notifications from this transfer are ignored by OnChangeGameFolder, hence the explicit
    // RememberGameFolder below. That call reads the edit, so it must follow the transfer.
    exchange_.UpdateData(false);
    RememberGameFolder();
}

void PlaylistSession::RememberGameFolder() { gameFolderStore_.Write(controls_.gameFolder.GetText()); }

void PlaylistSession::Close(int result) {
    // Dropped first, so that no waiting action runs against a closed dialog.
    actions_.DropWaiting();
    window_.CloseDialog(result);
}

void PlaylistSession::ShowFailure(const JobResult& result) {
    if (!result.error || result.error->inStatusLines) return;
    if (result.error->kind == JobError::Kind::FileFailure || result.error->kind == JobError::Kind::SystemRefused) {
        messages_.Error(result.error->message);
    } else {
        messages_.Exclamation(result.error->message);
    }
}

}  // namespace harvola
