#pragma once
// Positions 0..n-1 of a list from which entries are taken one by one; finds
// the k-th position still present in O(log n), so drawing every entry of a
// large list stays fast (a linked-list walk to each position is quadratic).
#include <cstddef>
#include <vector>

namespace harvola {

class RemainingPositions {
public:
    explicit RemainingPositions(size_t count);

    // Original position of the index-th entry still present, counted from 0;
    // that entry is then taken out.
    [[nodiscard]] size_t Take(size_t index);

private:
    std::vector<size_t> tree_;  // Fenwick tree of presence counts, 1-based
    size_t highestPowerOfTwo_ = 0;
};

}  // namespace harvola
