/*
 * Gives each of the engine's message kinds its own icon and hands the finished box to the desktop
 * to run. Texts arrive as UTF-8 bytes and become QString on the way.
 */
#include "qt/MessageBox.h"

#include <QCoreApplication>

namespace harvola::qt {

void ShowMessageBox(DesktopServices& desktop, QWidget* owner, QMessageBox::Icon icon, const QString& text) {
    // The box lives on the stack, so the desktop has to be done with it when RunMessageBox
    // returns.
    QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok, owner);
    desktop.RunMessageBox(box);
}

void QtMessageBoxes::Exclamation(const std::string& text) {
    ShowMessageBox(desktop_, owner_, QMessageBox::Warning, QString::fromStdString(text));
}

void QtMessageBoxes::Plain(const std::string& text) {
    ShowMessageBox(desktop_, owner_, QMessageBox::NoIcon, QString::fromStdString(text));
}

void QtMessageBoxes::Error(const std::string& text) {
    ShowMessageBox(desktop_, owner_, QMessageBox::Critical, QString::fromStdString(text));
}

}  // namespace harvola::qt
