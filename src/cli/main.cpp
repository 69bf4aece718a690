// harvola-build: the window's build and reset, from the command line.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "playlist/FileFailure.h"
#include "playlist/PlaylistJob.h"
#include "cli/BuildCommand.h"
#include "cli/Console.h"
#include "cli/StartUp.h"
#include "cli/UserSettings.h"
#include "log/StatusLog.h"
#include "log/VisibleText.h"
#include "platform/Clock.h"
#include "platform/Interruption.h"
#include "tracks/PathTrouble.h"
#include "tracks/TrackCollection.h"
#include "tracks/TrackRandomizer.h"

namespace harvola::cli {

namespace {

// Options the engine refused are usage errors, like bad options.
int Fail(const JobError& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "harvola-build: %s\n", VisibleText(error.message).c_str());
    if (error.kind == JobError::Kind::InvalidOption) return 2;
    return error.kind == JobError::Kind::Interrupted ? 130 : 1;
}

// A stop that came before the job touched the music folder leaves it untouched.
std::optional<int> StoppedBeforeTheStart(StatusLog& log) {
    if (!platform::StopRequested()) return std::nullopt;
    const char* message = "Stopped before the start: the music folder is left as it was.";
    log.LogLine(message, false);
    return Fail({JobError::Kind::Interrupted, message, {}});
}

int Reset(const BuildCommand& command, StdoutStatusList& statusList) {
    StatusLog log(command.options.log, statusList, command.options.logFileName);
    if (std::optional<int> stopped = StoppedBeforeTheStart(log)) return *stopped;
    JobResult result = ResetPlaylist(command.options.gameFolder, log);
    if (!result.Succeeded()) return Fail(*result.error);
    std::printf("%s\n", kPlaylistRestored);
    return 0;
}

// A PATH that names nothing at all is a mistyped argument; each one is said.
bool AnyPathMissing(const std::vector<std::string>& paths) {
    bool missing = false;
    for (const std::string& path : paths) {
        const std::optional<PathTrouble> trouble = FindPathTrouble(path);
        if (!trouble || trouble->kind != PathTroubleKind::NothingThere) continue;
        std::fflush(stdout);
        std::fprintf(stderr, "harvola-build: %s: no such file or folder\n", VisibleText(path).c_str());
        missing = true;
    }
    return missing;
}

// Refusals of the PATHs come before the music folder is touched: a build of
// no tracks would leave the game an empty playlist.
int Build(const BuildCommand& command, StdoutStatusList& statusList) {
    if (AnyPathMissing(command.paths)) return 2;
    DiscardedLines shownNowhere;
    TrackList tracks(shownNowhere);
    TrackCollection collection(tracks, [&statusList](const std::string& line) { statusList.AddLine(line); });
    collection.TakingConvertible(command.options.convert).OnDropFiles(command.paths);
    if (collection.PassedOver().count > 0) {
        statusList.AddLine(PassedOverLine(collection.PassedOver(), "Give --convert to take them."));
    }
    if (tracks.Count() == 0) {
        return Fail({JobError::Kind::InvalidOption,
                     std::string(command.options.convert ? "No audio file" : "No MP3 or Ogg file") +
                         " was found in the PATHs given, so the music folder was left as it is. To empty it, use "
                         "--reset.",
                     {}});
    }
    StatusLog log(command.options.log, statusList, command.options.logFileName);
    if (command.shuffle) {
        platform::SystemClock clock;
        RandomizeTracks(tracks, log, command.options.log, clock);
    }
    if (std::optional<int> stopped = StoppedBeforeTheStart(log)) return *stopped;
    ProgressDisplay display;
    BuildProgress progress;
    progress.afterTrack = [&display](size_t index, size_t total) { display.Show(index + 1, total); };
    BuildOptions options = command.options;
    options.howToTakeVbr = "Give --convert or --allow-vbr to take VBR files.";
    JobResult result = BuildPlaylist(options, tracks.Paths(), statusList, progress);
    display.Finish();
    std::fflush(stdout);
    return result.Succeeded() ? 0 : Fail(*result.error);
}

}  // namespace

int ProgramMain(int argc, char* argv[]) {
    // A stop asked for with Ctrl+C or kill, however early, ends the build at
    // its next safe point, with its temporary files removed and the old
    // playlist intact; a closed output (`| head`) never ends it.
    TakeSignals();
    UseUtf8Console();
    ParsedCommand parsed = ParseBuildCommand(Utf8Arguments(argc, argv), ReadRememberedGameFolder);
    if (!parsed.command) {
        std::fputs(parsed.output.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    StdoutStatusList statusList;
    int exitCode = 0;
    const std::optional<JobError> failure = CatchFileFailure([&] {
        exitCode = parsed.command->reset ? Reset(*parsed.command, statusList) : Build(*parsed.command, statusList);
    });
    return failure ? Fail(*failure) : exitCode;
}

}  // namespace harvola::cli
