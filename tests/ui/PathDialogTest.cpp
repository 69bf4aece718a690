// The folder browser wrapper with the chooser answered by the test.
#include <gtest/gtest.h>

#include <QDir>

#include "ui/PathDialog.h"

TEST(PathDialog, ReportsAChoiceAsOkAndACancelAsCancel) {
    // The chooser captures this variable by reference, so assigning to it later changes what the
    // next dialog gets without installing a new chooser.
    std::optional<QString> answer = QStringLiteral("/games/ZAQ");
    CPathDialog::FolderRequest seen;
    CPathDialog::SetFolderChooser([&](const CPathDialog::FolderRequest& request) {
        seen = request;
        return answer;
    });

    CPathDialog chosen;
    EXPECT_EQ(chosen.BrowseForFolder("Title", "/start", 9, nullptr), 1);
    EXPECT_EQ(chosen.GetPath(), QDir::toNativeSeparators("/games/ZAQ"));
    EXPECT_EQ(seen.title, "Title");
    EXPECT_EQ(seen.startFolder, "/start");
    EXPECT_EQ(seen.flags, 9u);

    // An absent answer and a present but null string must both count as a cancel: result 2 and an
    // empty path.
    for (std::optional<QString> cancel : {std::optional<QString>(), std::optional<QString>(QString())}) {
        answer = cancel;
        CPathDialog cancelled;
        EXPECT_EQ(cancelled.BrowseForFolder("Title", QString(), 9, nullptr), 2);
        EXPECT_EQ(cancelled.GetPath(), "");
    }
    // The chooser is set on the class, not on one dialog, and refers to this test's locals, so it
    // is taken out before they go.
    CPathDialog::SetFolderChooser({});
}

TEST(PathDialog, ChooseFileShowsTheOpenOrSaveDialogByTheFlag) {
    std::vector<bool> asked;
    std::optional<QString> answer = QStringLiteral("/music/a.mp3");
    CPathDialog::SetFileChooser([&](bool open) {
        asked.push_back(open);
        return answer;
    });
    // The first call leaves the flag untouched and so also checks that a new dialog opens rather
    // than saves; asked then holds true, false.
    CPathDialog dialog;
    EXPECT_EQ(dialog.ChooseFile(), 1);
    EXPECT_EQ(dialog.GetFilePath(), QDir::toNativeSeparators("/music/a.mp3"));
    dialog.m_bOpenFileDialog = false;
    answer.reset();
    EXPECT_EQ(dialog.ChooseFile(), 2);
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    CPathDialog::SetFileChooser({});
}
