#include "win32/PathDialog.h"

#include <shlobj.h>

#include "platform/win/ScopedWin.h"

namespace harvola::win32 {

namespace {

// Selects the start folder once the browser is ready.
int CALLBACK SelectStartFolder(HWND browser, UINT message, LPARAM, LPARAM startFolder) {
    if (message == BFFM_INITIALIZED && startFolder != 0) {
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, startFolder);
    }
    return 0;
}

}  // namespace

int CPathDialog::BrowseForFolder(const wchar_t* title, const wchar_t* startFolder, UINT flags, HWND owner) {
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = folder_;
    info.lpszTitle = title;
    info.ulFlags = flags;
    info.lpfn = SelectStartFolder;
    info.lParam = reinterpret_cast<LPARAM>(startFolder);

    // The item list the browser returns is the caller's to free, with CoTaskMemFree.
    const platform::win::ScopedCoTaskMem<PIDLIST_ABSOLUTE> chosen(SHBrowseForFolderW(&info));
    if (!chosen) return kCancel;
    return SHGetPathFromIDListW(chosen.get(), folder_) ? kOk : kCancel;
}

}  // namespace harvola::win32
