/*
 * Asks the desktop for a folder and keeps the answer for GetPath; a cancelled or empty answer
 * leaves the folder kept before unchanged.
 */
#include "qt/PathDialog.h"

#include <QDir>
#include <optional>

namespace harvola::qt {

int CPathDialog::BrowseForFolder(const QString& title, const QString& startFolder, QWidget* owner) {
    const std::optional<QString> folder = desktop_.ChooseFolder({title, startFolder, owner});
    if (!folder || folder->isEmpty()) return kCancel;
    folder_ = QDir::toNativeSeparators(*folder);
    return kOk;
}

}  // namespace harvola::qt
