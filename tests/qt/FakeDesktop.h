#pragma once
// The desktop as the window's tests answer it in the user's place: message
// boxes recorded and answered with OK at once, links recorded and opened or
// refused, the folder browser and the file dialogs answered from queued
// choices.
#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

#include "qt/DesktopServices.h"
#include "qt/QtDesktopServices.h"

using namespace harvola;
using namespace harvola::qt;

namespace uitest {

struct ShownBox {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
};

class BoxRecorder {
public:
    void Record(const QMessageBox& box) {
        boxes.push_back({box.icon(), box.windowTitle(), box.text(), box.standardButtons()});
    }

    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (const ShownBox& box : boxes) texts.push_back(box.text);
        return texts;
    }

    std::vector<ShownBox> boxes;
};

// The queued choices answer in order; none left, or nullopt, is a cancel.
template <typename Request>
class QueuedAnswers {
public:
    std::optional<QString> Answer(const Request& request) {
        requests.push_back(request);
        std::optional<QString> answer = answers.empty() ? std::nullopt : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return answer;
    }

    std::vector<std::optional<QString>> answers;
    std::vector<Request> requests;
};

using FolderAnswers = QueuedAnswers<qt::FolderRequest>;

class FakeDesktop final : public qt::DesktopServices {
public:
    bool OpenUrl(const QUrl& url) override {
        opened.push_back(url);
        return openSucceeds;
    }
    std::optional<QString> ChooseFolder(const qt::FolderRequest& request) override { return folders.Answer(request); }
    void RunMessageBox(QMessageBox& box) override {
        if (realMessageBoxes) {
            real_.RunMessageBox(box);
            return;
        }
        boxes.Record(box);
    }

    std::vector<QUrl> opened;
    bool openSucceeds = true;
    FolderAnswers folders;
    BoxRecorder boxes;
    // Runs the boxes as the program does (modal, until closed) instead of recording them.
    bool realMessageBoxes = false;

private:
    qt::QtDesktopServices real_;
};

}  // namespace uitest
