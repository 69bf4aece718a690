#include "win32/PlaylistDlg.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/FileError.h"
#include "platform/win/WideText.h"
#include "session/WindowTexts.h"
#include "win32/PathDialog.h"
#include "win32/ResourceIds.h"

namespace harvola::win32 {

using platform::win::Narrow;
using platform::win::Widen;

namespace {

// The track list passes dropped files on to the dialog, its parent.
LRESULT CALLBACK ForwardDrops(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_DROPFILES) return SendMessageW(GetParent(list), WM_DROPFILES, wParam, lParam);
    if (message == WM_NCDESTROY) RemoveWindowSubclass(list, ForwardDrops, 0);
    return DefSubclassProc(list, message, wParam, lParam);
}

// Input that queued up while a handler held the window is dropped.
void DiscardQueuedInput() {
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE)) {
    }
}

}  // namespace

CPlaylistDlg::CPlaylistDlg(HINSTANCE instance, std::wstring applicationName, GameFolderStore& gameFolderStore)
    : instance_(instance),
      messages_(std::move(applicationName)),
      gameFolderStore_(gameFolderStore),
      m_linkWeb(messages_),
      m_linkMail(messages_) {
    m_hIcon = platform::win::ScopedIcon(static_cast<HICON>(LoadImageW(
        instance, MAKEINTRESOURCEW(IDR_HARVOLA_ICON), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
        GetSystemMetrics(SM_CYICON), 0)));
}

CPlaylistDlg::~CPlaylistDlg() = default;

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

void CPlaylistDlg::BindControls() {
    auto item = [this](int id) { return GetDlgItem(window_, id); };
    controls_.reset(new Controls{
        win32::ComboBoxSelection(item(IDC_PLAYLIST_TYPE)), win32::EditText(item(IDC_GAME_FOLDER)),
        win32::ListBoxLines(item(IDC_TRACK_LIST)),         win32::CheckBox(item(IDC_ALLOW_VBR)),
        win32::CheckBox(item(IDC_USE_FILE_NAMES)),         win32::NumberEdit(item(IDC_MAX_SIZE)),
        win32::CheckBox(item(IDC_SAVE_LOG)),               win32::CheckBox(item(IDC_DEBUG)),
        win32::ListBoxLines(item(IDC_STATUS_LIST))});
    bound_ = std::make_unique<DialogControls>(controls_->Bind());
    session_ = std::make_unique<PlaylistSession>(*bound_, messages_, clock_, gameFolderStore_);
    session_->SetAfterTrack([this](size_t, size_t) { AfterTrack(); });
    m_linkWeb.SubclassDlgItem(window_, IDC_LINK_WEB);
    m_linkMail.SubclassDlgItem(window_, IDC_LINK_MAIL);
}

BOOL CPlaylistDlg::OnInitDialog() {
    messages_.SetOwner(window_);
    // The template's items, there before the dialog's own steps.
    HWND combo = GetDlgItem(window_, IDC_PLAYLIST_TYPE);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Gameplay"));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Login Screen"));
    // Only the track list takes drops; it hands them to the dialog.
    HWND trackList = GetDlgItem(window_, IDC_TRACK_LIST);
    DragAcceptFiles(trackList, TRUE);
    SetWindowSubclass(trackList, ForwardDrops, 0, 0);

    BindControls();
    session_->UpdateData(false);
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon.get()));
    controls_->comboType.SetCurSel(0);
    session_->ReadStoredGameFolder();
    m_linkMail.SetTarget(Widen(window_texts::kMailTarget));
    m_linkWeb.SetTarget(Widen(window_texts::kWebTarget));
    session_->UpdateData(false);
    SetDlgItemTextW(window_, IDC_MAX_SIZE, L"10");  // runs OnOptionChanged: the size becomes 10
    session_->LogLine("Ready...", false);
    CenterOnScreen();
    return TRUE;  // the focus goes to the first control in tab order
}

void CPlaylistDlg::CenterOnScreen() {
    RECT frame{};
    GetWindowRect(window_, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    const LONG x = area.left + ((area.right - area.left) - (frame.right - frame.left)) / 2;
    const LONG y = area.top + ((area.bottom - area.top) - (frame.bottom - frame.top)) / 2;
    SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPlaylistDlg::OnCommand(int id, int code) {
    // The transfer's own writes into the controls notify too; they are not the user's.
    if (!session_ || session_->Exchange().InTransfer() || building_) return;
    switch (id) {
        case IDOK:
            OnOK();
            break;
        case IDCANCEL:
            EndDialog(window_, IDCANCEL);
            break;
        case IDC_START:
            if (code == BN_CLICKED) OnStart();
            break;
        case IDC_GAME_FOLDER:
            if (code == EN_CHANGE) OnChangeGameFolder();
            break;
        case IDC_BROWSE:
            if (code == BN_CLICKED) OnBrowse();
            break;
        case IDC_ALLOW_VBR:
        case IDC_USE_FILE_NAMES:
        case IDC_DEBUG:
        case IDC_SAVE_LOG:
            if (code == BN_CLICKED) OnOptionChanged();
            break;
        case IDC_MAX_SIZE:
            if (code == EN_CHANGE) OnOptionChanged();
            break;
        case IDC_RESET_PLAYLIST:
            if (code == BN_CLICKED) OnResetPlaylist();
            break;
        case IDC_RANDOMIZE:
            if (code == BN_CLICKED) OnRandomizeTracks();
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

void CPlaylistDlg::OnOK() {
    if (session_->UpdateData(true)) EndDialog(window_, IDOK);
}

template <typename Work>
void CPlaylistDlg::RunHandler(Work&& work) {
    try {
        work();
    } catch (const platform::FileError& error) {
        messages_.Error(error.what());
    }
}

void CPlaylistDlg::OnStart() {
    // The window takes no input until the build is over: only paint messages
    // are handled meanwhile, and what the user typed or clicked is dropped.
    building_ = true;
    RunHandler([this] { session_->OnStart(); });
    DiscardQueuedInput();
    building_ = false;
}

void CPlaylistDlg::AfterTrack() {
    // The player watches the status list grow.
    Sleep(window_texts::kPauseAfterTrackMs);
    RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    MSG message;
    for (int i = 0; i < 64 && PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) {
        DispatchMessageW(&message);
    }
}

void CPlaylistDlg::OnChangeGameFolder() { session_->OnChangeGameFolder(); }

void CPlaylistDlg::OnBrowse() {
    CPathDialog dialog;
    const std::wstring title = Widen(window_texts::kBrowseTitle);
    if (dialog.BrowseForFolder(title.c_str(), nullptr, BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS, window_) !=
        CPathDialog::kOk) {
        return;
    }
    session_->Settings().m_strGameFolder = Narrow(dialog.GetPath());
    session_->UpdateData(false);
    OnChangeGameFolder();
}

void CPlaylistDlg::OnDropFiles(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(Narrow(path));
    }
    DragFinish(drop);
    RunHandler([&] { session_->OnDropFiles(paths); });
}

void CPlaylistDlg::OnOptionChanged() { session_->OnOptionChanged(); }

void CPlaylistDlg::OnResetPlaylist() {
    RunHandler([this] { session_->OnResetPlaylist(); });
}

void CPlaylistDlg::OnRandomizeTracks() {
    RunHandler([this] { session_->OnRandomizeTracks(); });
}

bool CPlaylistDlg::OnPaint() {
    if (!IsIconic(window_)) return false;  // the dialog paints as usual
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window_, &paint);
    SendMessageW(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(window_, &client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon.get());
    EndPaint(window_, &paint);
    return true;
}

}  // namespace harvola::win32
