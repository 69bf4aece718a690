/*
 * Adapts stock Qt widgets by overriding their events and painting. DigitsEdit filters keys before
 * the text changes, the check box and the group frame draw themselves, and TrackListBox turns
 * keys, right clicks and drops into signals without touching its own lines. TextFits measures a
 * check box with the same rectangle and flags that its paintEvent draws with, so the two have to
 * change together.
 */
#include "qt/Widgets.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <qdrawutil.h>
#include <QMimeData>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QUrl>
#include <algorithm>

namespace harvola::qt {

// A key is judged by the text it would insert. "7" is a digit and passes, "a" is printable but no
// digit and is swallowed. Backspace, the arrows and Ctrl+V carry an empty text or a control
// character, so they pass and keep editing and pasting working.
void DigitsEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool printable =
        !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
    const bool digits = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (printable && !digits) {
        event->accept();  // swallowed: a typed non-digit never reaches the text
        return;
    }
    QLineEdit::keyPressEvent(event);
}

QRect WrappingCheckBox::TextRect() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    // right() is the last pixel inside a rectangle, hence the + 1. An indicator 13 wide at x 0
    // with a spacing of 6 puts the text at 12 + 1 + 6 = 19.
    const int left = indicator.right() + 1 + spacing;
    // A widget narrower than that gets a text area of width 0, not a negative one.
    return QRect(left, 0, std::max(0, width() - left), height());
}

void WrappingCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The copy keeps the state, such as checked or disabled, and differs only in its rectangle.
    QStyleOptionButton indicator = option;
    indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

    const QRect textArea = TextRect();
    painter.drawItemText(textArea, kTextFlags, palette(), isEnabled(), text(), QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame follows the wrapped text and not the whole widget, one pixel wider on
        // the left and right.
        focus.rect = painter.fontMetrics().boundingRect(textArea, kTextFlags, text()).adjusted(-1, 0, 1, 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// The stock click area follows the style's own layout of the text, which is not where this class
// draws it.
bool WrappingCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void GroupFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    // An etched line: the styles' own group frames keep clear of the title.
    const QRect frame = rect().adjusted(0, metrics.height() / 2, 0, 0);
    // With a font height of 16 the top line lies at y 8, halfway down the title area below.
    qDrawShadeRect(&painter, frame, palette(), true, 1, 0);

    // At an average character width of 6 the title area starts at x 6 and leaves 3 pixels free on
    // either side of the text.
    const int gap = metrics.averageCharWidth() / 2;
    const QRect titleArea(metrics.averageCharWidth(), 0, metrics.horizontalAdvance(title()) + 2 * gap,
                          metrics.height());
    // Filling comes after the frame to wipe out the line behind the title, and before the text,
    // which it would otherwise cover.
    painter.fillRect(titleArea, palette().brush(backgroundRole()));
    style()->drawItemText(&painter, titleArea, Qt::AlignCenter, palette(), isEnabled(), title(), QPalette::WindowText);
}

bool TextFits(const QWidget& widget) {
    const QFontMetrics metrics = widget.fontMetrics();
    if (auto* box = qobject_cast<const WrappingCheckBox*>(&widget)) {
        const QRect area = box->TextRect();
        // The measured rectangle grows beyond the area when the wrapped lines are too many or a
        // single word is too wide, and contains then fails.
        return area.contains(metrics.boundingRect(area, WrappingCheckBox::kTextFlags, box->text()));
    }
    if (auto* button = qobject_cast<const QPushButton*>(&widget)) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        // A text 60 pixels wide with a margin of 4 needs a button at least 68 wide.
        return metrics.horizontalAdvance(button->text()) + 2 * margin <= button->width();
    }
    if (auto* label = qobject_cast<const QLabel*>(&widget)) {
        const QRect area = label->contentsRect();
        // alignment() does not carry the wrap flag; without adding it a long label would be
        // measured as a single line.
        return area.contains(metrics.boundingRect(area, int(label->alignment()) | Qt::TextWordWrap, label->text()));
    }
    return true;
}

TrackListBox::TrackListBox(QWidget* parent) : QListWidget(parent) {
    setAcceptDrops(true);
    // Drags arrive at the viewport, the child that shows the lines, so it has to accept drops as
    // well.
    viewport()->setAcceptDrops(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TrackListBox::keyPressEvent(QKeyEvent* event) {
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Menu || shiftF10) {
        // From the keyboard the menu opens at the current line, as on Windows.
        const QRect line = visualItemRect(currentItem());
        // Without a current line the rectangle is invalid, and the menu opens at the viewport's
        // top left corner.
        const QPoint corner = line.isValid() ? line.bottomLeft() : QPoint(0, 0);
        event->accept();
        emit menuRequested(viewport()->mapToGlobal(corner));
        return;
    }
    // Masking the keypad flag makes Delete on the number pad count too, while Shift+Delete and
    // Ctrl+Delete go on to the base class.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        // The lines stay as they are here; removing them is up to whoever receives the signal.
        emit removeRequested();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TrackListBox::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    emit menuRequested(event->globalPos());
}

QStringList TrackListBox::LocalPaths(const QMimeData* data) {
    QStringList paths;
    // Missing data or a drag without URLs gives an empty list, which the drag and drop handlers
    // take as a refusal.
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        QString path = QDir::toNativeSeparators(url.toLocalFile());
        // Folders may come with a trailing separator; the engine adds its own.
        if (path.size() > 1 && path.endsWith(QDir::separator()) && !path.endsWith(QStringLiteral(":\\"))) {
            // "/music/" becomes "/music". The size test above spares the root "/", and the last
            // test spares a drive root such as "C:\", which would mean something else without its
            // separator.
            path.chop(1);
        }
        if (!path.isEmpty()) paths << path;
    }
    return paths;
}

// Enter and move alike: only local files and folders are offered a copy.
void TrackListBox::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TrackListBox::dragMoveEvent(QDragMoveEvent* event) {
    // Uses the same filter as dropEvent, so a drag is shown as welcome just when dropping it would
    // yield paths.
    if (LocalPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TrackListBox::dropEvent(QDropEvent* event) {
    const QStringList paths = LocalPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    // The source is told the drop was a copy, so a file manager that offered a move does not take
    // the originals away.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit filesDropped(paths);
}

}  // namespace harvola::qt
