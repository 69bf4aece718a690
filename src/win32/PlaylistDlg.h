#pragma once
// The main window on Windows: dialog template 102 over the PlaylistSession.
// The dialog binds its child windows to the session's control interfaces and
// forwards each notification to the matching handler; the work is the
// session's.
#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/win/ScopedWin.h"
#include "session/GameFolderStore.h"
#include "session/PlaylistSession.h"
#include "win32/LinkStatic.h"
#include "win32/WinControls.h"
#include "win32/WinMessageBoxes.h"

namespace harvola::win32 {

class CPlaylistDlg {
public:
    // applicationName captions the message boxes.
    CPlaylistDlg(HINSTANCE instance, std::wstring applicationName, GameFolderStore& gameFolderStore);
    ~CPlaylistDlg();
    CPlaylistDlg(const CPlaylistDlg&) = delete;
    CPlaylistDlg& operator=(const CPlaylistDlg&) = delete;

    // Runs the dialog until Exit (1) or cancel (2).
    INT_PTR DoModal();

    void OnStart();
    void OnBrowse();
    void OnDropFiles(HDROP drop);
    void OnOptionChanged();
    void OnChangeGameFolder();
    void OnResetPlaylist();
    void OnRandomizeTracks();
    bool OnPaint();
    HICON OnQueryDragIcon() const { return m_hIcon.get(); }

private:
    using Controls = BoundControls<win32::ComboBoxSelection, win32::EditText, win32::ListBoxLines, win32::CheckBox,
                                   win32::NumberEdit>;

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();
    void OnCommand(int id, int code);
    void OnOK();
    void BindControls();
    void AfterTrack();
    void CenterOnScreen();
    // Runs one handler's work; a failed file operation ends it with an error box.
    template <typename Work>
    void RunHandler(Work&& work);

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
    bool building_ = false;
};

}  // namespace harvola::win32
