// The Qt window against the dialog template's table, which harvola.rc is
// made from too: one widget a row, in the table's order, of the row's kind,
// with its id, text, place and size in dialog units, and Tab visiting the
// rows that take a tab stop in the table's order.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <vector>

#include "session/DialogTemplate.h"
#include "qt/LinkStatic.h"
#include "qt/TemplateWidgets.h"
#include "qt/Widgets.h"
#include "UiHarness.h"

using namespace harvola;
using namespace harvola::qt;
using dialog_template::ControlKind;
using dialog_template::ControlRow;
using dialog_template::kControls;
using uitest::DialogTest;

namespace {

// Whether the widget is what a control of this kind is in the Qt window.
bool IsOfKind(QWidget* widget, ControlKind kind) {
    // qobject_cast gives null for a widget of another class, so the cases below test a pointer
    // before they read through it, and a widget of the wrong class yields false, not a crash.
    auto* button = qobject_cast<QPushButton*>(widget);
    auto* edit = qobject_cast<QLineEdit*>(widget);
    auto* label = qobject_cast<QLabel*>(widget);
    auto* list = qobject_cast<QListWidget*>(widget);
    switch (kind) {
        case ControlKind::AutoCheck:
        case ControlKind::MultiLineCheck:
            return qobject_cast<WrappingCheckBox*>(widget) != nullptr;
        case ControlKind::Edit:
            // A DigitsEdit also casts to QLineEdit, so a plain edit has to rule it out by name.
            // The & binds tighter than &&, so the alignment flag is tested as one operand.
            return edit && !qobject_cast<DigitsEdit*>(widget) && edit->alignment() & Qt::AlignLeft;
        case ControlKind::DigitsEdit:
            return qobject_cast<DigitsEdit*>(widget) && edit->alignment() & Qt::AlignRight;
        case ControlKind::PushButton:
            // Both button kinds share one widget class, and isDefault() alone tells them apart.
            return button && !button->isDefault();
        case ControlKind::DefaultButton:
            return button && button->isDefault();
        case ControlKind::DropList:
            return qobject_cast<QComboBox*>(widget) && !qobject_cast<QComboBox*>(widget)->isEditable();
        case ControlKind::TrackList:
            return qobject_cast<TrackListBox*>(widget) != nullptr;
        case ControlKind::StatusList:
            // The two list kinds differ by class and by drops: a status list that took drops, or
            // was a TrackListBox, would fail here.
            return list && !qobject_cast<TrackListBox*>(widget) && !list->acceptDrops();
        case ControlKind::Text:
            return label && !qobject_cast<CLinkStatic*>(widget);
        case ControlKind::Link:
            return qobject_cast<CLinkStatic*>(widget) != nullptr;
        case ControlKind::Group:
            // The frame is a sibling of the controls it surrounds, since every row is a direct
            // child of the dialog. Without this attribute it could take clicks meant for them.
            return qobject_cast<QGroupBox*>(widget) && widget->testAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return false;
}

// The caption a widget shows; empty for those the program fills.
QString Caption(QWidget* widget) {
    // Edits, lists and drop-down boxes match none of these casts and give an empty string, so the
    // table's text for such rows must be empty too.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
    return {};
}

// Names a row in failure messages, because the loop over the table would otherwise not say which
// row broke.
std::string Describe(size_t index) {
    const ControlRow& row = kControls[index];
    return "row " + std::to_string(index) + " (id " + std::to_string(row.id) + ", \"" + row.text + "\")";
}

}  // namespace

TEST_F(DialogTest, EveryRowOfTheTemplateIsOneWidget) {
    // The count catches a widget that has no row. The loop below looks widgets up by row and would
    // pass over it.
    EXPECT_EQ(static_cast<size_t>(dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size()),
              std::size(kControls));
    const DialogBaseUnits units = dialog->Units();
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(HARVOLA_DIALOG_CAPTION));
    EXPECT_EQ(dialog->size(), MapDialogRect(0, 0, HARVOLA_DIALOG_WIDTH, HARVOLA_DIALOG_HEIGHT, units).size());

    for (size_t index = 0; index < std::size(kControls); ++index) {
        const ControlRow& row = kControls[index];
        // Rows with IDC_STATIC are left out of the name check. For the others the name is "id" and
        // the number, so id 7 would be looked up as "id7".
        if (row.id != IDC_STATIC) {
            EXPECT_EQ(TemplateObjectName(static_cast<int>(index)), QStringLiteral("id%1").arg(row.id));
        }
        auto* widget = dialog->findChild<QWidget*>(TemplateObjectName(static_cast<int>(index)),
                                                   Qt::FindDirectChildrenOnly);
        // The lines after this read through the pointer, so a missing widget has to end the test
        // here.
        ASSERT_NE(widget, nullptr) << Describe(index);
        EXPECT_TRUE(IsOfKind(widget, row.kind)) << Describe(index) << " is a " << widget->metaObject()->className();
        EXPECT_EQ(Caption(widget), QString::fromUtf8(row.text)) << Describe(index);
        // TabFocus is one bit of the policy: a widget that takes focus by click as well as by Tab
        // still counts as a tab stop, and one that takes it by click alone does not.
        EXPECT_EQ(widget->focusPolicy() & Qt::TabFocus ? true : false, dialog_template::TakesTabStop(row.kind))
            << Describe(index);
        // A closed drop-down list shows no list: its height is the box's own.
        const int height = row.kind == ControlKind::DropList ? kClosedDropListHeight : row.height;
        // The table holds dialog units, which depend on the font, so the expected pixels are
        // worked out from the dialog's own base units.
        const QRect place = MapDialogRect(row.x, row.y, row.width, height, units);
        if (row.kind == ControlKind::Link) {
            // A link fits its width to its caption once it is set up.
            EXPECT_EQ(widget->pos(), place.topLeft()) << Describe(index);
            EXPECT_EQ(widget->height(), place.height()) << Describe(index);
        } else {
            EXPECT_EQ(widget->geometry(), place) << Describe(index);
        }
    }
}

TEST_F(DialogTest, TabVisitsTheTabStopsInTableOrder) {
    std::vector<QString> expected;
    for (const ControlRow& row : kControls) {
        if (dialog_template::TakesTabStop(row.kind)) expected.push_back(QStringLiteral("id%1").arg(row.id));
    }
    // front() and the rotation below need at least one entry.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), expected.front()) << "the focus starts on the first";
    std::vector<QString> visited;
    // One Tab for each expected stop goes exactly once round, so a stop too many or too few shifts
    // the list and fails the comparison.
    for (size_t step = 0; step < expected.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget()->objectName());
    }
    // The first Tab leaves the first stop, so stops A, B, C are visited as B, C, A.
    std::rotate(expected.begin(), expected.begin() + 1, expected.end());  // round to the first again
    EXPECT_EQ(visited, expected);
}

TEST_F(DialogTest, ThePlaylistTypeBoxHoldsTheTemplatesItems) {
    auto* type = Control<QComboBox>(IDC_PLAYLIST_TYPE);
    std::vector<std::string> items;
    for (int index = 0; index < type->count(); ++index) items.push_back(type->itemText(index).toStdString());
    // Comparing whole vectors checks the number of items and their order as well as their texts.
    EXPECT_EQ(items, std::vector<std::string>(std::begin(dialog_template::kPlaylistTypeItems),
                                              std::end(dialog_template::kPlaylistTypeItems)));
}
