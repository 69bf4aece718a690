#pragma once
// Plain values standing in for the window's controls, for the tests and
// benchmarks. Observers let a holder notify its owner the way a widget does.
#include <functional>
#include <string>
#include <vector>

#include "session/Controls.h"
#include "session/DialogControls.h"

using namespace harvola;

class TextHolder : public NumberEditControl {
public:
    std::string GetText() const override { return text; }
    void SetText(const std::string& value) override {
        text = value;
        if (onChange) onChange();
    }
    void FocusAndSelectAll() override { ++focusRequests; }

    std::string text;
    int focusRequests = 0;
    std::function<void()> onChange;  // like an edit's change notification
};

class CheckHolder : public CheckControl {
public:
    bool IsChecked() const override { return checked; }
    void SetChecked(bool value) override { checked = value; }
    bool checked = false;
};

class SelectionHolder : public SelectionControl {
public:
    void AddItem(const std::string& text) override { items.push_back(text); }
    int GetCurSel() const override { return selection; }
    void SetCurSel(int index) override { selection = index; }
    std::vector<std::string> items;
    int selection = -1;
};

class LinkHolder : public LinkControl {
public:
    void SetTarget(const std::string& value) override { target = value; }
    std::string target;
};

class LineListHolder : public EditableLineList {
public:
    void AddLine(const std::string& line) override {
        lines.push_back(line);
    }
    void Reset() override { lines.clear(); selected = -1; }
    int Count() const override { return static_cast<int>(lines.size()); }
    void SelectLine(int index) override { selected = index; }
    std::vector<int> SelectedLines() const override { return picked; }
    void RemoveLine(int index) override { lines.erase(lines.begin() + index); }

    std::vector<std::string> lines;
    int selected = -1;
    std::vector<int> picked;  // what the user selected, as SelectedLines gives it
};

// A full set of holders in the dialog's binding order.
using HeldControls = BoundControls<SelectionHolder, TextHolder, LineListHolder, CheckHolder, TextHolder, LinkHolder>;
