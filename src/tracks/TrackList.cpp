#include "tracks/TrackList.h"

#include <algorithm>
#include <functional>

#include "platform/PathText.h"

namespace harvola {

void TrackList::Append(const std::string& path) {
    paths_.push_back(path);
    listBox_.AddLine(platform::DisplayName(path));
}

void TrackList::ReplaceOrder(std::vector<std::string> paths) {
    // The parameter is this call's own vector, so emptying paths_ cannot touch the new order.
    paths_.clear();
    listBox_.Reset();
    std::vector<std::string> names;
    names.reserve(paths.size());
    for (const std::string& path : paths) names.push_back(platform::DisplayName(path));
    listBox_.AddLines(names);
    paths_ = std::move(paths);
}

void TrackList::Remove(std::vector<int> indices) {
    // From the last up, so each index still names the track it named.
    std::ranges::sort(indices, std::greater<>());
    const auto [first, last] = std::ranges::unique(indices);
    indices.erase(first, last);
    for (const int index : indices) {
        if (index < 0 || static_cast<size_t>(index) >= paths_.size()) continue;
        paths_.erase(paths_.begin() + index);
        listBox_.RemoveLine(index);
    }
}

}  // namespace harvola
