#pragma once
// The main window on Windows: dialog template 102, made from the dialog
// template's table, over the PlaylistSession, which holds the dialog's
// behaviour. The dialog binds its child windows to the session's control
// interfaces, forwards each notification to one session call, and does for
// the session what only Win32 can (DialogWindow); it paints its minimised
// icon and hands its link statics their colours and clicks itself. While an
// action runs it holds the user's input back (HeldInput) and shows a
// build's conversions (ProgressView).
#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/win/ScopedWin.h"
#include "session/DialogWindow.h"
#include "session/GameFolderStore.h"
#include "session/PlaylistSession.h"
#include "win32/HeldInput.h"
#include "win32/LinkStatic.h"
#include "win32/ProgressView.h"
#include "win32/WinControls.h"
#include "win32/WinMessageBoxes.h"

namespace harvola::win32 {

class CPlaylistDlg : private DialogWindow {
public:
    // applicationName captions the message boxes.
    CPlaylistDlg(HINSTANCE instance, std::wstring applicationName, GameFolderStore& gameFolderStore);
    ~CPlaylistDlg() override;
    CPlaylistDlg(const CPlaylistDlg&) = delete;
    CPlaylistDlg& operator=(const CPlaylistDlg&) = delete;

    // Runs the dialog until Exit (IDOK) or cancel (IDCANCEL).
    INT_PTR DoModal();

private:
    using Controls = BoundControls<win32::ComboBoxSelection, win32::EditText, win32::ListBoxLines, win32::CheckBox,
                                   win32::NumberEdit, win32::LinkTarget>;

    [[nodiscard]] static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    [[nodiscard]] INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();
    void BindControls();
    void OnCommand(int id, int code);
    void OnDropFiles(HDROP drop);
    // The track list's menu: at the cursor, or below the caret line when
    // asked from the keyboard (Shift+F10, the menu key).
    // False for another control's request.
    [[nodiscard]] bool OnContextMenu(HWND control, LPARAM where);
    [[nodiscard]] bool OnPaint();
    [[nodiscard]] HICON OnQueryDragIcon() const { return m_hIcon.get(); }
    void CenterOnScreen();

    void SetBigIcon() override;
    [[nodiscard]] std::optional<std::string> ChooseGameFolder() override;
    void AnswerDuringAction() override;
    void ReleaseHeldInput() override;
    void ShowProgress(const ConversionProgress& progress) override;
    void HideProgress() override;
    void CloseDialog(int result) override;

    HINSTANCE instance_;
    HWND window_ = nullptr;
    platform::win::ScopedIcon m_hIcon;
    win32::WinMessageBoxes messages_;
    platform::SystemClock clock_;
    GameFolderStore& gameFolderStore_;
    CLinkStatic m_linkWeb;
    CLinkStatic m_linkMail;
    std::unique_ptr<Controls> controls_;
    std::unique_ptr<DialogControls> bound_;
    std::unique_ptr<PlaylistSession> session_;
    std::unique_ptr<HeldInput> heldInput_;
    ProgressView progress_;
};

}  // namespace harvola::win32
