#pragma once
// A static text control of the dialog as a hyperlink: link colour on the
// dialog's background, red and underlined while the pointer is over it, a
// hand cursor, a tool tip with the target, and the target opened through the
// shell on a click. The decisions are linkstatic's; this class applies them
// to the window. Its fonts follow the window's DPI: moved to a monitor of
// another scale, the control makes them again for it and fits itself anew.
#include <windows.h>

#include <string>

#include "linkstatic/LinkStaticLogic.h"
#include "platform/win/ScopedWin.h"
#include "session/Controls.h"

namespace harvola::win32 {

class CLinkStatic {
public:
    static constexpr UINT_PTR kHoverTimerId = 100;
    static constexpr int kToolId = 1;

    // Failures to open are reported through messages.
    explicit CLinkStatic(MessageBoxes& messages) : messages_(messages) {}
    ~CLinkStatic();
    CLinkStatic(const CLinkStatic&) = delete;
    CLinkStatic& operator=(const CLinkStatic&) = delete;

    // Takes over the dialog's static with this id and sets it up.
    void SubclassDlgItem(HWND dialog, int id);
    [[nodiscard]] HWND Handle() const { return window_; }

    void SetTarget(const std::wstring& target);
    void MarkVisited(bool visited);
    void SetUnderlineMode(int mode);
    [[nodiscard]] const linkstatic::LinkState& State() const { return state_; }

    // The shell's "open" on target, else the command registered for web
    // pages. Above 32 means success.
    [[nodiscard]] static int OpenTarget(const std::wstring& target, int showCommand);
    // The default value of root\subKey; ERROR_SUCCESS or the error of opening it.
    [[nodiscard]] static LONG ReadDefaultRegValue(HKEY root, const wchar_t* subKey, std::wstring& value);
    void ReportOpenError(int code);

    // The dialog hands these on: its WM_CTLCOLORSTATIC for this control and
    // the control's STN_CLICKED.
    [[nodiscard]] HBRUSH CtlColor(HDC dc) const;
    void OnLinkClicked();

private:
    [[nodiscard]] static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);
    [[nodiscard]] LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void PreSubclassWindow();
    void FitToText();
    void LoadHandCursor();
    void RelayToToolTip(UINT message, WPARAM wParam, LPARAM lParam);
    [[nodiscard]] bool OnSetCursor();
    void OnTimer();
    void Apply(const linkstatic::Reaction& reaction);
    void SetFont(HFONT font);
    void MakeFonts(UINT dpi);
    void OnDpiChanged();

    MessageBoxes& messages_;
    HWND window_ = nullptr;
    linkstatic::LinkState state_;
    bool fitToText_ = true;
    std::wstring target_;
    platform::win::ScopedFont fontUnderlined_;
    platform::win::ScopedFont fontPlain_;
    LOGFONTW baseFont_{};      // the control's font when it was taken over,
    UINT baseDpi_ = 0;         // at this DPI
    UINT fontDpi_ = 0;         // the DPI the two fonts are made for
    bool underlinedShown_ = false;
    platform::win::ScopedCursor handCursor_;
    HWND toolTip_ = nullptr;
};

}  // namespace harvola::win32
