/*
 * Passes mouse moves, timer ticks and clicks to the rules in linkstatic and carries out their
 * answers on a QLabel. Hover and underline decisions come back as a Reaction, which Apply turns
 * into font, timer and colour changes, while state_ carries the link's condition from one event to
 * the next. PreSubclassWindow makes the two fonts, so until it has run the methods that depend on
 * them only store their values or do nothing.
 */
#include "qt/LinkStatic.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QUrl>

#include "qt/MessageBox.h"

namespace harvola::qt {

namespace {

QColor ToQColor(linkstatic::Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

}  // namespace

CLinkStatic::CLinkStatic(qt::DesktopServices& desktop, QWidget* parent) : QLabel(parent), desktop_(desktop) {
    // A caption that contains markup is shown as written.
    setTextFormat(Qt::PlainText);
    hoverTimer_.setInterval(linkstatic::kHoverPollMs);
    QObject::connect(&hoverTimer_, &QTimer::timeout, this, [this] { OnTimer(); });
    ShowColor();
}

void CLinkStatic::PreSubclassWindow() {
    setMouseTracking(true);  // moves without a button pressed start the hover
    if (target_.isEmpty()) target_ = text();
    if (text().isEmpty()) setText(target_);
    fontPlain_ = font();
    fontPlain_.setUnderline(false);
    fontUnderlined_ = fontPlain_;
    fontUnderlined_.setUnderline(true);
    // Has to be set before the calls below: FitToText would return at once and SetUnderlineMode
    // would only store the mode.
    subclassed_ = true;
    FitToText();
    setCursor(Qt::PointingHandCursor);
    SetUnderlineMode(linkstatic::kUnderlineOnHover);
    setToolTip(target_);
}

void CLinkStatic::SetTarget(const QString& target) {
    target_ = target;
    if (!subclassed_) return;
    FitToText();
    setToolTip(target_);
}

void CLinkStatic::MarkVisited(bool visited) {
    state_.visited = visited;
    if (subclassed_) ShowColor();
}

void CLinkStatic::SetUnderlineMode(int mode) {
    if (!subclassed_) {
        state_.underlineMode = mode;
        return;
    }
    Apply(linkstatic::SetUnderlineMode(state_, mode));
}

void CLinkStatic::FitToText() {
    if (!subclassed_ || !fitToText_) return;
    const QRect window = geometry();
    const QRect client = contentsRect();
    const QSize textSize = QFontMetrics(fontUnderlined_).size(Qt::TextSingleLine, text());
    linkstatic::HorizontalAlign horizontal = linkstatic::HorizontalAlign::Left;
    if (alignment() & Qt::AlignHCenter) horizontal = linkstatic::HorizontalAlign::Center;
    if (alignment() & Qt::AlignRight) horizontal = linkstatic::HorizontalAlign::Right;
    // The right and bottom edges are computed as start plus size because QRect's own right() is
    // one less: left 10 and width 100 give 110 here, not 109.
    const linkstatic::Rect fitted = linkstatic::FitToText(
        {window.left(), window.top(), window.left() + window.width(), window.top() + window.height()},
        window.width() - client.width(), window.height() - client.height(), textSize.width(), textSize.height(),
        horizontal, (alignment() & Qt::AlignVCenter) != 0);
    setGeometry(fitted.left, fitted.top, fitted.Width(), fitted.Height());
}

int CLinkStatic::OpenTarget(const QString& target) {
    const bool opened = desktop_.OpenUrl(QUrl(target));
    // The desktop says only yes or no; a no is reported as a missing handler.
    return opened ? linkstatic::kOpenSucceeded : linkstatic::kNoAssociation;
}

void CLinkStatic::ReportOpenError(int code) {
    qt::ShowMessageBox(desktop_, window(), QMessageBox::Warning,
                       QString::fromStdString(linkstatic::OpenErrorMessage(code)));
}

void CLinkStatic::OnTimer() {
    // The cursor is polled in global coordinates, so the end of a hover is noticed even when no
    // further mouse event reaches the label.
    const bool inside = rect().contains(mapFromGlobal(QCursor::pos()));
    Apply(linkstatic::OnHoverTimer(state_, inside));
}

void CLinkStatic::OnLinkClicked() {
    linkstatic::OnClicked(state_);
    const int code = OpenTarget(target_);
    // The rules get the result before any repainting, so the colour shown next already reflects
    // it.
    linkstatic::OnOpened(state_, code);
    if (linkstatic::OpenSucceeded(code)) {
        MarkVisited(true);
        return;
    }
    // Comes before the error box, which is modal and would otherwise keep the old colour on show
    // until it is closed.
    ShowColor();
    QApplication::beep();
    ReportOpenError(code);
}

QColor CLinkStatic::TextColor() const { return ToQColor(linkstatic::TextColor(state_)); }

void CLinkStatic::mouseMoveEvent(QMouseEvent* event) {
    Apply(linkstatic::OnMouseMove(state_));
    QLabel::mouseMoveEvent(event);
}

void CLinkStatic::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        OnLinkClicked();
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void CLinkStatic::Apply(const linkstatic::Reaction& reaction) {
    // The font is replaced only on request, as each of the four parts of a reaction stands on its
    // own.
    if (reaction.switchFont) setFont(reaction.underlined ? fontUnderlined_ : fontPlain_);
    if (reaction.startTimer) hoverTimer_.start();
    if (reaction.stopTimer) hoverTimer_.stop();
    if (reaction.repaint) ShowColor();
}

void CLinkStatic::ShowColor() {
    QPalette colors = palette();
    // QLabel draws its plain text in the WindowText role, so changing that entry recolours the
    // caption.
    colors.setColor(QPalette::WindowText, TextColor());
    setPalette(colors);
    update();
}

}  // namespace harvola::qt
