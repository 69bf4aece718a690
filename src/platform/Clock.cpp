#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace harvola::platform {

ClockReading SystemClock::Now() {
    std::time_t now = std::time(nullptr);
    // Breaking the time into calendar fields is the costly part; a shuffle asks
    // for the clock once per draw, so reuse the fields within one second.
    if (static_cast<int64_t>(now) != cachedSecond_) {
        std::tm local{};
#ifdef _WIN32
        localtime_s(&local, &now);
#else
        localtime_r(&now, &local);
#endif
        cached_.secondsSince1970 = static_cast<int32_t>(static_cast<uint32_t>(now));
        cached_.dayOfMonth = local.tm_mday;
        cached_.monthFromZero = local.tm_mon;
        cached_.yearsSince1900 = local.tm_year;
        cachedSecond_ = now;
    }
    return cached_;
}

void SleepMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace harvola::platform
