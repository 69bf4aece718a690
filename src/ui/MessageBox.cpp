#include "ui/MessageBox.h"

#include <QCoreApplication>

namespace ui {

namespace {

MessageBoxRunner& Runner() {
    static MessageBoxRunner runner;
    return runner;
}

}  // namespace

void SetMessageBoxRunner(MessageBoxRunner runner) { Runner() = std::move(runner); }

void ShowMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok, owner);
    if (Runner()) {
        Runner()(box);
    } else {
        box.exec();
    }
}

void QtMessageBoxes::Exclamation(const std::string& text) {
    ShowMessageBox(owner_, QMessageBox::Warning, QString::fromStdString(text));
}

void QtMessageBoxes::Plain(const std::string& text) {
    ShowMessageBox(owner_, QMessageBox::NoIcon, QString::fromStdString(text));
}

void QtMessageBoxes::Error(const std::string& text) {
    ShowMessageBox(owner_, QMessageBox::Critical, QString::fromStdString(text));
}

}  // namespace ui
