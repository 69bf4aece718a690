#pragma once
// Clock and calendar source, behind an interface so tests can pin the time.
#include <cstdint>

namespace harvola::platform {

struct ClockReading {
    int32_t secondsSince1970 = 0;  // wall clock in whole seconds, 32-bit as the seeding arithmetic expects
    int dayOfMonth = 1;            // local calendar: 1..31
    int monthFromZero = 0;         // 0..11
    int yearsSince1900 = 70;
};

class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual ClockReading Now() = 0;
};

// The machine's clock with local calendar fields.
class SystemClock : public Clock {
public:
    [[nodiscard]] ClockReading Now() override;

private:
    int64_t cachedSecond_ = -1;
    ClockReading cached_;
};

void SleepMilliseconds(int milliseconds);

}  // namespace harvola::platform
