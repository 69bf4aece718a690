#pragma once
// The user's input to one window, held back while an action runs there and
// given back afterwards, in the order it came: clicks, keys, the wheel, the
// close box, context menu requests, and what the window itself adds (a drop's files). Qt delivers
// input as events, so holding means taking them off their way with an
// application event filter and posting copies once the action is over; the
// copies then come before any input given later. Other windows (a message
// box, the progress view) are not held.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace harvola::qt {

class HeldInput : public QObject {
public:
    explicit HeldInput(QWidget& window);
    ~HeldInput() override;

    // From now on the window's input is held.
    void Hold();
    [[nodiscard]] bool Holding() const { return holding_; }
    // Adds something the window was asked to do, to be done in its turn.
    void Add(std::function<void()> deferred);
    // Stops holding and posts what was held, in order.
    void Release();

protected:
    [[nodiscard]] bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;     // a copy of the event, or
        std::function<void()> deferred;    // what the window added
    };

    [[nodiscard]] bool IsWindowInput(QObject* receiver, const QEvent& event) const;

    QWidget& window_;
    bool holding_ = false;
    std::vector<Held> held_;
};

}  // namespace harvola::qt
