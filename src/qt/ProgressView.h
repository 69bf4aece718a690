#pragma once
// The progress of a build's conversions (or measurements), beside the
// window: a bar of the tracks converted out of those to convert, the track
// in progress, and Cancel. Not modal: Qt would throw away the window's input meanwhile,
// which is held for after the build instead.
#include <QProgressDialog>
#include <functional>
#include <memory>

#include "playlist/BuildProgress.h"

namespace harvola::qt {

class ProgressView {
public:
    // onCancel runs when Cancel is pressed.
    ProgressView(QWidget& owner, std::function<void()> onCancel);
    ~ProgressView();

    // Shows the view at the first call and follows each further one.
    void Show(const ConversionProgress& progress);
    void Hide();
    // The view while it shows, else nullptr.
    [[nodiscard]] QProgressDialog* Dialog() const { return dialog_.get(); }

private:
    QWidget& owner_;
    std::function<void()> onCancel_;
    std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace harvola::qt
