/*
 * Builds and searches a tree of partial counts, where each slot covers a run of positions ending
 * at itself.
 */
#include "tracks/RemainingPositions.h"

namespace harvola {

RemainingPositions::RemainingPositions(size_t count) : tree_(count + 1, 0) {
    for (size_t i = 1; i <= count; ++i) {
        tree_[i] += 1;
        // Adding the lowest set bit gives the next slot covering this one: 6 leads to 8.
        size_t parent = i + (i & (~i + 1));
        if (parent <= count) tree_[parent] += tree_[i];
    }
    highestPowerOfTwo_ = 1;
    while (highestPowerOfTwo_ * 2 <= count) highestPowerOfTwo_ *= 2;
}

// index must be below the number of entries left. With 5 entries, Take(2) skips slot 4 (4 > 2),
// accepts slot 2 with nothing remaining, rejects slot 3, and returns position 2.
size_t RemainingPositions::Take(size_t index) {
    // Descend to the largest prefix holding at most `index` present entries.
    size_t position = 0;
    size_t remaining = index;
    for (size_t step = highestPowerOfTwo_; step > 0; step /= 2) {
        size_t next = position + step;
        if (next < tree_.size() && tree_[next] <= remaining) {
            position = next;
            remaining -= tree_[next];
        }
    }
    size_t found = position + 1;  // 1-based
    for (size_t i = found; i < tree_.size(); i += i & (~i + 1)) tree_[i] -= 1;
    return found - 1;
}

}  // namespace harvola
