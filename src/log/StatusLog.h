#pragma once
// The one reporting channel: every line goes to the status list and, while
// saving is on, to the end of "hvq.log" in the current folder.
#include <string>

#include "log/LineListControl.h"
#include "log/LogSwitches.h"

class StatusLog {
public:
    StatusLog(const LogSwitches& switches, LineListControl& statusList, std::string logFileName = "hvq.log");

    // Shows text (unless it is debug-only and debug mode is off) and appends it
    // to the log file when saving is on. A failed write or close throws
    // platform::FileError after the line is already shown.
    void LogLine(const std::string& text, bool debugOnly);

    const std::string& LogFileName() const { return logFileName_; }

private:
    void AppendToFile(const std::string& text);

    const LogSwitches& switches_;
    LineListControl& statusList_;
    std::string logFileName_;
    bool openFailureShown_ = false;  // the user hears of an unopenable log once, not per line
};
