/*
 * Turns a static control of a dialog into a clickable link. SubclassDlgItem attaches to the
 * control, prepares its fonts, size, cursor and tooltip, and routes its messages through
 * SubclassProc to OnMessage. The hover, underline and visited state lives in state_; linkstatic
 * functions update it and return a Reaction, which Apply carries out as font changes, repaints and
 * timers. Windows sends a static's colour requests and clicks to its parent, so CtlColor and
 * OnLinkClicked are reached from there and not from OnMessage. window_ is null before attaching
 * and after the control is destroyed.
 */
#include "win32/LinkStatic.h"

#include <commctrl.h>
#include <shellapi.h>

#include <utility>

#include "platform/win/WideText.h"

namespace harvola::win32 {

using platform::win::Narrow;
using platform::win::ScopedCursor;
using platform::win::ScopedFont;
using platform::win::ScopedGetDC;
using platform::win::ScopedHandle;
using platform::win::ScopedKey;
using platform::win::ScopedSelectObject;
using platform::win::Widen;

namespace {

COLORREF ToColorRef(linkstatic::Rgb rgb) {
    return RGB(static_cast<BYTE>(rgb.red), static_cast<BYTE>(rgb.green), static_cast<BYTE>(rgb.blue));
}

std::wstring TextOf(HWND window) {
    // The reported length leaves out the terminator, which GetWindowTextW also writes: a caption
    // of 4 characters gets a buffer of 5, and the resize then cuts it to the 4 copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The size of text drawn in font on the window; zero where it cannot be measured.
SIZE TextExtent(HWND window, HFONT font, const std::wstring& text) {
    SIZE extent{};
    const ScopedGetDC dc(window);
    const ScopedSelectObject selected(dc.get(), font);
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &extent);
    return extent;
}

// The DPI the window is shown at: GetDpiForWindow where the system has it
// (Windows 10 1607 on), else the screen's, as the fonts were made for then.
UINT WindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    // Looked up once and kept. The detour through void (*)() keeps compilers from warning about a
    // cast between unlike function types.
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow) {
        if (const UINT dpi = getDpiForWindow(window)) return dpi;
    }
    const ScopedGetDC dc(window);
    return static_cast<UINT>(GetDeviceCaps(dc.get(), LOGPIXELSY));
}

// Runs a command line as WinExec would, with its codes: above 31 on
// success, else the system's reason (0, 2, 3, 11, ...).
int RunCommandLine(const std::wstring& commandLine, int showCommand) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // Without this flag wShowWindow would be ignored.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command line, so it gets a copy of its own.
    std::wstring writable = commandLine;
    if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        const DWORD error = GetLastError();
        return error <= 32 ? static_cast<int>(error) : 0;
    }
    // The program runs on its own; its handles are not needed.
    const ScopedHandle processHandle(process.hProcess);
    const ScopedHandle threadHandle(process.hThread);
    return linkstatic::kOpenSucceeded;
}

}  // namespace

CLinkStatic::~CLinkStatic() {
    // The window may outlive this object, and later messages would then reach a dangling pointer.
    // If the window went first, window_ is already null and there is nothing to undo.
    if (window_) RemoveWindowSubclass(window_, SubclassProc, 0);
}

void CLinkStatic::SubclassDlgItem(HWND dialog, int id) {
    window_ = GetDlgItem(dialog, id);
    if (!window_) return;
    // Runs before the subclass is installed, so the text and font messages it sends go to the
    // control without passing through OnMessage. The subclass then holds a pointer to this object,
    // which must stay at its address while attached.
    PreSubclassWindow();
    SetWindowSubclass(window_, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void CLinkStatic::PreSubclassWindow() {
    // Clicks arrive as STN_CLICKED only with SS_NOTIFY.
    SetWindowLongPtrW(window_, GWL_STYLE, GetWindowLongPtrW(window_, GWL_STYLE) | SS_NOTIFY);
    const std::wstring caption = TextOf(window_);
    // A target set beforehand wins over the caption. With no target, the caption becomes the
    // target; with no caption, the target is shown; with both, each keeps its own text.
    if (target_.empty()) target_ = caption;
    if (caption.empty()) SetWindowTextW(window_, target_.c_str());

    auto font = reinterpret_cast<HFONT>(SendMessageW(window_, WM_GETFONT, 0, 0));
    // A null answer means the control draws in the system font, which has no handle to report.
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (!font) font = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
    GetObjectW(font, sizeof(baseFont_), &baseFont_);
    // baseFont_ and baseDpi_ belong together: MakeFonts scales later sizes from this pair.
    baseDpi_ = WindowDpi(window_);
    MakeFonts(baseDpi_);

    // Needs the fonts just made, since it measures with the underlined one.
    FitToText();
    LoadHandCursor();
    SetUnderlineMode(linkstatic::kUnderlineOnHover);

    toolTip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, window_, nullptr, nullptr, nullptr);
    TTTOOLINFOW tool{};
    // The flags stay 0. Without TTF_SUBCLASS the tooltip does not watch the control by itself and
    // learns of the mouse only through RelayToToolTip.
    tool.cbSize = sizeof(tool);
    tool.hwnd = window_;
    tool.uId = kToolId;
    GetClientRect(window_, &tool.rect);
    tool.lpszText = target_.data();
    SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CLinkStatic::FitToText() {
    if (!window_ || !fitToText_) return;
    RECT windowRect{};
    RECT clientRect{};
    GetWindowRect(window_, &windowRect);
    GetClientRect(window_, &clientRect);
    // SetWindowPos takes a child's place in its parent's client coordinates, so both rectangles
    // are brought there, the client one by way of the screen. The count of 2 maps a RECT as its
    // two corner points.
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&clientRect), 2);
    if (HWND parent = GetParent(window_)) {
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&windowRect), 2);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&clientRect), 2);
    }
    const std::wstring caption = TextOf(window_);
    // The underlined font is measured whichever one shows, so hovering does not alter the size.
    const SIZE text = TextExtent(window_, fontUnderlined_.get(), caption);

    const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
    linkstatic::HorizontalAlign horizontal = linkstatic::HorizontalAlign::Left;
    // The type bits hold a number, not flags, so they are compared as a whole: SS_CENTER is 1 and
    // SS_RIGHT 2, and a bit test would find both in SS_ICON, which is 3.
    if ((style & SS_TYPEMASK) == SS_CENTER) horizontal = linkstatic::HorizontalAlign::Center;
    if ((style & SS_TYPEMASK) == SS_RIGHT) horizontal = linkstatic::HorizontalAlign::Right;
    const linkstatic::Rect window{windowRect.left, windowRect.top, windowRect.right, windowRect.bottom};
    // The second and third arguments are what the borders take: a window 100 wide with a client
    // area 96 wide passes 4.
    const linkstatic::Rect fitted = linkstatic::FitToText(
        window, window.Width() - (clientRect.right - clientRect.left),
        window.Height() - (clientRect.bottom - clientRect.top), text.cx, text.cy, horizontal,
        (style & SS_CENTERIMAGE) != 0);
    SetWindowPos(window_, nullptr, fitted.left, fitted.top, fitted.Width(), fitted.Height(), SWP_NOZORDER);
}

// The plain and the underlined font for dpi, from the font the control had
// at baseDpi_; each time from that one, so no rounding adds up.
void CLinkStatic::MakeFonts(UINT dpi) {
    LOGFONTW logFont = baseFont_;
    const int from = static_cast<int>(baseDpi_);
    logFont.lfHeight = linkstatic::FontSizeForDpi(baseFont_.lfHeight, from, static_cast<int>(dpi));
    logFont.lfWidth = linkstatic::FontSizeForDpi(baseFont_.lfWidth, from, static_cast<int>(dpi));
    fontPlain_ = ScopedFont(CreateFontIndirectW(&logFont));
    logFont.lfUnderline = TRUE;
    fontUnderlined_ = ScopedFont(CreateFontIndirectW(&logFont));
    fontDpi_ = dpi;
}

// After the dialog took the new DPI (and, with per-monitor awareness v2,
// laid its controls out and gave them its new font): the control shows the
// font it showed, made for the new DPI, and fits its caption again.
void CLinkStatic::OnDpiChanged() {
    const UINT dpi = WindowDpi(window_);
    if (dpi == fontDpi_) return;
    // The old fonts go only once the control no longer uses them.
    const ScopedFont oldPlain = std::move(fontPlain_);
    const ScopedFont oldUnderlined = std::move(fontUnderlined_);
    MakeFonts(dpi);
    // underlinedShown_ still tells which font was in use before the exchange, so a link under the
    // pointer stays underlined.
    SetFont(underlinedShown_ ? fontUnderlined_.get() : fontPlain_.get());
    FitToText();
    if (toolTip_) {
        // The tooltip keeps its own copy of the tool's rectangle, so it has to be told the size
        // after fitting.
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.hwnd = window_;
        tool.uId = kToolId;
        GetClientRect(window_, &tool.rect);
        SendMessageW(toolTip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    InvalidateRect(window_, nullptr, TRUE);
}

void CLinkStatic::LoadHandCursor() {
    if (handCursor_) return;
    // A cursor from LoadCursorW is shared and must not be destroyed; the copy is the object's own
    // to free.
    if (HCURSOR shared = LoadCursorW(nullptr, IDC_HAND)) handCursor_ = ScopedCursor(CopyCursor(shared));
}

// Before attaching, the target is only stored for PreSubclassWindow to pick up. Afterwards the
// tooltip gets the new text too, but the caption on screen stays as it is.
void CLinkStatic::SetTarget(const std::wstring& target) {
    target_ = target;
    if (!window_) return;
    FitToText();
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = window_;
    tool.uId = kToolId;
    tool.lpszText = target_.data();
    SendMessageW(toolTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CLinkStatic::MarkVisited(bool visited) {
    state_.visited = visited;
    if (window_) InvalidateRect(window_, nullptr, TRUE);
}

void CLinkStatic::SetUnderlineMode(int mode) {
    const linkstatic::Reaction reaction = linkstatic::SetUnderlineMode(state_, mode);
    // Without a window only the state changes and the reaction is dropped.
    if (window_) Apply(reaction);
}

// Asks the shell first. If that fails, the program registered for .htm files is looked up in two
// steps: the default value of ".htm" names a file type, say "htmlfile", and
// "htmlfile\shell\open\command" holds its command line. If either lookup fails, the shell's code
// is returned, so the error shown is that of the first attempt; once a command is found, the
// result is that of running it.
int CLinkStatic::OpenTarget(const std::wstring& target, int showCommand) {
    // The HINSTANCE returned is no real handle but a status number, hence the cast to an integer.
    const auto shell = static_cast<int>(
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, showCommand)));
    if (linkstatic::OpenSucceeded(shell)) return shell;
    std::wstring fileType;
    if (ReadDefaultRegValue(HKEY_CLASSES_ROOT, L".htm", fileType) != ERROR_SUCCESS) return shell;
    std::wstring command;
    if (ReadDefaultRegValue(HKEY_CLASSES_ROOT, (fileType + L"\\shell\\open\\command").c_str(), command) !=
        ERROR_SUCCESS) {
        return shell;
    }
    return RunCommandLine(Widen(linkstatic::FallbackCommandLine(Narrow(command), Narrow(target))), showCommand);
}

// Writes value only on success; on failure it returns the registry's error code and leaves value
// as it was.
LONG CLinkStatic::ReadDefaultRegValue(HKEY root, const wchar_t* subKey, std::wstring& value) {
    HKEY openedKey = nullptr;
    const LONG opened = RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE, &openedKey);
    if (opened != ERROR_SUCCESS) return opened;
    const ScopedKey key(openedKey);
    wchar_t buffer[MAX_PATH] = {};
    // The size is counted in bytes, not characters: 260 wide characters make 520.
    LONG size = sizeof(buffer);
    const LONG read = RegQueryValueW(key.get(), nullptr, buffer, &size);
    // A value that does not fit counts as no value: the shell's code stands.
    if (read != ERROR_SUCCESS) return read;
    value = buffer;
    return ERROR_SUCCESS;
}

void CLinkStatic::ReportOpenError(int code) { messages_.Exclamation(linkstatic::OpenErrorMessage(code)); }

HBRUSH CLinkStatic::CtlColor(HDC dc) const {
    SetTextColor(dc, ToColorRef(linkstatic::TextColor(state_)));
    // The background is already filled by WM_ERASEBKGND, so the text is drawn without a box of its
    // own and the hollow brush paints nothing over it.
    SetBkMode(dc, TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void CLinkStatic::OnLinkClicked() {
    linkstatic::OnClicked(state_);
    const int result = OpenTarget(target_, SW_SHOW);
    linkstatic::OnOpened(state_, result);
    if (linkstatic::OpenSucceeded(result)) {
        // This also repaints the control, which makes it ask for its text colour again.
        MarkVisited(true);
    } else {
        MessageBeep(MB_ICONEXCLAMATION);
        ReportOpenError(result);
    }
}

LRESULT CALLBACK CLinkStatic::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR self) {
    auto* link = reinterpret_cast<CLinkStatic*>(self);
    // The last message a window gets. The subclass must be gone by then, and clearing window_
    // keeps the destructor and later calls off the dead handle. The message is still passed on, by
    // the window parameter, as window_ no longer holds it.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, SubclassProc, 0);
        link->window_ = nullptr;
        return DefSubclassProc(window, message, wParam, lParam);
    }
    return link->OnMessage(message, wParam, lParam);
}

LRESULT CLinkStatic::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    RelayToToolTip(message, wParam, lParam);
    switch (message) {
        // TRUE ends the handling here, so the class cursor does not replace the hand.
        case WM_SETCURSOR:
            return OnSetCursor() ? TRUE : FALSE;
        case WM_MOUSEMOVE:
            Apply(linkstatic::OnMouseMove(state_));
            break;
        case WM_TIMER:
            OnTimer();
            break;
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(window_, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
            return TRUE;
        }
        case WM_DESTROY:
            KillTimer(window_, kHoverTimerId);
            break;
        case WM_DPICHANGED_AFTERPARENT:
            OnDpiChanged();
            break;
        default:
            break;
    }
    return DefSubclassProc(window_, message, wParam, lParam);
}

void CLinkStatic::RelayToToolTip(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!toolTip_ || message < WM_MOUSEFIRST || message > WM_MOUSELAST) return;
    const DWORD position = GetMessagePos();
    // The tooltip expects the message as it came from the queue, so its time and screen position
    // are put back.
    MSG relayed{window_, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()),
                POINT{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))}};
    SendMessageW(toolTip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

bool CLinkStatic::OnSetCursor() {
    if (!handCursor_) return false;
    SetCursor(handCursor_.get());
    return true;
}

// No mouse move arrives once the pointer has left the control, so while the timer runs each tick
// checks whether it is still inside.
void CLinkStatic::OnTimer() {
    const DWORD position = GetMessagePos();
    // The coordinates are signed: on a monitor left of the primary one, x -100 arrives as 65436,
    // and the cast to short restores it. A plain LOWORD would place the pointer far to the right.
    POINT pointer{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    ScreenToClient(window_, &pointer);
    RECT client{};
    GetClientRect(window_, &client);
    Apply(linkstatic::OnHoverTimer(state_, PtInRect(&client, pointer) != FALSE));
}

// window_ must be set: with a null window SetTimer would make a timer that never reaches
// OnMessage.
void CLinkStatic::Apply(const linkstatic::Reaction& reaction) {
    if (reaction.switchFont) SetFont(reaction.underlined ? fontUnderlined_.get() : fontPlain_.get());
    if (reaction.repaint) InvalidateRect(window_, nullptr, TRUE);
    // A timer already running under this id is replaced, so repeated starts do not pile up.
    if (reaction.startTimer) SetTimer(window_, kHoverTimerId, linkstatic::kHoverPollMs, nullptr);
    if (reaction.stopTimer) KillTimer(window_, kHoverTimerId);
}

void CLinkStatic::SetFont(HFONT font) {
    // The comparison is with the current member, so OnDpiChanged has to store the new fonts before
    // it calls this.
    underlinedShown_ = font == fontUnderlined_.get();
    // The control does not take ownership of the font, which must live as long as it is shown.
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

}  // namespace harvola::win32
