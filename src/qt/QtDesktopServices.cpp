/*
 * Passes the window's requests on to Qt; choosing a folder and running a message box both block
 * until the user has answered.
 */
#include "qt/QtDesktopServices.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace harvola::qt {

bool QtDesktopServices::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

std::optional<QString> QtDesktopServices::ChooseFolder(const FolderRequest& request) {
    QString folder =
        QFileDialog::getExistingDirectory(request.owner, request.title, request.startFolder, QFileDialog::ShowDirsOnly);
    // Qt reports a cancelled picker as an empty string, which becomes nullopt here.
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

void QtDesktopServices::RunMessageBox(QMessageBox& box) { box.exec(); }

}  // namespace harvola::qt
