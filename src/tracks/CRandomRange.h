#pragma once
// One draw from [low, high], re-seeded from the clock before each draw.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Clock.h"

namespace harvola {

class CRandomRange {
public:
    using Reporter = std::function<void(const std::string&)>;

    // A range with high below low is reported through report and falls back to 0..1.
    CRandomRange(int32_t low, int32_t high, const Reporter& report = {});

    [[nodiscard]] int32_t GetLow() const { return m_nLow; }
    [[nodiscard]] int32_t GetHigh() const { return m_nHigh; }

    // Seeds the program's generator from the clock: seconds plus the local day,
    // month (1-12) and full year, in wrapping 32-bit arithmetic.
    static void Seed(platform::Clock& clock);
    [[nodiscard]] static uint32_t SeedFor(const platform::ClockReading& reading);

    [[nodiscard]] int32_t Draw() const;

private:
    int32_t m_nLow;
    int32_t m_nHigh;
};

}  // namespace harvola
