#include "log/StatusLog.h"

#include <cstdio>
#include <optional>

#include "log/VisibleText.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"

namespace harvola {

StatusLog::StatusLog(const LogSwitches& switches, LineListControl& statusList, std::string logFileName)
    : switches_(switches), statusList_(statusList), logFileName_(std::move(logFileName)) {}

void StatusLog::LogLine(const std::string& text, bool debugOnly) {
    if (debugOnly && switches_.m_bDebug == 0) return;
    statusList_.AddLine(text);
    statusList_.SelectLine(statusList_.Count() - 1);
    if (switches_.m_bSaveLog == 0 || savingFailed_) return;
    AppendToFile(text);
}

void StatusLog::AppendToFile(const std::string& text) {
    const std::string fullPath = platform::AbsolutePath(logFileName_);

    // Opened for each line, so a log moved or removed while the program runs
    // is made again. The open refuses anything but a regular file, a link
    // included, and never waits on a FIFO.
    platform::Result<platform::File> file = platform::File::Open(fullPath, platform::File::Mode::AppendCreate);
    if (!file) {
        StopSaving(fullPath, file.error().text);
        return;
    }
    try {
        // The list shows control characters harmlessly; a file may be read on a terminal.
        file->Write(VisibleText(text) + std::string(platform::kLineBreak));
        file->Close();
    } catch (const platform::FileError& error) {
        StopSaving(fullPath, error.Reason().empty() ? error.what() : error.Reason());
    }
}

void StatusLog::StopSaving(const std::string& fullPath, const std::string& reason) {
    savingFailed_ = true;
    const std::string warning = "Cannot save the log to " + fullPath + " (" + reason + "); lines are only shown here.";
    // Shown straight in the list: going through LogLine would try the file again.
    statusList_.AddLine(warning);
    statusList_.SelectLine(statusList_.Count() - 1);
    // Also where a terminal, or whoever started the program, sees it even
    // when the list goes elsewhere; output written so far comes first.
    std::fflush(stdout);
    std::fprintf(stderr, "harvola: %s\n", VisibleText(warning).c_str());
    std::fflush(stderr);
}

}  // namespace harvola
