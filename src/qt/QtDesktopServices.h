#pragma once
// The real desktop: Qt's URL handler, file dialogs and modal message boxes.
#include "qt/DesktopServices.h"

namespace harvola::qt {

class QtDesktopServices final : public DesktopServices {
public:
    bool OpenUrl(const QUrl& url) override;
    std::optional<QString> ChooseFolder(const FolderRequest& request) override;
    std::optional<QString> ChooseFile(bool open) override;
    void RunMessageBox(QMessageBox& box) override;
};

}  // namespace harvola::qt
