#include "cli/Console.h"

#include <cstdio>

#include "log/VisibleText.h"
#include "platform/Terminal.h"

namespace harvola::cli {

void StdoutStatusList::AddLine(const std::string& line) {
    ++count_;
    // Once a write failed (no one reads the pipe any more: `| head`), the
    // build goes on without its lines; hvq.log still gets them.
    if (std::ferror(stdout)) return;
    const std::string visible = VisibleText(line);
    std::fwrite(visible.data(), 1, visible.size(), stdout);
    std::fputc('\n', stdout);
}

ProgressDisplay::ProgressDisplay() : enabled_(platform::IsTerminal(stderr)) {}

void ProgressDisplay::Show(size_t done, size_t total) {
    if (!enabled_) return;
    // Status lines still in the buffer must come out first, or they would appear after newer
    // progress text on a shared terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "\r%zu of %zu tracks", done, total);
    std::fflush(stderr);
    shown_ = true;
}

void ProgressDisplay::Finish() {
    // Ends the redrawn line, so that later output starts on a fresh one.
    if (shown_) std::fputc('\n', stderr);
    shown_ = false;
}

}  // namespace harvola::cli
