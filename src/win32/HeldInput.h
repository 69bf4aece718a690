#pragma once
// The dialog's input while an action runs on its thread: the queue is
// answered (paint, timers, other processes' questions, the progress view and
// its Cancel), but the user's input to the dialog and its controls (keys,
// clicks, drops, the close command) is taken out of the queue and kept, in
// the order it came. Once the action is over it is posted back to the same
// windows; posted messages come before newer input, so the dialog's own loop
// handles all of it in order, as if it came then.
#include <windows.h>

#include <vector>

namespace harvola::win32 {

class HeldInput {
public:
    explicit HeldInput(HWND dialog) : dialog_(dialog) {}
    ~HeldInput();
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    // Empties the queue once: the dialog's input is held, the rest
    // dispatched; keys for the modeless window `other` (may be null) go
    // through its dialog navigation.
    void Answer(HWND other);
    // Posts what was held back to its windows, oldest first.
    void Release();

private:
    [[nodiscard]] bool Holds(const MSG& message) const;
    void Hold(const MSG& message);

    HWND dialog_;
    std::vector<MSG> held_;
    // A press on the close box, held until its release makes it a close.
    bool closeBoxPressed_ = false;
};

}  // namespace harvola::win32
