/*
 * Flattens nested calls to Run into one loop in the outermost call, so queued actions never nest.
 */
#include "session/ActionQueue.h"

#include <utility>

namespace harvola {

bool ActionQueue::Run(Action action) {
    waiting_.push_back(std::move(action));
    if (running_) return false;
    struct RunningScope {
        bool& running;
        explicit RunningScope(bool& r) : running(r) { running = true; }
        ~RunningScope() { running = false; }
    } scope(running_);
    while (!waiting_.empty()) {
        // Taken off the queue before it runs, because the action may itself append to waiting_ or
        // clear it.
        Action next = std::move(waiting_.front());
        waiting_.pop_front();
        next();
    }
    return true;
}

}  // namespace harvola
