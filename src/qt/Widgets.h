#pragma once
// The few widgets whose behaviour plain Qt widgets lack.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStringList>

namespace harvola::qt {

// An edit that takes only digits from the keyboard. Pasted text goes in as
// it is, the way the Windows digits-only edit behaves, so the size check
// still sees text such as "12abc".
class DigitsEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A check box whose text wraps within its rectangle, centred vertically
// beside the box, and whose whole rectangle takes clicks.
class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
    // Where the text is drawn.
    [[nodiscard]] QRect TextRect() const;
    static constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

protected:
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;
};

// A group box drawn the Windows way: the frame line runs through the
// middle of the title, so the frame takes no room of its own above it.
class GroupFrame : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Whether the widget's text fits its rectangle: labels and check boxes with
// their words wrapped, buttons on one line with the style's margins. Other
// widgets always fit.
[[nodiscard]] bool TextFits(const QWidget& widget);

// The track list: the window's only drop target for files and folders. Its
// lines can be selected together; Delete asks to remove them, and the right
// button, the menu key and Shift+F10 ask for its context menu.
class TrackListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TrackListBox(QWidget* parent = nullptr);

    // Local paths of a drag, in the order it lists them; other URLs are left out.
    [[nodiscard]] static QStringList LocalPaths(const QMimeData* data);

signals:
    void filesDropped(const QStringList& paths);
    void removeRequested();
    // Where the menu goes, in global coordinates.
    void menuRequested(const QPoint& where);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace harvola::qt
