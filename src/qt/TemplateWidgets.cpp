/*
 * Turns one row of the dialog template into one Qt widget. MakeTemplateWidget has MakeWidget
 * choose the class by the row's kind, with small helpers for settings that several kinds share,
 * and then gives the result its object name and accessible name. Placing is left to the caller,
 * who gets the rectangle from TemplateRect. The parent owns the widgets, so callers must not
 * delete them.
 */
#include "qt/TemplateWidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "qt/LinkStatic.h"
#include "qt/Widgets.h"

namespace harvola::qt {

using dialog_template::ControlKind;
using dialog_template::ControlRow;

namespace {

QLabel* MakeStatic(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // As plain text, a label containing angle brackets is shown as written and not read as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // TextFits measures labels with their words wrapped, so the label has to wrap them too.
    label->setWordWrap(true);
    return label;
}

QWidget* MakeGroup(const QString& title, QWidget* parent) {
    auto* group = new GroupFrame(title, parent);
    // A frame only: clicks go to the controls drawn inside it, and it is
    // drawn below them.
    group->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Puts the frame below the siblings that exist by now; widgets made later are stacked above it
    // anyway.
    group->lower();
    return group;
}

QLineEdit* MakeEdit(QLineEdit* edit) {
    edit->setAcceptDrops(false);  // only the track list takes drops
    return edit;
}

QListWidget* MakeList(QListWidget* list) {
    // Lets Qt measure one line and use its height for the rest, which keeps long lists quick but
    // requires lines of equal height.
    list->setUniformItemSizes(true);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return list;
}

// Each kind used in the table needs a case here, because MakeTemplateWidget uses the result at
// once. Without a default label, compilers can warn about an enumerator that has no case.
QWidget* MakeWidget(const ControlRow& row, DesktopServices& desktop, QWidget* parent) {
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
        case ControlKind::AutoCheck:
        case ControlKind::MultiLineCheck:
            // This box wraps its text only when the row is too narrow for it, so one class serves
            // both kinds.
            return new WrappingCheckBox(text, parent);
        case ControlKind::Edit:
            return MakeEdit(new QLineEdit(parent));
        case ControlKind::DigitsEdit: {
            QLineEdit* edit = MakeEdit(new DigitsEdit(parent));
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return edit;
        }
        case ControlKind::PushButton:
            return new QPushButton(text, parent);
        case ControlKind::DefaultButton: {
            auto* button = new QPushButton(text, parent);
            // Enter presses this button unless another push button of the dialog has the focus.
            button->setDefault(true);
            return button;
        }
        case ControlKind::DropList:
            return new QComboBox(parent);
        case ControlKind::TrackList:
            return MakeList(new TrackListBox(parent));
        case ControlKind::StatusList:
            return MakeList(new QListWidget(parent));
        case ControlKind::Text:
            return MakeStatic(text, parent);
        case ControlKind::Link: {
            auto* link = new CLinkStatic(desktop, parent);
            link->setText(text);
            link->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return link;
        }
        case ControlKind::Group:
            return MakeGroup(text, parent);
    }
    return nullptr;
}

// What a screen reader calls a control: the label beside it for those
// without a text of their own, else its text on one line.
QString AccessibleName(const ControlRow& row) {
    switch (row.id) {
        case IDC_GAME_FOLDER:
            return QStringLiteral("ZAQ Folder");
        case IDC_PLAYLIST_TYPE:
            return QStringLiteral("Playlist Type");
        case IDC_MAX_SIZE:
            return QStringLiteral("Maximum file size in MB");
        case IDC_TRACK_LIST:
            return QStringLiteral("Tracks");
        case IDC_STATUS_LIST:
            return QStringLiteral("Status");
        case IDC_LINK_WEB:
            return QStringLiteral("Web page");
        case IDC_LINK_MAIL:
            return QStringLiteral("Mail address");
        default:
            // A text with a line break between "one" and "two" is read out as "one two".
            return QString::fromUtf8(row.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
}

}  // namespace

// index must lie between 0 and the last row of kControls, and it must be the same index the caller
// keeps the widget under.
QWidget* MakeTemplateWidget(int index, DesktopServices& desktop, QWidget* parent) {
    const ControlRow& row = dialog_template::kControls[index];
    QWidget* widget = MakeWidget(row, desktop, parent);
    widget->setObjectName(TemplateObjectName(index));
    widget->setAccessibleName(AccessibleName(row));
    return widget;
}

QString TemplateObjectName(int index) {
    const int id = dialog_template::kControls[index].id;
    // Rows with IDC_STATIC share that id, so the index keeps their names apart: row 4 becomes
    // "static4".
    return id == IDC_STATIC ? QStringLiteral("static%1").arg(index) : QStringLiteral("id%1").arg(id);
}

QRect TemplateRect(const ControlRow& row) {
    // A drop list whose row is 80 units high is still placed 13 high; other kinds keep the height
    // of their row.
    const int height = row.kind == ControlKind::DropList ? kClosedDropListHeight : row.height;
    return QRect(row.x, row.y, row.width, height);
}

}  // namespace harvola::qt
