#pragma once
// harvola-build's stand-ins for the window: status lines on standard output
// exactly as the window lists them, message boxes on standard error, and a
// progress line on a terminal.
#include <cstddef>
#include <string>

#include "job/Controls.h"

class StdoutStatusList : public LineListControl {
public:
    void AddLine(const std::string& line) override;
    void Reset() override { count_ = 0; }
    int Count() const override { return count_; }
    void SelectLine(int) override {}

private:
    int count_ = 0;
};

class ConsoleMessages : public MessageBoxes {
public:
    void Exclamation(const std::string& text) override;
    void Plain(const std::string& text) override;
    void Error(const std::string& text) override;
    const std::string& LastMessage() const { return last_; }

private:
    std::string last_;
};

// "tracks done of total" on standard error, redrawn in place; silent unless
// standard error is a terminal.
class ProgressDisplay {
public:
    ProgressDisplay();
    void Show(size_t done, size_t total);
    void Finish();

private:
    bool enabled_;
    bool shown_ = false;
};
