#pragma once
// Shared by the window's tests: the dialog opened on a clean slate over a
// desktop the test answers (message boxes recorded, folder choices queued),
// and its controls found by id.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QListWidget>
#include <QSettings>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FakeDesktop.h"
#include "settings/QtGameFolderStore.h"
#include "qt/PlaylistDlg.h"
#include "session/ControlIds.h"

using namespace harvola;
using namespace harvola::qt;

namespace uitest {

inline void ClearRememberedFolder() {
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(harvola::kCompanyKey),
              QCoreApplication::applicationName())
        .clear();
}

inline QString RememberedFolder() {
    return QString::fromStdString(harvola::QtGameFolderStore(QCoreApplication::applicationName().toStdString()).Read());
}

// The object name of the control with a named id (session/ControlIds.h), as
// the window gives it to every control it addresses.
inline QString ObjectName(int id) { return QStringLiteral("id%1").arg(id); }

class DialogTest : public ::testing::Test {
public:
    void SetUp() override {
        ClearRememberedFolder();
        std::filesystem::remove("hvq.log");
        Open();
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove("hvq.log", ignored);
    }

    void Open() {
        dialog = std::make_unique<CPlaylistDlg>(desktop);
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    template <typename Widget = QWidget>
    Widget* Control(int id) const {
        auto* widget = dialog->findChild<Widget*>(ObjectName(id));
        EXPECT_NE(widget, nullptr) << ObjectName(id).toStdString();
        return widget;
    }

    void Click(int id) { QTest::mouseClick(Control(id), Qt::LeftButton); }

    QStringList Lines(int listId) const {
        QStringList lines;
        auto* list = Control<QListWidget>(listId);
        for (int row = 0; row < list->count(); ++row) lines << list->item(row)->text();
        return lines;
    }
    JobSettings& Settings() { return dialog->Session().Settings(); }

    // The game folder as a choice in the folder browser, so the settings hold it.
    void ChooseGameFolder(const std::string& folder) {
        folders.answers.push_back(QString::fromStdString(folder));
        Click(IDC_BROWSE);
    }

    FakeDesktop desktop;
    BoxRecorder& boxes = desktop.boxes;
    FolderAnswers& folders = desktop.folders;
    std::unique_ptr<CPlaylistDlg> dialog;
};

// Sends a drag over and a drop on a widget, as the desktop delivers them.
struct DropResult {
    bool enterAccepted = false;
    bool dropAccepted = false;
};

inline DropResult DragAndDrop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPointF at = QRectF(target->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
}

}  // namespace uitest
