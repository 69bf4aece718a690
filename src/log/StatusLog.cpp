#include "log/StatusLog.h"

#include <filesystem>

#include "log/VisibleText.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"

StatusLog::StatusLog(const LogSwitches& switches, LineListControl& statusList, std::string logFileName)
    : switches_(switches), statusList_(statusList), logFileName_(std::move(logFileName)) {}

void StatusLog::LogLine(const std::string& text, bool debugOnly) {
    if (debugOnly && switches_.m_bDebug == 0) return;
    statusList_.AddLine(text);
    statusList_.SelectLine(statusList_.Count() - 1);
    if (switches_.m_bSaveLog == 0) return;
    AppendToFile(text);
}

void StatusLog::AppendToFile(const std::string& text) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(platform::ToFsPath(logFileName_), ec);
    std::string fullPath = ec ? logFileName_ : platform::FromFsPath(absolute);

    std::string reason;
    std::optional<platform::File> file = platform::File::Open(fullPath, platform::File::Mode::AppendCreate, &reason);
    if (!file) {
        // Shown straight in the list: going through LogLine would try the file again.
        if (!openFailureShown_) {
            openFailureShown_ = true;
            statusList_.AddLine("Cannot save the log to " + fullPath + " (" + reason + "); lines are only shown here.");
            statusList_.SelectLine(statusList_.Count() - 1);
        }
        return;
    }
    openFailureShown_ = false;
    // The list shows control characters harmlessly; a file may be read on a terminal.
    file->Write(VisibleText(text));
    file->Write(std::string(platform::kLineBreak));
    file->Close();
}
