// Taking tracks out of the Qt window's track list: Delete on the selected
// lines, and the list's context menu ("Remove", "Clear list") opened by the
// right button, Shift+F10 or the menu key and chosen by mouse or keyboard.
// Each removal leaves the paths the next Start builds the same as the lines
// shown; given during a build, it happens after it.
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "support/Fixtures.h"
#include "UiHarness.h"

using namespace harvola;
using namespace harvola::qt;

namespace fs = std::filesystem;
using uitest::DialogTest;

namespace {

// Chooses an item of the next context menu once it is open, by mouse or by
// moving down to it with the arrow keys and pressing Enter.
class MenuChooser {
public:
    MenuChooser(CPlaylistDlg& dialog, QString item, bool byKeyboard) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, &dialog, item, byKeyboard] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            timer_.stop();
            openedDuringBuild = dialog.IsBuilding();
            for (QAction* action : menu->actions()) shown << action->text() + (action->isEnabled() ? "" : " (off)");
            Choose(*menu, item, byKeyboard);
        });
        timer_.start();
    }
    bool Opened() const { return !shown.isEmpty(); }

    QStringList shown;  // the menu's items, " (off)" after a disabled one
    bool openedDuringBuild = false;

private:
    static void Choose(QMenu& menu, const QString& item, bool byKeyboard) {
        for (QAction* action : menu.actions()) {
            if (action->text() != item) continue;
            if (!action->isEnabled()) break;
            if (!byKeyboard) {
                QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(action).center());
                return;
            }
            for (int step = 0; step < 4 && menu.activeAction() != action; ++step) QTest::keyClick(&menu, Qt::Key_Down);
            QTest::keyClick(&menu, Qt::Key_Return);
            return;
        }
        menu.close();
    }

    QTimer timer_;
};

// The tracks a build's status lines name, by file name.
QStringList SourceNames(const QStringList& lines) {
    QStringList names;
    for (const QString& line : lines) {
        if (line.startsWith("# Source file: ")) {
            names << QString::fromStdString(fs::path(line.mid(15).toStdString()).filename().string());
        }
    }
    return names;
}

class RemoveTracksTest : public DialogTest {
public:
    void SetUp() override {
        DialogTest::SetUp();
        fs::create_directories(game);
        fs::create_directories(dir.Join("songs"));
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) {
            fixtures::EncodeMp3(dir, std::string("songs/") + name, 1.0, {"-b", "128"});
        }
        Refill();
        ChooseGameFolder(game);
        Click(IDC_DEBUG);  // debug mode: a build names its tracks
    }

    void Refill() {
        dialog->Session().OnClearTrackList();
        dialog->OnDropFiles({dir.Join("songs")});
        ASSERT_EQ(Lines(IDC_TRACK_LIST), (QStringList{"a.mp3", "b.mp3", "c.mp3", "d.mp3"}));
    }

    QListWidget* Tracks() const { return Control<QListWidget>(IDC_TRACK_LIST); }

    // Clicks on the lines as a user selects them: the first alone, the
    // others with Ctrl held.
    void Select(const std::vector<int>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const QPoint at = Tracks()->visualItemRect(Tracks()->item(rows[i])).center();
            QTest::mouseClick(Tracks()->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier, at);
        }
    }

    // The paths the session holds for the next build, by file name.
    QStringList HeldPaths() {
        QStringList names;
        for (const std::string& path : dialog->Session().Tracks().Paths()) {
            names << QString::fromStdString(fs::path(path).filename().string());
        }
        return names;
    }

    // What the next Start builds, by file name.
    QStringList Built() {
        const qsizetype before = Lines(IDC_STATUS_LIST).size();
        Click(IDC_START);
        return SourceNames(Lines(IDC_STATUS_LIST).mid(before));
    }

    fixtures::TempDir dir;
    const std::string game = dir.Join("ZAQ");
};

struct Removal {
    const char* what;
    std::vector<int> selected;
    // The input after the selection; opening a menu chooses from it.
    std::function<void(RemoveTracksTest&)> input;
    const char* menuItem;  // nullptr: no menu
    bool byKeyboard;
    QStringList left;
};

void PressKey(RemoveTracksTest& t, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    t.Tracks()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(t.Tracks(), key, modifiers);
}

// Through the window, as the desktop delivers it: Qt makes the context
// menu request from the click there.
void RightClick(RemoveTracksTest& t, int row) {
    QWidget* viewport = t.Tracks()->viewport();
    const QPoint at = viewport->mapTo(t.dialog.get(), t.Tracks()->visualItemRect(t.Tracks()->item(row)).center());
    QTest::mouseClick(t.dialog->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
}

}  // namespace

TEST_F(RemoveTracksTest, DeleteRemoveAndClearListTakeTracksOutOfTheListAndTheNextBuild) {
    auto deleteKey = [](RemoveTracksTest& t) { PressKey(t, Qt::Key_Delete); };
    auto shiftF10 = [](RemoveTracksTest& t) { PressKey(t, Qt::Key_F10, Qt::ShiftModifier); };
    auto menuKey = [](RemoveTracksTest& t) { PressKey(t, Qt::Key_Menu); };
    auto rightClickOnC = [](RemoveTracksTest& t) { RightClick(t, 2); };
    const std::vector<Removal> cases = {
        {"Delete, one selected", {1}, deleteKey, nullptr, false, {"a.mp3", "c.mp3", "d.mp3"}},
        {"Delete, three selected", {3, 0, 2}, deleteKey, nullptr, false, {"b.mp3"}},
        {"Delete, none selected", {}, deleteKey, nullptr, false, {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}},
        {"right click, Remove by mouse", {0, 2}, rightClickOnC, "Remove", false, {"b.mp3", "d.mp3"}},
        {"Shift+F10, Remove by keyboard", {1, 2}, shiftF10, "Remove", true, {"a.mp3", "d.mp3"}},
        {"menu key, Remove by keyboard", {3}, menuKey, "Remove", true, {"a.mp3", "b.mp3", "c.mp3"}},
        {"right click, Clear list by mouse", {1}, rightClickOnC, "Clear list", false, {}},
        {"Shift+F10, Clear list by keyboard", {}, shiftF10, "Clear list", true, {}},
        {"menu key, Clear list by keyboard", {0}, menuKey, "Clear list", true, {}},
    };
    for (const Removal& c : cases) {
        Refill();
        Tracks()->clearSelection();
        Select(c.selected);
        std::optional<MenuChooser> menu;
        if (c.menuItem) menu.emplace(*dialog, c.menuItem, c.byKeyboard);
        c.input(*this);
        QCoreApplication::processEvents();

        if (menu) {
            EXPECT_TRUE(menu->Opened()) << c.what;
            const QString removeItem = c.selected.empty() ? "Remove (off)" : "Remove";
            EXPECT_EQ(menu->shown, (QStringList{removeItem, "Clear list"})) << c.what;
        }
        EXPECT_EQ(Lines(IDC_TRACK_LIST), c.left) << c.what;
        EXPECT_EQ(HeldPaths(), c.left) << c.what;
        EXPECT_EQ(Built(), c.left) << c.what << ": the next build reads what is shown";
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(RemoveTracksTest, AnEmptyListsMenuOffersNeitherItem) {
    dialog->Session().OnClearTrackList();
    MenuChooser menu(*dialog, "Clear list", true);
    PressKey(*this, Qt::Key_F10, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(menu.shown, (QStringList{"Remove (off)", "Clear list (off)"}));
    EXPECT_TRUE(Lines(IDC_TRACK_LIST).isEmpty());
}

TEST_F(RemoveTracksTest, RemovalsGivenDuringABuildHappenAfterItInOrder) {
    struct Case {
        const char* what;
        std::function<void(RemoveTracksTest&)> input;  // given at the build's first pause
        const char* menuItem;
        QStringList left;
    };
    const std::vector<Case> cases = {
        {"select b and d, Delete",
         [](RemoveTracksTest& t) {
             t.Select({1, 3});
             PressKey(t, Qt::Key_Delete);
         },
         nullptr, {"a.mp3", "c.mp3"}},
        {"select a, menu key, Remove", [](RemoveTracksTest& t) {
             t.Select({0});
             PressKey(t, Qt::Key_Menu);
         },
         "Remove", {"b.mp3", "c.mp3", "d.mp3"}},
        {"right click, Clear list", [](RemoveTracksTest& t) { RightClick(t, 0); }, "Clear list", {}},
    };
    for (const Case& c : cases) {
        Refill();
        Tracks()->clearSelection();
        std::optional<MenuChooser> menu;
        if (c.menuItem) menu.emplace(*dialog, c.menuItem, true);
        QStringList shownInBuild;
        bool ran = false;
        QTimer during;
        during.setInterval(0);
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (!dialog->IsBuilding()) return;
            during.stop();
            ran = true;
            c.input(*this);
            QCoreApplication::processEvents();
            shownInBuild = Lines(IDC_TRACK_LIST);
        });
        during.start();

        const QStringList first = Built();
        for (int round = 0; round < 4; ++round) QCoreApplication::processEvents();

        ASSERT_TRUE(ran) << c.what;
        EXPECT_EQ(first, (QStringList{"a.mp3", "b.mp3", "c.mp3", "d.mp3"})) << c.what << ": the build read all";
        EXPECT_EQ(shownInBuild, first) << c.what << ": nothing was removed inside the build";
        if (menu) {
            EXPECT_TRUE(menu->Opened()) << c.what;
            EXPECT_FALSE(menu->openedDuringBuild) << c.what;
        }
        EXPECT_EQ(Lines(IDC_TRACK_LIST), c.left) << c.what;
        EXPECT_EQ(Built(), c.left) << c.what << ": the next build reads what is shown";
    }
    EXPECT_TRUE(boxes.boxes.empty());
}
