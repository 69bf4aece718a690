// The main window on the offscreen platform: real widgets, real files in
// temporary folders, real MP3 files made by lame; only the desktop (the
// folder browser, the links' opener and the message boxes) is answered by
// the test.
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "playlist/MusicFolder.h"
#include "support/Fixtures.h"
#include "support/NeedsRoot.h"
#include "support/TmpfsMount.h"
#include "qt/LinkStatic.h"
#include "qt/Widgets.h"
#include "UiHarness.h"

using namespace harvola;
using namespace harvola::qt;

namespace fs = std::filesystem;
using uitest::DialogTest;

namespace {

// These texts are repeated here on purpose of comparison with the boxes the window shows, so a
// changed wording or range fails the tests that use them.
const QString kNotAnInteger = QStringLiteral("Please enter an integer.");
const QString kOutOfRange = QStringLiteral("Please enter an integer between 1 and 512.");

// Takes its list by value, so the caller's order is untouched.
QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

// Makes the parent folders as well, so tests can name nested paths directly. The file is empty,
// which will do for tests that never build from it.
void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    fixtures::WriteBytes(path, "");
}

// Gives the names in path order, so the result can be held against the lines of the track list.
QStringList FileNames(const std::vector<std::string>& paths) {
    QStringList names;
    for (const std::string& path : paths) names << QString::fromStdString(fs::path(path).filename().string());
    return names;
}

}  // namespace

TEST_F(DialogTest, StartsWithTheStoredFolderGameplayTenAndReady) {
    EXPECT_EQ(dialog->windowTitle(), "Harvola");
    EXPECT_EQ(Control<QLineEdit>(IDC_GAME_FOLDER)->text(), "");
    auto* type = Control<QComboBox>(IDC_PLAYLIST_TYPE);
    ASSERT_EQ(type->count(), 2);
    EXPECT_EQ(type->itemText(0), "Gameplay");
    EXPECT_EQ(type->itemText(1), "Login Screen");
    EXPECT_EQ(type->currentText(), "Gameplay");
    EXPECT_EQ(Control<QLineEdit>(IDC_MAX_SIZE)->text(), "10");
    // The edit and the settings are checked apart, because the value moves between them in a
    // separate step that can fail.
    EXPECT_EQ(Settings().m_nMaxSizeMb, 10);
    for (int box : {IDC_ALLOW_VBR, IDC_USE_FILE_NAMES, IDC_DEBUG, IDC_SAVE_LOG}) {
        EXPECT_FALSE(Control<QAbstractButton>(box)->isChecked()) << box;
    }
    EXPECT_EQ(Lines(IDC_STATUS_LIST), QStringList{"Ready..."});
    EXPECT_EQ(Control<QListWidget>(IDC_STATUS_LIST)->currentRow(), 0);
    EXPECT_TRUE(Lines(IDC_TRACK_LIST).isEmpty());
    // The save-log box is the first tab stop of the table, so the focus starts there.
    EXPECT_EQ(QApplication::focusWidget(), Control(IDC_SAVE_LOG));
    EXPECT_TRUE(Control<QPushButton>(IDOK)->isDefault());
    EXPECT_TRUE(boxes.boxes.empty());
    // The path is relative, so this looks in the test's working directory.
    EXPECT_FALSE(fs::exists("hvq.log")) << "saving the log is off at start-up";

    EXPECT_FALSE(dialog->windowIcon().isNull());
    // Equal minimum and maximum sizes are what fixes the size of the window.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "the window is not resizable";
    EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    auto* web = Control<CLinkStatic>(IDC_LINK_WEB);
    auto* mail = Control<CLinkStatic>(IDC_LINK_MAIL);
    // The captions are shortened for the eye, while the targets carry the scheme the desktop needs
    // to pick a program. The tool tips show the targets.
    EXPECT_EQ(web->text(), "harvola.dev");
    EXPECT_EQ(web->Target(), "https://harvola.dev/");
    EXPECT_EQ(web->toolTip(), "https://harvola.dev/");
    EXPECT_EQ(mail->text(), "team@harvola.dev");
    EXPECT_EQ(mail->Target(), "mailto:team@harvola.dev");
    EXPECT_EQ(mail->toolTip(), "mailto:team@harvola.dev");
}

TEST_F(DialogTest, TabWalksTheControlsInTemplateOrder) {
    QStringList expected;
    // The walk starts from the save-log box, so that box comes last here, when the final Tab has
    // gone all the way round. The ids are written out and not read from the table, so reordering
    // the table fails this test.
    for (int id : {IDC_DEBUG, IDC_GAME_FOLDER, IDC_BROWSE, IDC_PLAYLIST_TYPE, IDC_MAX_SIZE, IDC_ALLOW_VBR,
                   IDC_USE_FILE_NAMES, IDC_CONVERT, IDC_EVEN_LOUDNESS, IDC_START, IDC_RESET_PLAYLIST, IDOK, IDC_TRACK_LIST, IDC_STATUS_LIST,
                   IDC_RANDOMIZE, IDC_SAVE_LOG}) {
        expected << uitest::ObjectName(id);
    }
    QStringList visited;
    for (int step = 0; step < expected.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(DialogTest, EveryTextFitsItsControlAndEveryControlTheWindow) {
    const QRect client = dialog->rect();
    // Direct children only: the inner parts of lists and edits have geometry relative to their own
    // parents and cannot be held against the window's rectangle.
    for (QWidget* widget : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QString name = widget->objectName();
        EXPECT_TRUE(client.contains(widget->geometry())) << name.toStdString();
        const QFontMetrics metrics = widget->fontMetrics();
        // The check box is measured in its own text area with its own flags, as it may break its
        // text over several lines. boundingRect grows past the area when the wrapped text is too
        // tall, and contains() then fails.
        if (auto* box = qobject_cast<qt::WrappingCheckBox*>(widget)) {
            const QRect area = box->TextRect();
            const QRect needed = metrics.boundingRect(area, qt::WrappingCheckBox::kTextFlags, box->text());
            EXPECT_TRUE(area.contains(needed)) << name.toStdString();
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            // The style keeps a margin on both sides of the caption, so it counts twice.
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin);
            EXPECT_LE(metrics.horizontalAdvance(button->text()) + 2 * margin, button->width()) << name.toStdString();
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            const QRect needed = metrics.boundingRect(label->contentsRect(),
                                                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label->text());
            EXPECT_TRUE(label->contentsRect().contains(needed)) << name.toStdString();
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            // A title may take at most half of the frame's width.
            EXPECT_LE(metrics.horizontalAdvance(group->title()), group->width() / 2) << name.toStdString();
        }
    }
}

TEST_F(DialogTest, EveryChangeOfTheSizeFieldIsChecked) {
    auto* size = Control<QLineEdit>(IDC_MAX_SIZE);
    size->setFocus();
    // The cursor goes behind the "10" with nothing selected, so that the first Backspace takes
    // just the 0.
    size->end(false);
    struct Step {
        const char* what;
        std::function<void()> act;
        QString text;
        int32_t sizeMb;
        QString message;  // empty: no box
    };
    // The steps build on each other: each starts from the text, the selection and the stored size
    // the one before left. An empty field keeps the stored size at 1, because there is no number
    // to take. 600 is stored although it is out of range, and the message follows.
    const std::vector<Step> steps = {
        {"backspace", [&] { QTest::keyClick(size, Qt::Key_Backspace); }, "1", 1, ""},
        {"backspace on the last digit", [&] { QTest::keyClick(size, Qt::Key_Backspace); }, "", 1, kNotAnInteger},
        {"6", [&] { QTest::keyClick(size, Qt::Key_6); }, "6", 6, ""},
        {"60", [&] { QTest::keyClick(size, Qt::Key_0); }, "60", 60, ""},
        {"600", [&] { QTest::keyClick(size, Qt::Key_0); }, "600", 600, kOutOfRange},
        {"typed letters are refused", [&] { QTest::keyClicks(size, "ab"); }, "600", 600, ""},
        {"pasted digits and letters",
         [&] {
             // Typing lets no letters in, but pasting does. The field then keeps "12abc" and the
             // stored size is the number it starts with, 12.
             QApplication::clipboard()->setText("12abc");
             size->selectAll();
             size->paste();
         },
         "12abc", 12, ""},
    };
    for (const Step& step : steps) {
        // Each step is judged by its own boxes alone.
        boxes.boxes.clear();
        step.act();
        EXPECT_EQ(size->text(), step.text) << step.what;
        EXPECT_EQ(Settings().m_nMaxSizeMb, step.sizeMb) << step.what;
        if (step.message.isEmpty()) {
            EXPECT_TRUE(boxes.boxes.empty()) << step.what;
            continue;
        }
        // The checks below read the first box, so there must be one, and a second would mean the
        // same change was reported twice.
        ASSERT_EQ(boxes.boxes.size(), 1u) << step.what;
        EXPECT_EQ(boxes.boxes[0].text, step.message);
        EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(boxes.boxes[0].caption, QCoreApplication::applicationName());
        EXPECT_EQ(boxes.boxes[0].buttons, QMessageBox::Ok);
        // The rejected value is ready to be typed over.
        EXPECT_TRUE(size->hasFocus()) << step.what;
        // With the whole text selected, the next key replaces it: after the emptied field a 6
        // gives "6", and after 600 the paste replaces everything.
        EXPECT_EQ(size->selectedText(), step.text) << step.what;
    }
}

TEST_F(DialogTest, CheckBoxClickWithAnInvalidSizeTakesOnlyTheBoxesBeforeIt) {
    Control<QLineEdit>(IDC_MAX_SIZE)->setText("0");
    // Setting the text to 0 has already raised a message, which is not to be counted with the
    // clicks.
    boxes.boxes.clear();
    for (int box : {IDC_ALLOW_VBR, IDC_USE_FILE_NAMES, IDC_SAVE_LOG, IDC_DEBUG}) Click(box);

    // The widgets themselves all show a tick. What differs below is how far each click's transfer
    // got.
    for (int box : {IDC_ALLOW_VBR, IDC_USE_FILE_NAMES, IDC_SAVE_LOG, IDC_DEBUG}) {
        EXPECT_TRUE(Control<QAbstractButton>(box)->isChecked()) << box;
    }
    // The transfer goes through the controls in a fixed order and stops at the refused size. The
    // VBR and file-name boxes come before the size and are taken, the log and debug boxes come
    // after it and are not.
    EXPECT_EQ(Settings().m_bAllowVbr, 1);
    EXPECT_EQ(Settings().m_bUseFileNames, 1);
    EXPECT_EQ(Settings().m_bSaveLog, 0);
    EXPECT_EQ(Settings().m_bDebug, 0);
    // One message for each of the four clicks.
    EXPECT_EQ(boxes.Texts(), std::vector<QString>(4, kOutOfRange));
}

TEST_F(DialogTest, ExitAndEnterCloseOnlyWithAValidSizeWhileEscapeAndCloseAlwaysDo) {
    struct Case {
        const char* what;
        const char* sizeText;  // nullptr: leave the start-up "10"
        std::function<void(DialogTest&)> act;
        bool closes;
        // Rejected is also the result of a dialog nobody has closed yet, so closes is needed to
        // tell a window that stayed open from one that was cancelled.
        int result;
        std::vector<QString> messages;
    };
    // Makes the action for one control. The id is captured by value, because the inner function is
    // run after this one has returned.
    auto enterOn = [](int id) {
        return [id](DialogTest& test) {
            QWidget* widget = test.Control(id);
            widget->setFocus();
            QTest::keyClick(widget, Qt::Key_Return);
        };
    };
    // Enter reaches the default button from edits, lists and check boxes alike, so it is checked
    // like a click on Exit. Escape and the close box skip the size check and bring no message.
    const std::vector<Case> cases = {
        {"Exit", nullptr, [](DialogTest& t) { t.Click(IDOK); }, true, QDialog::Accepted, {}},
        {"Exit, invalid size", "700", [](DialogTest& t) { t.Click(IDOK); }, false, QDialog::Rejected, {kOutOfRange}},
        {"Enter in the folder edit", nullptr, enterOn(IDC_GAME_FOLDER), true, QDialog::Accepted, {}},
        {"Enter in the type box", nullptr, enterOn(IDC_PLAYLIST_TYPE), true, QDialog::Accepted, {}},
        {"Enter in the track list", nullptr, enterOn(IDC_TRACK_LIST), true, QDialog::Accepted, {}},
        {"Enter on a check box", nullptr, enterOn(IDC_ALLOW_VBR), true, QDialog::Accepted, {}},
        {"Enter in the size edit, invalid", "", enterOn(IDC_MAX_SIZE), false, QDialog::Rejected, {kNotAnInteger}},
        {"Escape, invalid size",
         "700",
         [](DialogTest& t) { QTest::keyClick(t.Control(IDC_GAME_FOLDER), Qt::Key_Escape); },
         true,
         QDialog::Rejected,
         {}},
        {"close box, invalid size", "700", [](DialogTest& t) { t.dialog->close(); }, true, QDialog::Rejected, {}},
    };
    for (const Case& c : cases) {
        // Each case gets a window of its own, since the one before may have closed it or left a
        // refused size behind.
        Open();
        if (c.sizeText) Control<QLineEdit>(IDC_MAX_SIZE)->setText(c.sizeText);
        // Putting an invalid size in brings a message of its own. Only those the action causes are
        // to be compared.
        boxes.boxes.clear();
        c.act(*this);
        EXPECT_EQ(dialog->isVisible(), !c.closes) << c.what;
        EXPECT_EQ(dialog->result(), c.result) << c.what;
        EXPECT_EQ(boxes.Texts(), c.messages) << c.what;
    }
}

TEST_F(DialogTest, DroppedFilesAndFoldersJoinTheTrackListInDragOrder) {
    fixtures::TempDir dir;
    const std::string single = dir.Join("Single One.MP3");
    // The upper-case extension is deliberate: it must count as an MP3 all the same.
    Touch(single);
    Touch(dir.Join("album/b.mp3"));
    Touch(dir.Join("album/a.ogg"));
    Touch(dir.Join("album/cover.jpg"));
    Touch(dir.Join("notes.txt"));

    // An item view receives its drops in the viewport, so the drag goes there and not to the list
    // itself. The web address and the text file are passed over without spoiling the rest of the
    // drop.
    const uitest::DropResult result = uitest::DragAndDrop(
        Control<QListWidget>(IDC_TRACK_LIST)->viewport(),
        {QUrl::fromLocalFile(QString::fromStdString(single)), QUrl(QStringLiteral("https://example.com/web.mp3")),
         QUrl::fromLocalFile(QString::fromStdString(dir.Join("album")) + "/"),
         QUrl::fromLocalFile(QString::fromStdString(dir.Join("notes.txt"))),
         QUrl::fromLocalFile(QString::fromStdString(single))});
    EXPECT_TRUE(result.enterAccepted);
    EXPECT_TRUE(result.dropAccepted);
    // The folder is replaced by its music files in name order, a.ogg before b.mp3 although b was
    // made first, at the place the folder had in the drag. The file dragged twice is listed twice.
    const std::vector<std::string> expected = {single, dir.Join("album/a.ogg"), dir.Join("album/b.mp3"), single};
    EXPECT_EQ(dialog->Session().Tracks().Paths(), expected);
    EXPECT_EQ(Lines(IDC_TRACK_LIST), (QStringList{"Single One.MP3", "a.ogg", "b.mp3", "Single One.MP3"}));
}

TEST_F(DialogTest, OnlyTheTrackListTakesDrops) {
    auto* tracks = Control<QListWidget>(IDC_TRACK_LIST);
    EXPECT_FALSE(dialog->acceptDrops());
    // This search goes down through all levels, because a line edit accepts drops by default in Qt
    // and the viewports inside the lists count as well.
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        const bool trackList = widget == tracks || widget == tracks->viewport();
        EXPECT_EQ(widget->acceptDrops(), trackList)
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
    // A drag that carries no local file is refused by the list as well.
    const uitest::DropResult web = uitest::DragAndDrop(tracks->viewport(), {QUrl(QStringLiteral("https://example.com/a.mp3"))});
    EXPECT_FALSE(web.enterAccepted);
    EXPECT_FALSE(web.dropAccepted);
    EXPECT_TRUE(dialog->Session().Tracks().Paths().empty());
}

// A drop with the convert box off says in one line what it passed over;
// with the box ticked the same drop takes the files and says nothing.
TEST_F(DialogTest, ADropOfOtherFormatsWithTheConvertBoxOffSaysSoInOneLine) {
    fixtures::TempDir dir;
    // Two FLAC files and one M4A make the 3 in the message, where each format is named once. The
    // MP3 is taken, and the picture is not counted as it is no music at all.
    for (const char* name : {"album/a.flac", "album/b.flac", "album/c.m4a", "album/d.mp3", "album/cover.jpg"}) {
        Touch(dir.Join(name));
    }
    const QString line = QStringLiteral(
        "Left out 3 files in formats the game cannot play (FLAC, M4A). Tick \"Convert other formats and VBR files "
        "to MP3 (slower)\" and drop them again.");
    auto* tracks = Control<QListWidget>(IDC_TRACK_LIST);
    const QList<QUrl> album = {QUrl::fromLocalFile(QString::fromStdString(dir.Join("album")))};
    EXPECT_TRUE(uitest::DragAndDrop(tracks->viewport(), album).dropAccepted);
    // Exactly one line for the whole drop, not one for each file.
    EXPECT_EQ(Lines(IDC_STATUS_LIST).count(line), 1);
    EXPECT_EQ(Lines(IDC_TRACK_LIST), QStringList{"d.mp3"});

    // The second drop adds to the list and does not replace it: d.mp3 from the first, then all
    // four music files of the album, which makes 5 with d.mp3 in it twice.
    Click(IDC_CONVERT);
    const qsizetype before = Lines(IDC_STATUS_LIST).size();
    EXPECT_TRUE(uitest::DragAndDrop(tracks->viewport(), album).dropAccepted);
    EXPECT_EQ(Lines(IDC_STATUS_LIST).size(), before);
    EXPECT_EQ(Lines(IDC_TRACK_LIST).size(), 5);
}

TEST_F(DialogTest, RandomizeReordersBothListsTogether) {
    fixtures::TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        // The numbers are padded to two digits, t00 to t39, so that the names are all of one
        // length.
        paths.push_back(dir.Join(QStringLiteral("t%1.mp3").arg(i, 2, 10, QChar('0')).toStdString()));
        Touch(paths.back());
    }
    paths.push_back(paths.front());  // the same file twice stays twice
    dialog->OnDropFiles(paths);
    const QStringList before = Lines(IDC_TRACK_LIST);

    Click(IDC_RANDOMIZE);

    const QStringList after = Lines(IDC_TRACK_LIST);
    // Equal when sorted means that nothing was lost, added or merged, the doubled file included.
    EXPECT_EQ(Sorted(after), Sorted(before));
    // A shuffle could in principle give back the same order, but with 41 entries the chance is too
    // small to matter.
    EXPECT_NE(after, before);
    EXPECT_EQ(after, FileNames(dialog->Session().Tracks().Paths())) << "line i shows path i";
}

TEST_F(DialogTest, StartBuildsThePlaylistAndShowsItsNewestLine) {
    fixtures::TempDir dir;
    const std::string game = dir.Join("ZAQ");
    fs::create_directories(game);
    fs::create_directories(dir.Join("songs"));
    fixtures::EncodeMp3(dir, "songs/one.mp3", 1.5, {"-b", "128"});
    fixtures::EncodeMp3(dir, "songs/two.mp3", 1.5, {"-b", "128"});
    // The folder is dropped, not the files, so the build gets its tracks by way of the folder
    // search.
    dialog->OnDropFiles({dir.Join("songs")});
    ChooseGameFolder(game);

    Click(IDC_START);
    QCoreApplication::processEvents();  // the dialog's loop, once the click's handler is over

    const std::string music = MusicFolderPath(game);
    EXPECT_TRUE(fs::exists(music + "/inflight.m3u"));
    EXPECT_TRUE(fs::exists(music + "/HVRFileG00000.mp3"));
    EXPECT_TRUE(fs::exists(music + "/HVRFileG00001.mp3"));
    const QStringList status = Lines(IDC_STATUS_LIST);
    EXPECT_TRUE(status.contains("Finished")) << status.join('\n').toStdString();
    auto* statusList = Control<QListWidget>(IDC_STATUS_LIST);
    // The next check reads currentItem(), which is null when no row is selected.
    ASSERT_EQ(statusList->currentRow(), status.size() - 1) << "the newest line is selected";
    EXPECT_TRUE(statusList->viewport()->rect().contains(statusList->visualItemRect(statusList->currentItem())))
        << "and in view";
    // A value above 0 shows that the list had outgrown its view and was scrolled, so being in view
    // was not a matter of course.
    EXPECT_GT(statusList->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(dialog->IsBuilding());
    EXPECT_EQ(Lines(IDC_TRACK_LIST), (QStringList{"one.mp3", "two.mp3"})) << "the track list stays for the next build";

    Click(IDC_RESET_PLAYLIST);  // the window takes input again
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{kPlaylistRestored});
}

TEST_F(DialogTest, StartAndResetUseTheFolderTypedOverTheRememberedOne) {
    fixtures::TempDir dir;
    const std::string remembered = dir.Join("Old ZAQ");
    const std::string typed = dir.Join("New ZAQ");
    fs::create_directories(remembered + "/res/Sound/Music");
    // A file with known content stands in the remembered folder, so any write or delete in the
    // wrong place shows up.
    fixtures::WriteBytes(remembered + "/res/Sound/Music/HVRFileG00000.mp3", "the old folder's copy");
    fs::create_directories(typed);
    fixtures::EncodeMp3(dir, "one.mp3", 1.0, {"-b", "128"});
    dialog->OnDropFiles({dir.Join("one.mp3")});
    // The browse puts the old folder into the settings. Typing below changes the edit alone, so
    // Start has to read the window again to find the new one.
    ChooseGameFolder(remembered);

    auto* folder = Control<QLineEdit>(IDC_GAME_FOLDER);
    folder->selectAll();
    QTest::keyClicks(folder, QString::fromStdString(typed));
    Click(IDC_START);
    EXPECT_TRUE(fs::exists(typed + "/res/Sound/Music/inflight.m3u"));
    EXPECT_EQ(fixtures::ReadBytes(remembered + "/res/Sound/Music/HVRFileG00000.mp3"), "the old folder's copy");

    // Reset has to follow the typed folder too. It deletes files, and with the remembered path it
    // would empty the wrong folder.
    Click(IDC_RESET_PLAYLIST);
    EXPECT_TRUE(fs::is_empty(typed + "/res/Sound/Music"));
    EXPECT_EQ(fixtures::ReadBytes(remembered + "/res/Sound/Music/HVRFileG00000.mp3"), "the old folder's copy");
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{kPlaylistRestored});
}

TEST_F(DialogTest, StartWithARefusedSizeShowsTheSizeMessageAndDoesNothingElse) {
    fixtures::TempDir dir;
    const std::string game = dir.Join("ZAQ");
    const std::string music = game + "/res/Sound/Music";
    // A whole earlier playlist with its copy is laid out first. Comparing the bytes afterwards
    // shows that the refused Start came to a stop before it touched the music folder.
    const std::string before = "#EXTM3U\r\n#EXTINF:1,old\r\nHVRFileG00000.mp3\r\n";
    fs::create_directories(music);
    fixtures::WriteBytes(music + "/inflight.m3u", before);
    fixtures::WriteBytes(music + "/HVRFileG00000.mp3", "old copy");
    fixtures::EncodeMp3(dir, "one.mp3", 1.0, {"-b", "128"});
    dialog->OnDropFiles({dir.Join("one.mp3")});
    ChooseGameFolder(game);

    Control<QLineEdit>(IDC_MAX_SIZE)->setText("0");  // refused at once, then Start
    // The message from setting the text is dropped, so the one found below comes from Start.
    boxes.boxes.clear();
    const QStringList statusBefore = Lines(IDC_STATUS_LIST);
    Click(IDC_START);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{kOutOfRange});
    // No new status line either: the size is checked before the build says anything.
    EXPECT_EQ(Lines(IDC_STATUS_LIST), statusBefore);
    EXPECT_EQ(fixtures::ReadBytes(music + "/inflight.m3u"), before);
    EXPECT_EQ(fixtures::ReadBytes(music + "/HVRFileG00000.mp3"), "old copy");
}

TEST_F(DialogTest, StartWithoutAGameFolderAsksForOne) {
    Click(IDC_START);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, kChooseFolderFirst);
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Warning);
    // The list still holds nothing but its first line, so the build never began.
    EXPECT_EQ(Lines(IDC_STATUS_LIST), QStringList{"Ready..."});
}

TEST_F(DialogTest, FailedFileWriteShowsOneErrorBoxAndTheWindowStaysUsable) {
    SKIP_UNLESS_ROOT("a tmpfs mount as a full disk");
    fixtures::TempDir dir;
    const std::string game = dir.Join("ZAQ");
    // A disk too small for the copy, which fails part-way. (A log that
    // cannot be written is no failure: the build goes on without it.)
    fixtures::TmpfsMount disk(game, "size=8k");
    // Where the mount cannot be made, the test is skipped, since without the small disk nothing
    // would fail.
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    // Two seconds at 128 kbit/s are about 32000 bytes, four times what the 8k disk holds. The
    // source lies outside the mount, so encoding works and it is the copy that runs out of room.
    dialog->OnDropFiles({fixtures::EncodeMp3(dir, "one.mp3", 2.0, {"-b", "128"})});
    ChooseGameFolder(game);

    Click(IDC_START);

    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.boxes[0].caption, QCoreApplication::applicationName());
    EXPECT_TRUE(boxes.boxes[0].text.startsWith("Disk full while accessing")) << boxes.boxes[0].text.toStdString();
    // The message has to name the file being written, not the track it came from.
    EXPECT_TRUE(boxes.boxes[0].text.contains("HVRFileG00000.mp3")) << boxes.boxes[0].text.toStdString();
    EXPECT_FALSE(dialog->IsBuilding());
    // A click that reaches the settings shows that the controls are enabled again and that the
    // transfer still works.
    Click(IDC_DEBUG);
    EXPECT_EQ(Settings().m_bDebug, 1) << "the window takes input after the failure";
}

TEST_F(DialogTest, ResetEmptiesTheMusicFolderAndSaysSo) {
    fixtures::TempDir dir;
    const std::string game = dir.Join("ZAQ");
    const std::string music = game + "/res/Sound/Music";
    Touch(music + "/HVRFileG00000.mp3");
    Touch(music + "/inflight.m3u");
    // A nested folder with a file of another type: the reset clears everything below the music
    // folder, not just what a build writes there.
    Touch(music + "/sub/deeper/c.txt");
    ChooseGameFolder(game);

    Click(IDC_RESET_PLAYLIST);

    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "The ZAQ default playlist is restored.");
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(boxes.boxes[0].caption, QCoreApplication::applicationName());
    // The folder itself has to stay; only its contents go.
    EXPECT_TRUE(fs::is_directory(music));
    EXPECT_TRUE(fs::is_empty(music));
}

TEST_F(DialogTest, BrowseTakesTheChosenFolderShowsAndRemembersIt) {
    // A box clicked while the size is invalid is stale; the browse transfer resets it.
    Control<QLineEdit>(IDC_MAX_SIZE)->setText("");
    // With the size empty the transfer stops before the log box, so the tick shows in the window
    // but never gets into the settings.
    Click(IDC_SAVE_LOG);
    ASSERT_TRUE(Control<QAbstractButton>(IDC_SAVE_LOG)->isChecked());
    QTest::keyClicks(Control(IDC_GAME_FOLDER), "typed");

    ChooseGameFolder("/games/ZAQ");

    ASSERT_EQ(folders.requests.size(), 1u);
    EXPECT_EQ(folders.requests[0].title, "Please select the ZAQ installation folder (Example: C:\\WTM\\ZAQ\\)");
    // The browser starts from the folder in the settings, which is still empty although "typed"
    // stands in the edit.
    EXPECT_EQ(folders.requests[0].startFolder, "");
    EXPECT_EQ(folders.requests[0].owner, dialog.get());
    EXPECT_EQ(Control<QLineEdit>(IDC_GAME_FOLDER)->text(), "/games/ZAQ");
    EXPECT_EQ(Settings().m_strGameFolder, "/games/ZAQ");
    EXPECT_EQ(uitest::RememberedFolder(), "/games/ZAQ");
    // After the choice the settings are written back to the window. This clears the tick that was
    // never taken and puts the last good size, 10, in the empty field.
    EXPECT_FALSE(Control<QAbstractButton>(IDC_SAVE_LOG)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(IDC_MAX_SIZE)->text(), "10");
}

TEST_F(DialogTest, CancelledBrowseChangesNothing) {
    QTest::keyClicks(Control(IDC_GAME_FOLDER), "/typed");
    // An empty entry in the queue is a cancel.
    folders.answers.push_back(std::nullopt);

    Click(IDC_BROWSE);

    EXPECT_EQ(folders.requests.size(), 1u);
    EXPECT_EQ(Control<QLineEdit>(IDC_GAME_FOLDER)->text(), "/typed");
    EXPECT_EQ(Settings().m_strGameFolder, "");
    // The remembered folder is the typed one because typing stores it at once. The cancel neither
    // undoes that nor moves the text into the settings.
    EXPECT_EQ(uitest::RememberedFolder(), "/typed");
}

TEST_F(DialogTest, TypedFolderIsStoredAtEveryKeyAndShownAtTheNextStart) {
    auto* folder = Control<QLineEdit>(IDC_GAME_FOLDER);
    const QString typed = QStringLiteral("/games/zaq");
    for (int length = 1; length <= typed.size(); ++length) {
        QTest::keyClick(folder, typed[length - 1].toLatin1());
        // After the third key, for example, the stored folder is "/ga".
        EXPECT_EQ(uitest::RememberedFolder(), typed.left(length));
    }
    // Typing alone moves nothing into the settings, but Start takes the
    // folder the window shows, and finds it missing.
    EXPECT_EQ(Settings().m_strGameFolder, "");
    Click(IDC_START);
    EXPECT_EQ(Settings().m_strGameFolder, typed.toStdString());
    EXPECT_EQ(boxes.Texts(),
              std::vector<QString>{"The ZAQ folder /games/zaq does not exist. Please choose the folder the game is "
                                   "installed in."});

    // The old window goes first, so the new one can get the folder from nowhere but the store.
    dialog.reset();
    Open();
    EXPECT_EQ(Control<QLineEdit>(IDC_GAME_FOLDER)->text(), typed);
    // At start-up the stored folder reaches the settings as well as the edit, unlike text typed
    // later.
    EXPECT_EQ(Settings().m_strGameFolder, typed.toStdString());

    Control<QLineEdit>(IDC_GAME_FOLDER)->selectAll();
    // Clearing the field in one key stores an empty folder, so the old path does not come back at
    // the next start.
    QTest::keyClick(Control(IDC_GAME_FOLDER), Qt::Key_Backspace);
    EXPECT_EQ(uitest::RememberedFolder(), "");
}

TEST_F(DialogTest, LinksOpenTheirTargets) {
    const std::vector<QUrl>& opened = desktop.opened;
    Click(IDC_LINK_MAIL);
    Click(IDC_LINK_WEB);
    // One address for each click, in click order, and the full targets rather than the captions.
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl("mailto:team@harvola.dev"), QUrl("https://harvola.dev/")}));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(DialogTest, MessagesAreRealModalBoxesOwnedByTheWindow) {
    desktop.realMessageBoxes = true;  // the program's exec()
    std::optional<uitest::ShownBox> seen;
    QWidget* owner = nullptr;
    // The user answers the box once it shows; events may run before it does.
    QTimer answer;
    // An interval of 0 fires whenever the event loop has nothing else to do. The click on Start
    // does not return while the box is open, so the answer has to come from inside the box's own
    // loop.
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Ticks that come before the box is up find no active modal window and leave the timer
        // running for another try.
        if (!box) return;
        answer.stop();
        // Everything is copied before the click on OK, because the box may be gone once its exec()
        // returns.
        seen = uitest::ShownBox{box->icon(), box->windowTitle(), box->text(), box->standardButtons()};
        owner = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    answer.start();
    Click(IDC_START);
    // Ends the timer also when no box ever came, so it cannot answer some later one.
    answer.stop();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->text, kChooseFolderFirst);
    EXPECT_EQ(seen->icon, QMessageBox::Warning);
    EXPECT_EQ(seen->caption, QCoreApplication::applicationName());
    // With the main window as its parent, the box is modal to it and stays in front of it.
    EXPECT_EQ(owner, dialog.get());
}
