#pragma once
// The one reporting channel: every line goes to the status list and, while
// saving is on, to the end of "hvq.log" in the current folder.
#include <string>

#include "log/LineListControl.h"
#include "log/LogSwitches.h"

namespace harvola {

class StatusLog {
public:
    StatusLog(const LogSwitches& switches, LineListControl& statusList, std::string logFileName = "hvq.log");

    // Shows text (unless it is debug-only and debug mode is off) and appends it
    // to the log file when saving is on. Never fails for the file: a log that
    // cannot be opened or written (a link, a folder, a FIFO, a read-only or
    // full disk) is reported once, as a line of the list and on standard
    // error, and from then on this log only shows its lines.
    void LogLine(const std::string& text, bool debugOnly);

    [[nodiscard]] const std::string& LogFileName() const { return logFileName_; }

private:
    void AppendToFile(const std::string& text);
    void StopSaving(const std::string& fullPath, const std::string& reason);

    const LogSwitches& switches_;
    LineListControl& statusList_;
    std::string logFileName_;
    bool savingFailed_ = false;  // the user heard of it once; no line is tried again
};

}  // namespace harvola
