#pragma once
// The engine's control interfaces backed by the dialog's widgets, so every
// transfer reads and writes the widgets themselves.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "session/Controls.h"
#include "qt/LinkStatic.h"

namespace harvola::qt {

class LineEditText : public TextControl {
public:
    explicit LineEditText(QLineEdit& edit) : edit_(edit) {}
    [[nodiscard]] std::string GetText() const override;
    void SetText(const std::string& text) override;

private:
    QLineEdit& edit_;
};

class NumberEditText : public NumberEditControl {
public:
    explicit NumberEditText(QLineEdit& edit) : edit_(edit) {}
    [[nodiscard]] std::string GetText() const override;
    void SetText(const std::string& text) override;
    void FocusAndSelectAll() override;

private:
    QLineEdit& edit_;
};

class ButtonCheck : public CheckControl {
public:
    explicit ButtonCheck(QAbstractButton& button) : button_(button) {}
    [[nodiscard]] bool IsChecked() const override { return button_.isChecked(); }
    void SetChecked(bool checked) override { button_.setChecked(checked); }

private:
    QAbstractButton& button_;
};

class ComboSelection : public SelectionControl {
public:
    explicit ComboSelection(QComboBox& combo) : combo_(combo) {}
    void AddItem(const std::string& text) override { combo_.addItem(QString::fromStdString(text)); }
    [[nodiscard]] int GetCurSel() const override { return combo_.currentIndex(); }
    void SetCurSel(int index) override { combo_.setCurrentIndex(index); }

private:
    QComboBox& combo_;
};

class LinkTarget : public LinkControl {
public:
    explicit LinkTarget(CLinkStatic& link) : link_(link) {}
    void SetTarget(const std::string& target) override { link_.SetTarget(QString::fromStdString(target)); }

private:
    CLinkStatic& link_;
};

class ListLines : public EditableLineList {
public:
    explicit ListLines(QListWidget& list) : list_(list) {}
    void AddLine(const std::string& line) override;
    void AddLines(const std::vector<std::string>& lines) override;
    void Reset() override { list_.clear(); }
    [[nodiscard]] int Count() const override { return list_.count(); }
    // Selecting and scrolling lay out every line of the list, so a burst of
    // lines is selected once, when events are next processed (the build
    // processes them after each track).
    void SelectLine(int index) override;
    [[nodiscard]] std::vector<int> SelectedLines() const override;
    void RemoveLine(int index) override { delete list_.takeItem(index); }

private:
    QListWidget& list_;
    int pendingSelection_ = -1;
    bool selectionQueued_ = false;
};

}  // namespace harvola::qt
