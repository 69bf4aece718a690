#pragma once
// The shell's folder browser behind "Browse". Results are the dialog codes:
// 1 (IDOK) for a usable choice, 2 (IDCANCEL) for everything else.
#include <windows.h>

#include <string>

namespace harvola::win32 {

class CPathDialog {
public:
    static constexpr int kOk = IDOK;
    static constexpr int kCancel = IDCANCEL;


    // Shows the modal browser; startFolder (may be null) is selected when it
    // opens. flags are BIF_... bits, passed on unchanged.
    [[nodiscard]] int BrowseForFolder(const wchar_t* title, const wchar_t* startFolder, UINT flags, HWND owner);
    // The chosen folder's full path.
    [[nodiscard]] std::wstring GetPath() const { return folder_; }

private:
    wchar_t folder_[MAX_PATH] = {};
};

}  // namespace harvola::win32
