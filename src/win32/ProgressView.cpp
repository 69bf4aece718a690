/*
 * The dialog is created by the first progress report, refreshed by later ones and dropped by Hide,
 * with window_ alone telling whether one exists. Cancel travels the other way: the dialog
 * procedure finds this object through a pointer stored in the window and calls onCancel_. That
 * pointer ties the object to one address while the window lives.
 */
#include "win32/ProgressView.h"

#include <commctrl.h>

#include "platform/win/WideText.h"
#include "session/ProgressText.h"
#include "session/WindowTexts.h"
#include "win32/ResourceIds.h"

namespace harvola::win32 {

using platform::win::Widen;

ProgressView::ProgressView(HINSTANCE instance, std::function<void()> onCancel)
    : instance_(instance), onCancel_(std::move(onCancel)) {}

void ProgressView::Show(HWND owner, const ConversionProgress& progress) {
    const bool first = !window_;
    if (first && !Create(owner)) return;  // the build goes on without the view
    HWND window = window_.get();
    // The range goes before the position, since the bar clamps a position to the range it has.
    SendDlgItemMessageW(window, IDC_PROGRESS_BAR, PBM_SETRANGE32, 0, static_cast<LPARAM>(progress.toConvert));
    SendDlgItemMessageW(window, IDC_PROGRESS_BAR, PBM_SETPOS, static_cast<WPARAM>(progress.done), 0);
    // Set again only when it changed: it is asked about every 50 ms.
    std::wstring text = Widen(ProgressText(progress));
    if (text != shownText_) {
        SetWindowTextW(window, Widen(ProgressTitle(progress)).c_str());
        SetDlgItemTextW(window, IDC_PROGRESS_TEXT, text.c_str());
        shownText_ = std::move(text);
    }
    if (first) ShowWindow(window, SW_SHOW);
}

void ProgressView::Hide() {
    // The next Show builds a new dialog, so the text is forgotten too, or an equal one would count
    // as already shown and not be written.
    window_ = platform::win::ScopedWindow();
    shownText_.clear();
}

bool ProgressView::Create(HWND owner) {
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof(classes);
    classes.dwICC = ICC_PROGRESS_CLASS;
    // The bar's window class must be registered before the template is loaded, or creation fails.
    InitCommonControlsEx(&classes);
    window_ = platform::win::ScopedWindow(CreateDialogParamW(
        instance_, MAKEINTRESOURCEW(IDD_HARVOLA_PROGRESS), owner, DialogProc, reinterpret_cast<LPARAM>(this)));
    if (!window_) return false;
    SetDlgItemTextW(window_.get(), IDCANCEL, Widen(window_texts::kCancel).c_str());
    CenterOver(owner);
    return true;
}

void ProgressView::CenterOver(HWND owner) const {
    RECT over{};
    RECT frame{};
    GetWindowRect(owner, &over);
    GetWindowRect(window_.get(), &frame);
    // An owner from 100 to 900 and a view 300 wide give 100 + (800 - 300) / 2 = 350.
    const LONG x = over.left + ((over.right - over.left) - (frame.right - frame.left)) / 2;
    const LONG y = over.top + ((over.bottom - over.top) - (frame.bottom - frame.top)) / 2;
    SetWindowPos(window_.get(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK ProgressView::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return TRUE;
    }
    // Null for messages sent before WM_INITDIALOG, such as WM_SETFONT.
    auto* view = reinterpret_cast<ProgressView*>(GetWindowLongPtrW(window, DWLP_USER));
    if (view && message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        view->onCancel_();
        return TRUE;
    }
    return FALSE;
}

}  // namespace harvola::win32
