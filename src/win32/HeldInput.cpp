#include "win32/HeldInput.h"

#include <shellapi.h>

namespace harvola::win32 {

namespace {

// Enough for any burst of input; a window that never stops asking to be
// painted cannot keep the action from going on.
constexpr int kMostMessagesAtOnce = 1000;

bool IsUserInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) || message == WM_DROPFILES ||
           message == WM_SYSCOMMAND || message == WM_CLOSE;
}

// A move only says where the pointer is now; later input carries its own.
bool IsMove(UINT message) { return message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE; }

void Dispatch(MSG& message, HWND other) {
    if (other && IsDialogMessageW(other, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace

HeldInput::~HeldInput() {
    // Drops never handed on still own their file lists.
    for (const MSG& message : held_) {
        if (message.message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(message.wParam));
    }
}

void HeldInput::Answer(HWND other) {
    // A button whose click started the action may still hold the mouse;
    // the progress view's Cancel must get its clicks.
    if (HWND captured = GetCapture(); captured && GetAncestor(captured, GA_ROOT) == dialog_) ReleaseCapture();
    MSG message;
    for (int count = 0; count < kMostMessagesAtOnce && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++count) {
        if (message.message == WM_QUIT) {
            // For the dialog's own loop, which ends on it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (Holds(message)) {
            Hold(message);
        } else {
            Dispatch(message, other);
        }
    }
}

bool HeldInput::Holds(const MSG& message) const {
    return message.hwnd && IsUserInput(message.message) && GetAncestor(message.hwnd, GA_ROOT) == dialog_;
}

void HeldInput::Hold(const MSG& message) {
    if (IsMove(message.message)) return;
    // Released later, a press on the close box would wait for a release
    // that already came; the pair is held as the command it makes.
    if (message.message == WM_NCLBUTTONDOWN && message.wParam == HTCLOSE) {
        closeBoxPressed_ = true;
        return;
    }
    if (message.message == WM_NCLBUTTONUP && closeBoxPressed_) {
        closeBoxPressed_ = false;
        if (message.wParam == HTCLOSE) held_.push_back(MSG{dialog_, WM_SYSCOMMAND, SC_CLOSE, message.lParam, 0, {}});
        return;
    }
    held_.push_back(message);
}

void HeldInput::Release() {
    std::vector<MSG> held;
    held.swap(held_);
    closeBoxPressed_ = false;
    for (const MSG& message : held) {
        // A window gone meanwhile has no use for its input; a drop's file
        // list is given back all the same.
        if (!PostMessageW(message.hwnd, message.message, message.wParam, message.lParam) &&
            message.message == WM_DROPFILES) {
            DragFinish(reinterpret_cast<HDROP>(message.wParam));
        }
    }
}

}  // namespace harvola::win32
