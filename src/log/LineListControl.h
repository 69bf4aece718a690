#pragma once
// A list of text lines in insertion order: the status list and the track
// list. The window backs it with a list box, harvola-build with standard
// output, the tests with a plain vector.
#include <string>
#include <vector>

namespace harvola {

class LineListControl {
public:
    virtual ~LineListControl() = default;
    virtual void AddLine(const std::string& line) = 0;
    virtual void AddLines(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) AddLine(line);
    }
    virtual void Reset() = 0;
    [[nodiscard]] virtual int Count() const = 0;
    // Selects a line and scrolls it into view.
    virtual void SelectLine(int index) = 0;
};

// A list the user selects lines of and takes lines out of: the track list.
class EditableLineList : public LineListControl {
public:
    // The selected lines' indices, ascending.
    [[nodiscard]] virtual std::vector<int> SelectedLines() const = 0;
    // Takes one line out; the lines after it move up.
    virtual void RemoveLine(int index) = 0;
};

// A list that keeps nothing: for a track list nobody sees.
class DiscardedLines : public EditableLineList {
public:
    void AddLine(const std::string&) override { ++count_; }
    void Reset() override { count_ = 0; }
    [[nodiscard]] int Count() const override { return count_; }
    void SelectLine(int) override {}
    [[nodiscard]] std::vector<int> SelectedLines() const override { return {}; }
    void RemoveLine(int) override { --count_; }

private:
    int count_ = 0;
};

}  // namespace harvola
