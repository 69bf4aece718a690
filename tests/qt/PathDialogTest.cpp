// The folder browser wrapper with the chooser answered by the test.
#include <gtest/gtest.h>

#include <QDir>

#include "FakeDesktop.h"
#include "qt/PathDialog.h"

using namespace harvola;
using namespace harvola::qt;

TEST(PathDialog, ReportsAChoiceAsOkAndACancelAsCancel) {
    uitest::FakeDesktop desktop;
    desktop.folders.answers.push_back(QStringLiteral("/games/ZAQ"));

    CPathDialog chosen(desktop);
    // The results are the numbers of the Windows dialog buttons: 1 is IDOK and 2 is IDCANCEL.
    EXPECT_EQ(chosen.BrowseForFolder("Title", "/start", nullptr), 1);
    // The path comes back with the platform's own separators.
    EXPECT_EQ(chosen.GetPath(), QDir::toNativeSeparators("/games/ZAQ"));
    ASSERT_EQ(desktop.folders.requests.size(), 1u);
    const CPathDialog::FolderRequest& seen = desktop.folders.requests[0];
    EXPECT_EQ(seen.title, "Title");
    EXPECT_EQ(seen.startFolder, "/start");

    // A chooser can cancel in two ways, with no value or with a null string. Both must give 2 and
    // leave the path empty.
    for (std::optional<QString> cancel : {std::optional<QString>(), std::optional<QString>(QString())}) {
        desktop.folders.answers.push_back(cancel);
        CPathDialog cancelled(desktop);
        EXPECT_EQ(cancelled.BrowseForFolder("Title", QString(), nullptr), 2);
        EXPECT_EQ(cancelled.GetPath(), "");
    }
}
