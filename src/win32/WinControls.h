#pragma once
// The session's control interfaces over the dialog's child windows: each
// wrapper holds a window handle and sends it the control's own messages.
#include <windows.h>

#include <string>
#include <vector>

#include "session/Controls.h"
#include "win32/LinkStatic.h"

namespace harvola::win32 {

// A list box whose lines keep their insertion order, sorted style or not.
class ListBoxLines : public EditableLineList {
public:
    explicit ListBoxLines(HWND list) : list_(list) {}
    void AddLine(const std::string& line) override;
    void Reset() override;
    [[nodiscard]] int Count() const override;
    void SelectLine(int index) override;
    [[nodiscard]] std::vector<int> SelectedLines() const override;
    void RemoveLine(int index) override;

private:
    HWND list_;
};

class ComboBoxSelection : public SelectionControl {
public:
    explicit ComboBoxSelection(HWND combo) : combo_(combo) {}
    void AddItem(const std::string& text) override;
    [[nodiscard]] int GetCurSel() const override;
    void SetCurSel(int index) override;

private:
    HWND combo_;
};

class EditText : public TextControl {
public:
    explicit EditText(HWND edit) : edit_(edit) {}
    [[nodiscard]] std::string GetText() const override;
    void SetText(const std::string& text) override;

private:
    HWND edit_;
};

class NumberEdit : public NumberEditControl {
public:
    explicit NumberEdit(HWND edit) : text_(edit), edit_(edit) {}
    [[nodiscard]] std::string GetText() const override { return text_.GetText(); }
    void SetText(const std::string& text) override { text_.SetText(text); }
    void FocusAndSelectAll() override;

private:
    EditText text_;
    HWND edit_;
};

class LinkTarget : public LinkControl {
public:
    explicit LinkTarget(CLinkStatic& link) : link_(link) {}
    void SetTarget(const std::string& target) override;

private:
    CLinkStatic& link_;
};

class CheckBox : public CheckControl {
public:
    explicit CheckBox(HWND box) : box_(box) {}
    [[nodiscard]] bool IsChecked() const override;
    void SetChecked(bool checked) override;

private:
    HWND box_;
};

// The whole text of a window, as UTF-8.
[[nodiscard]] std::string WindowText(HWND window);

}  // namespace harvola::win32
