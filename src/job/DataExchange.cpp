/*
 * Moves the settings between a dialog's controls and the settings object, in the direction
 * saveAndValidate gives: true reads the controls, false fills them. Check boxes and the folder
 * move without checks, while the maximum size is parsed by ReadLeadingInteger and tested against
 * its range. A refused size shows a message, returns the focus to its field and makes UpdateData
 * return false.
 */
#include "job/DataExchange.h"

#include <algorithm>
#include <limits>
#include <string>

// Skips blanks, takes one optional sign, then reads digits up to the first other character: "
// 12abc" gives 12, while "abc" or a lone "-" gives nullopt.
std::optional<int32_t> ReadLeadingInteger(std::string_view text) {
    text = text.substr(0, 63);
    size_t i = 0;
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t firstDigit = i;
    int64_t value = 0;
    // One past the int32_t maximum, so that "-2147483648" survives negation exactly. Capping at
    // each digit keeps long input from overflowing: "99999999999" stops at 2147483648 and is
    // clamped to 2147483647.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), kLimit);
    }
    if (i == firstDigit) return std::nullopt;
    if (negative) value = -value;
    value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(value);
}

bool DataExchange::UpdateData(bool saveAndValidate) {
    // Restores the previous flag on every return, including the early one for a refused size.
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

    // 1006 and 1002 are bound as controls only: nothing to move.
    if (saveAndValidate) {
        settings_.m_strGameFolder = controls_.gameFolder.GetText();
    } else {
        controls_.gameFolder.SetText(settings_.m_strGameFolder);
    }
    exchangeCheck(controls_.allowVbr, settings_.m_bAllowVbr);
    exchangeCheck(controls_.useFileNames, settings_.m_bUseFileNames);
    if (saveAndValidate) {
        // The order matters on failure: the fields above are already stored, while saveLog and
        // debug keep their old settings.
        if (!ReadMaxSize()) return false;
    } else {
        controls_.maxSize.SetText(std::to_string(settings_.m_nMaxSizeMb));
    }
    exchangeCheck(controls_.saveLog, settings_.m_bSaveLog);
    exchangeCheck(controls_.debug, settings_.m_bDebug);
    return true;
}

bool DataExchange::ReadMaxSize() {
    std::optional<int32_t> value = ReadLeadingInteger(controls_.maxSize.GetText());
    if (!value) {
        messages_.Exclamation("Please enter an integer.");
    } else {
        // Stored before the range test, so a number out of range stays in settings_ even though
        // false is returned.
        settings_.m_nMaxSizeMb = *value;
        if (*value >= kMinMaxSizeMb && *value <= kMaxMaxSizeMb) return true;
        messages_.Exclamation("Please enter an integer between " + std::to_string(kMinMaxSizeMb) + " and " +
                              std::to_string(kMaxMaxSizeMb) + ".");
    }
    controls_.maxSize.FocusAndSelectAll();
    return false;
}
