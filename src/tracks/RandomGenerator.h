#pragma once
// The program's one pseudo-random generator: a 32-bit linear congruential
// state (x 214013 + 2531011) giving bits 16 to 30. Our own implementation, so
// the same seed gives the same draws on every platform.
#include <cstdint>

namespace harvola {

class RandomGenerator {
public:
    static constexpr int kMax = 0x7FFF;

    [[nodiscard]] static RandomGenerator& Program();  // the single state shared by the whole program

    void Seed(uint32_t seed) { state_ = seed; }
    [[nodiscard]] int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

private:
    uint32_t state_ = 1;
};

}  // namespace harvola
