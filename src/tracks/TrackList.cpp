/*
 * Keeps the paths and the list box rows in step, so row i shows the name of path i.
 */
#include "tracks/TrackList.h"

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

}  // namespace harvola
