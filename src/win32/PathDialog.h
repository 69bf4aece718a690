#pragma once
// The shell's folder browser (and the common file dialog) behind "Browse".
// Results are the dialog codes: 1 (IDOK) for a usable choice, 2 (IDCANCEL)
// for everything else.
#include <windows.h>

#include <commdlg.h>

#include <string>

namespace harvola::win32 {

class CPathDialog {
public:
    static constexpr int kOk = IDOK;
    static constexpr int kCancel = IDCANCEL;

    CPathDialog();
    virtual ~CPathDialog() = default;

    // Shows the modal browser; startFolder (may be null) is selected when it
    // opens. flags are BIF_... bits, passed on unchanged.
    [[nodiscard]] int BrowseForFolder(const wchar_t* title, const wchar_t* startFolder, UINT flags, HWND owner);
    // The chosen folder's full path.
    [[nodiscard]] std::wstring GetPath() const { return folder_; }
    // The open or save dialog over fileDialog_, as openFile_ says.
    [[nodiscard]] virtual int ChooseFile();

private:
    OPENFILENAMEW fileDialog_;
    BOOL openFile_ = TRUE;
    wchar_t filePath_[MAX_PATH] = {};
    wchar_t fileTitle_[MAX_PATH] = {};
    wchar_t folder_[MAX_PATH] = {};
};

}  // namespace harvola::win32
