#pragma once
// The session's message boxes. One that shows while an action runs first
// has the window deliver the input queued meanwhile (DialogWindow), so the
// box's own loop neither answers the box with it nor drops it.
#include <string>

#include "session/ActionQueue.h"
#include "session/Controls.h"
#include "session/DialogWindow.h"

namespace harvola {

class InputFirstBoxes : public MessageBoxes {
public:
    InputFirstBoxes(MessageBoxes& boxes, DialogWindow& window, const ActionQueue& actions)
        : boxes_(boxes), window_(window), actions_(actions) {}

    void Exclamation(const std::string& text) override {
        DeliverQueuedInput();
        boxes_.Exclamation(text);
    }
    void Plain(const std::string& text) override {
        DeliverQueuedInput();
        boxes_.Plain(text);
    }
    void Error(const std::string& text) override {
        DeliverQueuedInput();
        boxes_.Error(text);
    }

private:
    void DeliverQueuedInput() {
        if (actions_.Running()) window_.DeliverQueuedInput();
    }

    MessageBoxes& boxes_;
    DialogWindow& window_;
    const ActionQueue& actions_;
};

}  // namespace harvola
