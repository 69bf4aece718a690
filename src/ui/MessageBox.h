#pragma once
// Every message box of the window goes through here: a real modal box
// captioned with the application name. Tests swap how the box is run so
// they can answer it.
#include <QMessageBox>
#include <functional>
#include <string>

#include "session/Controls.h"

namespace ui {

// Runs a fully built box; the default is exec().
using MessageBoxRunner = std::function<void(QMessageBox& box)>;

// An empty runner restores exec().
void SetMessageBoxRunner(MessageBoxRunner runner);

// A modal box with an OK button, the icon and the text, captioned with
// QCoreApplication::applicationName().
void ShowMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& text);

// The engine's boxes, owned by the dialog.
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* owner) : owner_(owner) {}
    void Exclamation(const std::string& text) override;
    void Plain(const std::string& text) override;
    void Error(const std::string& text) override;

private:
    QWidget* owner_;
};

}  // namespace ui
