#pragma once
// What the model needs of the window's controls. The window backs these with
// widgets; the tests back them with plain value holders.
#include <string>

#include "log/LineListControl.h"

namespace harvola {

class TextControl {
public:
    virtual ~TextControl() = default;
    [[nodiscard]] virtual std::string GetText() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

// The size edit: validation puts the focus on it with its whole text selected.
class NumberEditControl : public TextControl {
public:
    virtual void FocusAndSelectAll() = 0;
};

class CheckControl {
public:
    virtual ~CheckControl() = default;
    [[nodiscard]] virtual bool IsChecked() const = 0;
    virtual void SetChecked(bool checked) = 0;
};

class SelectionControl {
public:
    virtual ~SelectionControl() = default;
    // Appends an item to the list.
    virtual void AddItem(const std::string& text) = 0;
    // Index of the selected item, -1 when none is selected.
    [[nodiscard]] virtual int GetCurSel() const = 0;
    virtual void SetCurSel(int index) = 0;
};

// A static text that behaves as a hyperlink; its target is what a click opens.
class LinkControl {
public:
    virtual ~LinkControl() = default;
    virtual void SetTarget(const std::string& target) = 0;
};

// Modal message boxes, captioned with the application name by the window.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void Exclamation(const std::string& text) = 0;  // warning icon, OK
    virtual void Plain(const std::string& text) = 0;        // no icon, OK
    virtual void Error(const std::string& text) = 0;        // stop icon, OK
};

}  // namespace harvola
