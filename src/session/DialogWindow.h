#pragma once
// What the session asks of the window itself, beyond its bound controls:
// the few things each platform does its own way.
#include <optional>
#include <string>

#include "session/ControlIds.h"

namespace harvola {

class DialogWindow {
public:
    virtual ~DialogWindow() = default;

    // Start-up: the application's icon becomes the window's big icon.
    virtual void SetBigIcon() = 0;
    // "Browse": the folder browser, titled window_texts::kBrowseTitle. The
    // chosen folder, or nullopt when the user cancelled.
    virtual std::optional<std::string> ChooseGameFolder() = 0;
    // After each track of a build: draw what changed, now. The user's input
    // stays queued for after the build.
    virtual void RepaintNow() = 0;
    // Before a message box shows while an action runs: input that queued up
    // meanwhile goes to the dialog's controls now, so that the box's own
    // loop neither takes it for the box nor drops it. The handlers it
    // reaches wait for the running action (ActionQueue).
    virtual void DeliverQueuedInput() = 0;
    // Ends the modal dialog with IDOK or IDCANCEL.
    virtual void CloseDialog(int result) = 0;
};

}  // namespace harvola
