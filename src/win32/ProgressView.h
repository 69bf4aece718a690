#pragma once
// The progress view while a build converts or measures: a small modeless dialog (template
// IDD_HARVOLA_PROGRESS) owned by the main dialog and centred over it, with a
// bar of the conversions done out of those to do, the track the build is at,
// and Cancel, the one control that acts during a build.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/win/ScopedWin.h"
#include "playlist/BuildProgress.h"

namespace harvola::win32 {

class ProgressView {
public:
    // onCancel runs on Cancel, on Escape and on the view's close command.
    ProgressView(HINSTANCE instance, std::function<void()> onCancel);

    // Shows the view over owner at the first call, follows progress at each.
    void Show(HWND owner, const ConversionProgress& progress);
    void Hide();
    // The view's window while it shows, else null.
    [[nodiscard]] HWND Handle() const { return window_.get(); }

private:
    [[nodiscard]] static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    [[nodiscard]] bool Create(HWND owner);
    void CenterOver(HWND owner) const;

    HINSTANCE instance_;
    std::function<void()> onCancel_;
    platform::win::ScopedWindow window_;
    std::wstring shownText_;
};

}  // namespace harvola::win32
