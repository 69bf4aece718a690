#pragma once
// What the session asks of the window itself, beyond its bound controls:
// the few things each platform does its own way.
#include <optional>
#include <string>

#include "playlist/BuildProgress.h"
#include "session/ControlIds.h"

namespace harvola {

class DialogWindow {
public:
    virtual ~DialogWindow() = default;

    // Start-up: the application's icon becomes the window's big icon.
    virtual void SetBigIcon() = 0;
    // "Browse": the folder browser, titled window_texts::kBrowseTitle. The
    // chosen folder, or nullopt when the user cancelled.
    [[nodiscard]] virtual std::optional<std::string> ChooseGameFolder() = 0;

    // Called often while an action (a build) runs: draws what changed, and
    // lets the progress view's Cancel act. Every other input given to the
    // dialog meanwhile (clicks, keys, drops, Exit, the close box) is held
    // back, in the order it came; nothing of it reaches a handler now.
    virtual void AnswerDuringAction() = 0;
    // The action is over: the input held back goes to the dialog's own
    // loop, in order, to be handled as if it came now.
    virtual void ReleaseHeldInput() = 0;

    // A build's conversions and measurements: the progress view (a bar of done out of
    // toConvert, the track's name, and Cancel, which calls
    // PlaylistSession::OnCancelBuild) shows at the first call and follows
    // each further one; HideProgress takes it away. A build that converts
    // nothing and waits for no measurement never shows it.
    virtual void ShowProgress(const ConversionProgress& progress) = 0;
    virtual void HideProgress() = 0;

    // Ends the modal dialog with IDOK or IDCANCEL.
    virtual void CloseDialog(int result) = 0;
};

}  // namespace harvola
