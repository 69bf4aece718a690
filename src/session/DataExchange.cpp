/*
 * Copies the bound values between settings and controls in one pass, the flag choosing the
 * direction. Only the size can stop a pass, through ReadMaxSize, which then shows a message and
 * returns the focus to the edit.
 */
#include "session/DataExchange.h"

#include <string>

#include "session/SizeEdit.h"

namespace harvola {

bool DataExchange::UpdateData(bool saveAndValidate) {
    // Puts back the earlier value on every return path, so a nested transfer does not clear the
    // flag for the outer one.
    struct TransferScope {
        bool& flag;
        bool previous;
        explicit TransferScope(bool& f) : flag(f), previous(f) { flag = true; }
        ~TransferScope() { flag = previous; }
    } scope(inTransfer_);

    auto exchangeCheck = [saveAndValidate](CheckControl& control, int32_t& member) {
        if (saveAndValidate) {
            member = control.IsChecked() ? 1 : 0;
        } else {
            control.SetChecked(member != 0);
        }
    };

    // The type box, the two lists and the links are bound as controls only:
    // nothing to move.
    if (saveAndValidate) {
        settings_.m_strGameFolder = controls_.gameFolder.GetText();
    } else {
        controls_.gameFolder.SetText(settings_.m_strGameFolder);
    }
    exchangeCheck(controls_.allowVbr, settings_.m_bAllowVbr);
    exchangeCheck(controls_.useFileNames, settings_.m_bUseFileNames);
    if (saveAndValidate) {
        // A refused size ends the pass here: folder, VBR and file names are already taken, the
        // four check boxes below are not.
        if (!ReadMaxSize()) return false;
    } else {
        controls_.maxSize.SetText(std::to_string(settings_.m_nMaxSizeMb));
    }
    exchangeCheck(controls_.saveLog, settings_.m_bSaveLog);
    exchangeCheck(controls_.debug, settings_.m_bDebug);
    exchangeCheck(controls_.convert, settings_.m_bConvert);
    exchangeCheck(controls_.evenLoudness, settings_.m_bEvenLoudness);
    return true;
}

bool DataExchange::ReadMaxSize() {
    std::optional<int32_t> value = ReadLeadingInteger(controls_.maxSize.GetText());
    if (!value) {
        messages_.Exclamation(kNotAnIntegerMessage);
    } else {
        // Stored before the range check, so a refused 600 stays in the settings; text that yields
        // no number leaves the old value.
        settings_.m_nMaxSizeMb = *value;
        std::optional<std::string> rangeError = MaxSizeError(*value);
        if (!rangeError) return true;
        messages_.Exclamation(*rangeError);
    }
    controls_.maxSize.FocusAndSelectAll();
    return false;
}

}  // namespace harvola
