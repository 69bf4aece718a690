#pragma once
// A static text that behaves as a hyperlink: link, visited and hover
// colours, underline while hovered, hand cursor, the target as tool tip, and
// a click that opens the target through the desktop.
#include <QFont>
#include <QLabel>
#include <QTimer>

#include "linkstatic/LinkStaticLogic.h"
#include "qt/DesktopServices.h"

namespace harvola::qt {

class CLinkStatic : public QLabel {
    Q_OBJECT
public:
    // The desktop opens the targets and shows the error box; it outlives the link.
    explicit CLinkStatic(qt::DesktopServices& desktop, QWidget* parent = nullptr);

    // Set-up once the host has given the control its caption and place:
    // caption and target fill each other in when one is empty.
    void PreSubclassWindow();
    void SetTarget(const QString& target);
    [[nodiscard]] const QString& Target() const { return target_; }
    void MarkVisited(bool visited);
    void SetUnderlineMode(int mode);
    // Resizes the control to its caption measured with the underlined font.
    void FitToText();

    // Returns a code above 32 on success, else the failure code.
    [[nodiscard]] int OpenTarget(const QString& target);
    void ReportOpenError(int code);

    // Hover end check of the polling timer.
    void OnTimer();
    void OnLinkClicked();

    [[nodiscard]] const linkstatic::LinkState& State() const { return state_; }
    [[nodiscard]] QColor TextColor() const;
    [[nodiscard]] const QTimer& HoverTimer() const { return hoverTimer_; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Apply(const linkstatic::Reaction& reaction);
    void ShowColor();

    qt::DesktopServices& desktop_;
    linkstatic::LinkState state_;
    bool fitToText_ = true;
    QString target_;
    QFont fontUnderlined_;
    QFont fontPlain_;
    QTimer hoverTimer_;
    bool subclassed_ = false;
};

}  // namespace harvola::qt
