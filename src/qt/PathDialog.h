#pragma once
// The folder browser (and the open/save file dialog) behind "Browse".
#include <QString>

#include "qt/DesktopServices.h"

class QWidget;

namespace harvola::qt {

class CPathDialog {
public:
    // Browser option bits, passed through to the chooser unchanged.
    static constexpr unsigned kReturnOnlyFsDirs = 0x0001;
    static constexpr unsigned kReturnFsAncestors = 0x0008;
    // Dialog result codes.
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    using FolderRequest = qt::FolderRequest;

    // The desktop shows the pickers; it outlives the dialog.
    explicit CPathDialog(qt::DesktopServices& desktop) : desktop_(desktop) {}
    virtual ~CPathDialog() = default;

    // Shows the folder picker; 1 when a folder was chosen, 2 otherwise.
    // An empty startFolder means no folder is preselected.
    int BrowseForFolder(const QString& title, const QString& startFolder, unsigned flags, QWidget* owner);
    // The chosen folder, with native separators.
    QString GetPath() const { return folder_; }

    // The open dialog when the open flag is set, else the save dialog;
    // 1 when a file was chosen, 2 otherwise.
    virtual int ChooseFile();
    bool m_bOpenFileDialog = true;
    QString GetFilePath() const { return file_; }

private:
    qt::DesktopServices& desktop_;
    QString file_;
    QString folder_;
};

}  // namespace harvola::qt
