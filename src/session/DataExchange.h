#pragma once
// Moves values between the settings and the controls, in binding order, and
// validates the maximum size on the way from the controls.
#include <cstdint>
#include <optional>
#include <string_view>

#include "playlist/MaxSizeRule.h"
#include "session/DialogControls.h"
#include "session/JobSettings.h"

namespace harvola {

class DataExchange {
public:
    DataExchange(JobSettings& settings, DialogControls& controls, MessageBoxes& messages)
        : settings_(settings), controls_(controls), messages_(messages) {}

    // false: to the controls; true: from the controls with validation. Returns
    // false when validation stopped the transfer.
    bool UpdateData(bool saveAndValidate);

    // Control notifications that arrive while this is true come from the
    // transfer's own writes and are to be ignored.
    [[nodiscard]] bool InTransfer() const { return inTransfer_; }

private:
    [[nodiscard]] bool ReadMaxSize();

    JobSettings& settings_;
    DialogControls& controls_;
    MessageBoxes& messages_;
    bool inTransfer_ = false;
};

}  // namespace harvola
