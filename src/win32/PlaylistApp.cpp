/*
 * Prepares the thread and the settings store, then stays inside the modal dialog until it ends.
 * The executable's name is worked out first because the store and the dialog both take it.
 */
#include "win32/PlaylistApp.h"

#include <commctrl.h>

#include "platform/win/ScopedWin.h"
#include "platform/win/WideText.h"
#include "settings/RegistryGameFolderStore.h"
#include "win32/PlaylistDlg.h"

namespace harvola::win32 {

std::wstring CPlaylistApp::ApplicationName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A cut-off path returns the full buffer size, a complete one less, so 260 grows to 520
        // and the call is repeated. Failure returns 0 and leaves the name empty.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t nameStart = path.find_last_of(L"\\/") + 1;  // npos + 1 is 0
    std::wstring name = path.substr(nameStart);
    // Only the last extension goes: tool.v2.exe gives tool.v2.
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    return name;
}

int CPlaylistApp::InitInstance() {
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof(classes);
    classes.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&classes);
    // The shell's folder browser wants COM on this thread.
    const platform::win::ScopedCom com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    const std::wstring applicationName = ApplicationName();
    harvola::RegistryGameFolderStore gameFolderStore(platform::win::Narrow(applicationName));
    CPlaylistDlg dialog(instance_, applicationName, gameFolderStore);
    dialog.DoModal();
    return 0;
}

}  // namespace harvola::win32
