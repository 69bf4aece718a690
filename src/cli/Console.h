#pragma once
// harvola-build's console: status lines on standard output as the window
// lists them, control characters shown as "\xHH", and a progress line on a
// terminal.
#include <cstddef>
#include <string>

#include "log/LineListControl.h"

namespace harvola::cli {

class StdoutStatusList : public LineListControl {
public:
    void AddLine(const std::string& line) override;
    void Reset() override { count_ = 0; }
    [[nodiscard]] int Count() const override { return count_; }
    void SelectLine(int) override {}

private:
    int count_ = 0;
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

}  // namespace harvola::cli
