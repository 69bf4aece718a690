#include "ui/PathDialog.h"

#include <QDir>
#include <QFileDialog>

namespace {

CPathDialog::FolderChooser& FolderChooserHook() {
    static CPathDialog::FolderChooser chooser;
    return chooser;
}

CPathDialog::FileChooser& FileChooserHook() {
    static CPathDialog::FileChooser chooser;
    return chooser;
}

std::optional<QString> AskForFolder(const CPathDialog::FolderRequest& request) {
    QFileDialog::Options options = QFileDialog::ShowDirsOnly;
    QString folder = QFileDialog::getExistingDirectory(request.owner, request.title, request.startFolder, options);
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

std::optional<QString> AskForFile(bool open) {
    QString file = open ? QFileDialog::getOpenFileName() : QFileDialog::getSaveFileName();
    if (file.isEmpty()) return std::nullopt;
    return file;
}

}  // namespace

void CPathDialog::SetFolderChooser(FolderChooser chooser) { FolderChooserHook() = std::move(chooser); }

void CPathDialog::SetFileChooser(FileChooser chooser) { FileChooserHook() = std::move(chooser); }

int CPathDialog::BrowseForFolder(const QString& title, const QString& startFolder, unsigned flags, QWidget* owner) {
    const FolderRequest request{title, startFolder, flags, owner};
    const std::optional<QString> folder = FolderChooserHook() ? FolderChooserHook()(request) : AskForFolder(request);
    if (!folder || folder->isEmpty()) return kCancel;
    folder_ = QDir::toNativeSeparators(*folder);
    return kOk;
}

int CPathDialog::ChooseFile() {
    const std::optional<QString> file =
        FileChooserHook() ? FileChooserHook()(m_bOpenFileDialog) : AskForFile(m_bOpenFileDialog);
    if (!file || file->isEmpty()) return kCancel;
    file_ = QDir::toNativeSeparators(*file);
    return kOk;
}
