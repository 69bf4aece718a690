#pragma once
// The real desktop: Qt's URL handler, file dialogs and modal message boxes.
#include "qt/DesktopServices.h"

namespace harvola::qt {

class QtDesktopServices final : public DesktopServices {
public:
    [[nodiscard]] bool OpenUrl(const QUrl& url) override;
    [[nodiscard]] std::optional<QString> ChooseFolder(const FolderRequest& request) override;
    void RunMessageBox(QMessageBox& box) override;
};

}  // namespace harvola::qt
