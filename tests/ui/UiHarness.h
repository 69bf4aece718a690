/*
 * Lets tests drive the real window without a person at the screen. Two recorder objects install
 * process-wide hooks for message boxes and the folder browser, keep what was asked, and remove the
 * hooks when destroyed. The fixture owns both along with the dialog, and clears the stored
 * settings and the log before it opens the window. Tests then queue folder answers, click controls
 * by object name, and read back list lines, recorded boxes or the remembered folder.
 */
#pragma once
// Shared by the window's tests: message boxes answered and recorded, the
// dialog opened on a clean slate, and its controls found by id.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "settings/QtGameFolderStore.h"
#include "ui/MessageBox.h"
#include "ui/PathDialog.h"
#include "ui/PlaylistDlg.h"

namespace uitest {

struct ShownBox {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
};

// Every box the window shows is recorded and answered with OK at once.
class BoxRecorder {
public:
    BoxRecorder() {
        ui::SetMessageBoxRunner([this](QMessageBox& box) {
            boxes.push_back({box.icon(), box.windowTitle(), box.text(), box.standardButtons()});
        });
    }
    ~BoxRecorder() { ui::SetMessageBoxRunner({}); }
    // The installed hook holds this object's address, so a copy would not receive the boxes, and
    // its destructor would remove the hook early.
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (const ShownBox& box : boxes) texts.push_back(box.text);
        return texts;
    }

    std::vector<ShownBox> boxes;
};

// Wipes all the application's settings in this user scope, not just the folder.
inline void ClearRememberedFolder() {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(harvola::kCompanyKey),
              QCoreApplication::applicationName())
        .clear();
}

inline QString RememberedFolder() {
    return QString::fromStdString(harvola::QtGameFolderStore(QCoreApplication::applicationName().toStdString()).Read());
}

// The folder browser answers with the queued choices; nullopt is a cancel.
class FolderAnswers {
public:
    FolderAnswers() {
        CPathDialog::SetFolderChooser([this](const CPathDialog::FolderRequest& request) {
            requests.push_back(request);
            // Answers are used up in order, and an empty queue cancels. With one folder queued,
            // the first request gets it and the second is cancelled.
            std::optional<QString> answer = answers.empty() ? std::nullopt : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return answer;
        });
    }
    ~FolderAnswers() { CPathDialog::SetFolderChooser({}); }
    FolderAnswers(const FolderAnswers&) = delete;
    FolderAnswers& operator=(const FolderAnswers&) = delete;

    std::vector<std::optional<QString>> answers;
    std::vector<CPathDialog::FolderRequest> requests;
};

class DialogTest : public ::testing::Test {
public:
    void SetUp() override {
        // Clearing comes before opening so that a folder remembered by an earlier test is gone
        // when the dialog is built.
        ClearRememberedFolder();
        std::filesystem::remove("hvq.log");
        Open();
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove("hvq.log", ignored);
    }

    // May be called again within a test: the new dialog is built before the old one is destroyed.
    void Open() {
        dialog = std::make_unique<CPlaylistDlg>();
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    template <typename Widget = QWidget>
    Widget* Control(const char* name) const {
        auto* widget = dialog->findChild<Widget*>(QString::fromLatin1(name));
        // A missing control is reported as a failure, and null is returned.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    void Click(const char* name) { QTest::mouseClick(Control(name), Qt::LeftButton); }

    QStringList Lines(const char* listName) const {
        QStringList lines;
        auto* list = Control<QListWidget>(listName);
        for (int row = 0; row < list->count(); ++row) lines << list->item(row)->text();
        return lines;
    }
    JobSettings& Settings() { return dialog->Session().Settings(); }

    // The game folder as a choice in the folder browser, so the settings hold it.
    void ChooseGameFolder(const std::string& folder) {
        // Queued before the click, because the browser asks for its answer while the click is
        // handled.
        folders.answers.push_back(QString::fromStdString(folder));
        Click("id1004");
    }

    // Declared before the dialog so that they are destroyed after it, leaving the hooks in place
    // while the window closes.
    BoxRecorder boxes;
    FolderAnswers folders;
    std::unique_ptr<CPlaylistDlg> dialog;
};

}  // namespace uitest
