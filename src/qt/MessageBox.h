#pragma once
// Every message box of the window goes through here: a real modal box
// captioned with the application name, run by the desktop the window was
// given.
#include <QMessageBox>
#include <string>

#include "session/Controls.h"
#include "qt/DesktopServices.h"

namespace harvola::qt {

// A modal box with an OK button, the icon and the text, captioned with
// QCoreApplication::applicationName().
void ShowMessageBox(DesktopServices& desktop, QWidget* owner, QMessageBox::Icon icon, const QString& text);

// The engine's boxes, owned by the dialog.
class QtMessageBoxes : public MessageBoxes {
public:
    QtMessageBoxes(DesktopServices& desktop, QWidget* owner) : desktop_(desktop), owner_(owner) {}
    void Exclamation(const std::string& text) override;
    void Plain(const std::string& text) override;
    void Error(const std::string& text) override;

private:
    DesktopServices& desktop_;
    QWidget* owner_;
};

}  // namespace harvola::qt
