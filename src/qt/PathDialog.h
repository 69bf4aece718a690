#pragma once
// The folder browser behind "Browse".
#include <QString>

#include "qt/DesktopServices.h"

class QWidget;

namespace harvola::qt {

class CPathDialog {
public:
    // Dialog result codes.
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    using FolderRequest = qt::FolderRequest;

    // The desktop shows the picker; it outlives the dialog.
    explicit CPathDialog(qt::DesktopServices& desktop) : desktop_(desktop) {}

    // Shows the folder picker; 1 when a folder was chosen, 2 otherwise.
    // An empty startFolder means no folder is preselected.
    [[nodiscard]] int BrowseForFolder(const QString& title, const QString& startFolder, QWidget* owner);
    // The chosen folder, with native separators.
    [[nodiscard]] QString GetPath() const { return folder_; }

private:
    qt::DesktopServices& desktop_;
    QString folder_;
};

}  // namespace harvola::qt
