#pragma once
// What the window asks of the desktop: opening a link, the folder picker,
// and running a message box. The window's creator hands it in, so
// the program uses the real desktop (QtDesktopServices) and the tests answer
// in the user's place.
#include <QString>
#include <optional>

class QMessageBox;
class QUrl;
class QWidget;

namespace harvola::qt {

// What the folder browser is asked for.
struct FolderRequest {
    QString title;
    QString startFolder;  // empty: no folder preselected
    QWidget* owner = nullptr;
};

class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // True when the desktop opened the target.
    [[nodiscard]] virtual bool OpenUrl(const QUrl& url) = 0;
    // The chosen folder, or nullopt when the user cancelled.
    [[nodiscard]] virtual std::optional<QString> ChooseFolder(const FolderRequest& request) = 0;
    // Shows a fully built box modally until the user closes it.
    virtual void RunMessageBox(QMessageBox& box) = 0;
};

}  // namespace harvola::qt
