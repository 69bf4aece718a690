#pragma once
// The ordered source paths a build reads, and the list box that shows one
// display name per path. Both change together so they never drift apart.
#include <string>
#include <vector>

#include "log/LineListControl.h"

namespace harvola {

class TrackList {
public:
    explicit TrackList(EditableLineList& listBox) : listBox_(listBox) {}

    void Append(const std::string& path);
    // Empties both lists and refills both in the given order.
    void ReplaceOrder(std::vector<std::string> paths);
    // Takes the tracks at these indices out of both lists; an index out of
    // range is passed over.
    void Remove(std::vector<int> indices);
    // Empties both lists.
    void Clear() { ReplaceOrder({}); }

    [[nodiscard]] const std::vector<std::string>& Paths() const { return paths_; }
    [[nodiscard]] size_t Count() const { return paths_.size(); }

private:
    std::vector<std::string> paths_;
    EditableLineList& listBox_;
};

}  // namespace harvola
