#include "qt/HeldInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

namespace harvola::qt {

HeldInput::HeldInput(QWidget& window) : window_(window) {}

HeldInput::~HeldInput() {
    if (holding_) QCoreApplication::instance()->removeEventFilter(this);
}

void HeldInput::Hold() {
    if (holding_) return;
    holding_ = true;
    QCoreApplication::instance()->installEventFilter(this);
}

void HeldInput::Add(std::function<void()> deferred) {
    held_.push_back(Held{nullptr, nullptr, std::move(deferred)});
}

void HeldInput::Release() {
    if (holding_) QCoreApplication::instance()->removeEventFilter(this);
    holding_ = false;
    std::vector<Held> held = std::move(held_);
    held_.clear();
    // Posted events and queued calls share one queue, so the order holds.
    for (Held& item : held) {
        if (item.event) {
            if (item.receiver) QCoreApplication::postEvent(item.receiver, item.event.release());
        } else {
            QMetaObject::invokeMethod(&window_, std::move(item.deferred), Qt::QueuedConnection);
        }
    }
}

bool HeldInput::IsWindowInput(QObject* receiver, const QEvent& event) const {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Close:
        // Qt makes it from a right click or the menu key besides the held event.
        case QEvent::ContextMenu:
            break;
        default:
            return false;
    }
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget != nullptr && widget->window() == &window_;
}

bool HeldInput::eventFilter(QObject* receiver, QEvent* event) {
    if (!holding_ || !IsWindowInput(receiver, *event)) return false;
    held_.push_back(Held{receiver, std::unique_ptr<QEvent>(event->clone()), {}});
    // An accepted close would hide the window now; input is taken.
    if (event->type() == QEvent::Close) {
        event->ignore();
    } else {
        event->accept();
    }
    return true;
}

}  // namespace harvola::qt
