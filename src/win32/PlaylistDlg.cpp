/*
 * Runs the playlist dialog on Win32 as a thin layer over PlaylistSession. Window messages enter at
 * DialogProc, which finds the object through the window's user data, and go by way of OnMessage to
 * handlers that mostly turn them into session calls. The session works back on the window through
 * the functions at the end, which pick a folder, show progress, answer the queue during an action
 * and close the dialog. The session exists only once OnInitDialog has bound the controls, so
 * several handlers test for it first.
 */
#include "win32/PlaylistDlg.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

#include "platform/win/WideText.h"
#include "session/WindowTexts.h"
#include "win32/PathDialog.h"
#include "win32/ResourceIds.h"

namespace harvola::win32 {

using platform::win::Narrow;
using platform::win::Widen;

namespace {

// Commands of the track list's menu.
constexpr int kRemoveTracksCommand = 1;
constexpr int kClearTrackListCommand = 2;
// Delete on the track list, sent to the dialog; a list box's own
// notifications take the command codes.
constexpr UINT kRemoveTracksMessage = WM_APP + 1;

// The track list passes dropped files and Delete on to the dialog, its parent.
LRESULT CALLBACK ForwardToDialog(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    // The drop handle is passed on unreleased; the dialog's OnDropFiles gives it back.
    if (message == WM_DROPFILES) return SendMessageW(GetParent(list), WM_DROPFILES, wParam, lParam);
    if (message == WM_KEYDOWN && wParam == VK_DELETE) {
        SendMessageW(GetParent(list), kRemoveTracksMessage, 0, 0);
        return 0;
    }
    // The subclass must come off before the window is gone; the message still goes on down the
    // chain below.
    if (message == WM_NCDESTROY) RemoveWindowSubclass(list, ForwardToDialog, 0);
    return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

// The cancel callback reads session_ when it runs, not here, where no session has been made yet.
CPlaylistDlg::CPlaylistDlg(HINSTANCE instance, std::wstring applicationName, GameFolderStore& gameFolderStore)
    : instance_(instance),
      messages_(std::move(applicationName)),
      gameFolderStore_(gameFolderStore),
      m_linkWeb(messages_),
      m_linkMail(messages_),
      progress_(instance, [this] { session_->OnCancelBuild(); }) {
    // Loaded without LR_SHARED, so the icon belongs to this object and the scoped holder has to
    // destroy it.
    m_hIcon = platform::win::ScopedIcon(static_cast<HICON>(LoadImageW(
        instance, MAKEINTRESOURCEW(IDR_HARVOLA_ICON), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
        GetSystemMetrics(SM_CYICON), 0)));
}

CPlaylistDlg::~CPlaylistDlg() = default;

// Blocks until CloseDialog ends the dialog, and returns the result given there. The object's
// address travels as the parameter of WM_INITDIALOG.
INT_PTR CPlaylistDlg::DoModal() {
    return DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_HARVOLA_DIALOG), nullptr, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CPlaylistDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CPlaylistDlg*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->window_ = window;
        return dialog->OnInitDialog();
    }
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG has stored the pointer; they find
    // null and get the default handling.
    auto* dialog = reinterpret_cast<CPlaylistDlg*>(GetWindowLongPtrW(window, DWLP_USER));
    return dialog ? dialog->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CPlaylistDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            return OnPaint();
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(OnQueryDragIcon());
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return TRUE;
        case kRemoveTracksMessage:
            if (session_) session_->OnRemoveTracks();
            return TRUE;
        case WM_CONTEXTMENU:
            return OnContextMenu(reinterpret_cast<HWND>(wParam), lParam) ? TRUE : FALSE;
        // One of the few messages whose dialog procedure result is used directly: the brush itself
        // is returned, and FALSE leaves other statics their default colours.
        case WM_CTLCOLORSTATIC: {
            const auto control = reinterpret_cast<HWND>(lParam);
            const auto dc = reinterpret_cast<HDC>(wParam);
            if (control == m_linkWeb.Handle()) return reinterpret_cast<INT_PTR>(m_linkWeb.CtlColor(dc));
            if (control == m_linkMail.Handle()) return reinterpret_cast<INT_PTR>(m_linkMail.CtlColor(dc));
            return FALSE;
        }
        default:
            return FALSE;
    }
}

BOOL CPlaylistDlg::OnInitDialog() {
    messages_.SetOwner(window_);
    heldInput_ = std::make_unique<HeldInput>(window_);
    // Only the track list takes drops; it hands them to the dialog.
    HWND trackList = GetDlgItem(window_, IDC_TRACK_LIST);
    DragAcceptFiles(trackList, TRUE);
    SetWindowSubclass(trackList, ForwardToDialog, 0, 0);
    BindControls();
    // TRUE lets the system focus the first control; FALSE keeps whatever focus has been set by
    // then.
    const bool focusFirstControl = session_->OnInitDialog();
    CenterOnScreen();
    return focusFirstControl ? TRUE : FALSE;
}

void CPlaylistDlg::BindControls() {
    // Binding the links sets them up, as the first transfer does.
    m_linkWeb.SubclassDlgItem(window_, IDC_LINK_WEB);
    m_linkMail.SubclassDlgItem(window_, IDC_LINK_MAIL);
    auto item = [this](int id) { return GetDlgItem(window_, id); };
    // Each step needs the one before: the links are subclassed before they are wrapped, bound_ is
    // made from controls_, and the session from bound_. As session_ is set last, OnCommand ignores
    // notifications sent meanwhile.
    controls_.reset(new Controls{
        win32::ComboBoxSelection(item(IDC_PLAYLIST_TYPE)), win32::EditText(item(IDC_GAME_FOLDER)),
        win32::ListBoxLines(item(IDC_TRACK_LIST)),         win32::CheckBox(item(IDC_ALLOW_VBR)),
        win32::CheckBox(item(IDC_USE_FILE_NAMES)),         win32::LinkTarget(m_linkWeb),
        win32::LinkTarget(m_linkMail),                     win32::NumberEdit(item(IDC_MAX_SIZE)),
        win32::CheckBox(item(IDC_SAVE_LOG)),               win32::CheckBox(item(IDC_DEBUG)),
        win32::ListBoxLines(item(IDC_STATUS_LIST)),        win32::CheckBox(item(IDC_CONVERT)),
        win32::CheckBox(item(IDC_EVEN_LOUDNESS))});
    bound_ = std::make_unique<DialogControls>(controls_->Bind());
    DialogWindow& window = *this;
    session_ = std::make_unique<PlaylistSession>(*bound_, window, messages_, clock_, gameFolderStore_);
}

void CPlaylistDlg::CenterOnScreen() {
    RECT frame{};
    GetWindowRect(window_, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // The work area leaves out the taskbar, and its left edge may be negative on a second monitor.
    // With an area from -1920 to 0 and a frame 800 wide, x is -1920 + (1920 - 800) / 2 = -1360.
    const RECT& area = monitor.rcWork;
    const LONG x = area.left + ((area.right - area.left) - (frame.right - frame.left)) / 2;
    const LONG y = area.top + ((area.bottom - area.top) - (frame.bottom - frame.top)) / 2;
    SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPlaylistDlg::OnCommand(int id, int code) {
    if (!session_) return;  // notifications while the dialog is being made
    const bool clicked = code == BN_CLICKED;
    switch (id) {
        case IDOK:
            session_->OnOK();
            break;
        case IDCANCEL:
            session_->OnCancel();
            break;
        case IDC_START:
            if (clicked) session_->OnStart();
            break;
        // EN_CHANGE also comes when the program sets the text, not just when the user types.
        case IDC_GAME_FOLDER:
            if (code == EN_CHANGE) session_->OnChangeGameFolder();
            break;
        case IDC_BROWSE:
            if (clicked) session_->OnBrowse();
            break;
        case IDC_ALLOW_VBR:
        case IDC_USE_FILE_NAMES:
        case IDC_DEBUG:
        case IDC_SAVE_LOG:
        case IDC_CONVERT:
        case IDC_EVEN_LOUDNESS:
            if (clicked) session_->OnOptionChanged();
            break;
        case IDC_MAX_SIZE:
            if (code == EN_CHANGE) session_->OnOptionChanged();
            break;
        case IDC_RESET_PLAYLIST:
            if (clicked) session_->OnResetPlaylist();
            break;
        case IDC_RANDOMIZE:
            if (clicked) session_->OnRandomizeTracks();
            break;
        case IDC_LINK_WEB:
            if (code == STN_CLICKED) m_linkWeb.OnLinkClicked();
            break;
        case IDC_LINK_MAIL:
            if (code == STN_CLICKED) m_linkMail.OnLinkClicked();
            break;
        default:
            break;
    }
}

void CPlaylistDlg::OnDropFiles(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        // The first call gives the length without the terminator, so the buffer is one longer, and
        // the second call's count trims it again: a path of 8 characters gets a buffer of 9 and
        // ends as 8.
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(Narrow(path));
    }
    // The paths are copies by now, so the handle can go before the session starts its work.
    DragFinish(drop);
    session_->OnDropFiles(paths);
}

bool CPlaylistDlg::OnContextMenu(HWND control, LPARAM where) {
    HWND list = GetDlgItem(window_, IDC_TRACK_LIST);
    if (control != list || !session_) return false;
    // Screen coordinates are signed: a low word of 0xFF9C means -100, on a monitor left of the
    // primary, and would be 65436 without the cast.
    POINT at{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
    // -1 means the menu was asked for by keyboard. It then opens under the caret line, or at the
    // list's top left corner when there is no such line, as in an empty list.
    if (where == -1) {
        RECT line{};
        const auto caret = SendMessageW(list, LB_GETCARETINDEX, 0, 0);
        if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(caret), reinterpret_cast<LPARAM>(&line)) == LB_ERR) {
            line = RECT{};
        }
        at = POINT{line.left, line.bottom};
        ClientToScreen(list, &at);
    }
    const platform::win::ScopedMenu menu(CreatePopupMenu());
    const bool anySelected = SendMessageW(list, LB_GETSELCOUNT, 0, 0) > 0;
    const bool anyTrack = SendMessageW(list, LB_GETCOUNT, 0, 0) > 0;
    AppendMenuW(menu.get(), anySelected ? MF_STRING : MF_STRING | MF_GRAYED, kRemoveTracksCommand,
                Widen(window_texts::kRemoveTracks).c_str());
    AppendMenuW(menu.get(), anyTrack ? MF_STRING : MF_STRING | MF_GRAYED, kClearTrackListCommand,
                Widen(window_texts::kClearTrackList).c_str());
    // The choice comes back as the return value, 0 if the menu was dismissed, so commands must not
    // be 0. TPM_NONOTIFY matters: as WM_COMMAND, the values 1 and 2 would reach OnCommand as IDOK
    // and IDCANCEL.
    const int chosen = static_cast<int>(
        TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window_, nullptr));
    if (chosen == kRemoveTracksCommand) session_->OnRemoveTracks();
    if (chosen == kClearTrackListCommand) session_->OnClearTrackList();
    return true;
}

// Draws the icon itself only while the window is minimized. BeginPaint and EndPaint must both run
// there, or the area stays invalid and WM_PAINT keeps coming.
bool CPlaylistDlg::OnPaint() {
    if (!IsIconic(window_)) return false;  // the dialog paints as usual
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window_, &paint);
    SendMessageW(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(window_, &client);
    // The added 1 rounds an odd gap up: a client 39 wide with a 32 wide icon gives (39 - 32 + 1) /
    // 2 = 4.
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon.get());
    EndPaint(window_, &paint);
    return true;
}

// WM_SETICON passes no ownership, so m_hIcon has to stay alive as long as the window shows it.
void CPlaylistDlg::SetBigIcon() {
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon.get()));
}

std::optional<std::string> CPlaylistDlg::ChooseGameFolder() {
    CPathDialog dialog;
    const std::wstring title = Widen(window_texts::kBrowseTitle);
    // A cancelled browser and a choice that has no file system path both end as nullopt.
    if (dialog.BrowseForFolder(title.c_str(), nullptr, BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS, window_) !=
        CPathDialog::kOk) {
        return std::nullopt;
    }
    return Narrow(dialog.GetPath());
}

void CPlaylistDlg::AnswerDuringAction() {
    // Paints at once what is already invalid, controls included. Queued WM_PAINT comes after other
    // posted messages and input, and Answer stops after a fixed number of messages.
    RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    heldInput_->Answer(progress_.Handle());
}

// The held input is posted, not sent, so its handlers run only when the message loop gets to it,
// not inside this call.
void CPlaylistDlg::ReleaseHeldInput() { heldInput_->Release(); }

void CPlaylistDlg::ShowProgress(const ConversionProgress& progress) { progress_.Show(window_, progress); }

void CPlaylistDlg::HideProgress() { progress_.Hide(); }

// EndDialog only marks the dialog as ended; the window is destroyed after the running handler
// returns, so that handler may still use the controls.
void CPlaylistDlg::CloseDialog(int result) { EndDialog(window_, result); }

}  // namespace harvola::win32
