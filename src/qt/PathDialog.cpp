#include "qt/PathDialog.h"

#include <QDir>
#include <optional>

namespace harvola::qt {

int CPathDialog::BrowseForFolder(const QString& title, const QString& startFolder, unsigned flags, QWidget* owner) {
    const std::optional<QString> folder = desktop_.ChooseFolder({title, startFolder, flags, owner});
    if (!folder || folder->isEmpty()) return kCancel;
    folder_ = QDir::toNativeSeparators(*folder);
    return kOk;
}

int CPathDialog::ChooseFile() {
    const std::optional<QString> file = desktop_.ChooseFile(m_bOpenFileDialog);
    if (!file || file->isEmpty()) return kCancel;
    file_ = QDir::toNativeSeparators(*file);
    return kOk;
}

}  // namespace harvola::qt
