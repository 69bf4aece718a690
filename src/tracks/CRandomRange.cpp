/*
 * Maps the shared generator's output onto an inclusive range. Seed and Draw are separate calls on
 * the same program-wide state, so seeding affects later draws from every range.
 */
#include "tracks/CRandomRange.h"

#include "tracks/RandomGenerator.h"

namespace harvola {

CRandomRange::CRandomRange(int32_t low, int32_t high, const Reporter& report) : m_nLow(low), m_nHigh(high) {
    if (high < low) {
        if (report) report("Error: HIGH value cannot be less than LOW value!\nUsing defaults: High = 1, Low = 0");
        m_nLow = 0;
        m_nHigh = 1;
    }
}

uint32_t CRandomRange::SeedFor(const platform::ClockReading& reading) {
    // 1901 is 1900 for the year plus 1 for the month: 5 January 2000 adds 5 + 0 + 100 + 1901 =
    // 2006, the same as 5 + 1 + 2000.
    return static_cast<uint32_t>(reading.secondsSince1970) + static_cast<uint32_t>(reading.dayOfMonth) +
           static_cast<uint32_t>(reading.monthFromZero) + static_cast<uint32_t>(reading.yearsSince1900) + 1901u;
}

void CRandomRange::Seed(platform::Clock& clock) { RandomGenerator::Program().Seed(SeedFor(clock.Now())); }

int32_t CRandomRange::Draw() const {
    // The width is computed in 64 bits so a range wider than int32 cannot overflow.
    int64_t width = int64_t{m_nHigh} - int64_t{m_nLow} + 1;
    // For 3 to 7 the width is 5, so a generator value of 12 gives 3 + 2 = 5.
    return static_cast<int32_t>(m_nLow + RandomGenerator::Program().Next() % width);
}

}  // namespace harvola
