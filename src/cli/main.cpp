// harvola-build: the window's build and reset, from the command line.
#include <QCoreApplication>
#include <cstdio>
#include <stdexcept>

#include "app/core/GameFolderSetting.h"
#include "cli/BuildCommand.h"
#include "cli/ConsoleControls.h"
#include "job/PlaylistSession.h"
#include "job/ValueHolders.h"
#include "platform/Clock.h"
#include "platform/FileError.h"

namespace {

int Fail(const std::string& reason) {
    std::fflush(stdout);
    std::fprintf(stderr, "harvola-build: %s\n", reason.c_str());
    return 1;
}

int Run(const BuildCommand& command) {
    HeldControls held;
    StdoutStatusList statusList;
    DialogControls controls{held.comboType, held.gameFolder, held.trackList, held.allowVbr, held.useFileNames,
                            held.maxSize,   held.saveLog,    held.debug,     statusList};
    ConsoleMessages messages;
    platform::SystemClock clock;
    PlaylistSession session(controls, messages, clock);

    held.comboType.selection = command.typeSelection;
    held.gameFolder.text = command.gameFolder;
    held.maxSize.text = command.maxSizeMb;
    held.allowVbr.checked = command.allowVbr;
    held.useFileNames.checked = command.useFileNames;
    held.saveLog.checked = command.saveLog;
    held.debug.checked = command.debug;
    if (!session.UpdateData(true)) return 2;

    try {
        if (command.reset) {
            session.OnResetPlaylist();
            return session.Settings().m_strGameFolder.empty() ? 1 : 0;
        }
        if (!command.codePage.empty()) session.SetCodePage(command.codePage);
        session.OnDropFiles(command.paths);
        if (command.shuffle) session.OnRandomizeTracks();
        ProgressDisplay progress;
        session.SetAfterTrack([&progress](size_t index, size_t total) { progress.Show(index + 1, total); });
        BuildResult result = session.OnStart();
        progress.Finish();
        std::fflush(stdout);
        if (!result.finished) return Fail(result.failure);
    } catch (const platform::FileError& error) {
        return Fail(error.what());
    } catch (const std::invalid_argument& error) {  // unknown code page
        std::fprintf(stderr, "harvola-build: %s\n", error.what());
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(harvola::kCompanyKey);
    QCoreApplication::setApplicationName("harvola-build");

    ParsedCommand parsed = ParseBuildCommand(QCoreApplication::arguments(), harvola::GameFolderSetting().Read());
    if (!parsed.command) {
        std::fputs(parsed.output.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    return Run(*parsed.command);
}
