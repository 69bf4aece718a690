/*
 * Creates a QProgressDialog at the first Show, updates it at later ones and destroys it in Hide,
 * so a following build starts with a fresh one. Cancel and Escape both end in onCancel_ and leave
 * the view up.
 */
#include "qt/ProgressView.h"

#include <QString>
#include <climits>

#include "session/ProgressText.h"
#include "session/WindowTexts.h"

namespace harvola::qt {

ProgressView::ProgressView(QWidget& owner, std::function<void()> onCancel)
    : owner_(owner), onCancel_(std::move(onCancel)) {}

ProgressView::~ProgressView() = default;

void ProgressView::Show(const ConversionProgress& progress) {
    if (!dialog_) {
        dialog_ = std::make_unique<QProgressDialog>(&owner_);
        dialog_->setCancelButtonText(QString::fromUtf8(window_texts::kCancel));
        dialog_->setWindowModality(Qt::NonModal);
        // With auto close and auto reset on, the dialog would reset and hide itself on reaching
        // the maximum, before Hide is called.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->setMinimumWidth(owner_.width() * 3 / 4);
        // Cancel only asks the build to stop; the view stays until it has.
        QObject::disconnect(dialog_.get(), &QProgressDialog::canceled, dialog_.get(), &QProgressDialog::cancel);
        QObject::disconnect(dialog_.get(), SIGNAL(canceled()), dialog_.get(), SLOT(cancel()));
        QObject::connect(dialog_.get(), &QProgressDialog::canceled, dialog_.get(), [this] { onCancel_(); });
        // Escape hides a dialog; here it is Cancel, and the view stays.
        QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(), [this] {
            onCancel_();
            dialog_->show();
        });
        dialog_->show();
    }
    // The counts are size_t but the bar takes int; a larger count stays at INT_MAX instead of
    // turning negative.
    const auto clamp = [](size_t value) { return static_cast<int>(value > INT_MAX ? INT_MAX : value); };
    // The maximum goes first, since the bar ignores a value above the maximum it has.
    dialog_->setMaximum(clamp(progress.toConvert));
    dialog_->setValue(clamp(progress.done));
    dialog_->setWindowTitle(QString::fromUtf8(ProgressTitle(progress)));
    dialog_->setLabelText(QString::fromStdString(ProgressText(progress)));
}

void ProgressView::Hide() { dialog_.reset(); }

}  // namespace harvola::qt
