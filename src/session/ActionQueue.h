#pragma once
// One user action at a time, as the dialog's message loop runs one handler
// at a time. While an action runs (above all a build), the window holds the
// user's input back (DialogWindow::AnswerDuringAction); whatever reaches a
// handler all the same (through a message box's own loop, say) joins this
// queue and runs after the running action, in the order it came.
//
// A control that is to act during a build (a Cancel button) calls the
// session directly instead of going through the queue.
#include <deque>
#include <functional>

namespace harvola {

class ActionQueue {
public:
    using Action = std::function<void()>;

    // Runs action now, then every action that came in meanwhile, in order.
    // While one runs, action only joins the queue; then false.
    bool Run(Action action);
    [[nodiscard]] bool Running() const { return running_; }
    // The dialog has ended: what still waits is dropped, as the queued
    // messages of a closed window are.
    void DropWaiting() { waiting_.clear(); }

private:
    bool running_ = false;
    std::deque<Action> waiting_;
};

}  // namespace harvola
