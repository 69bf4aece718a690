#pragma once
// The two settings the status log reads at every line.
#include <cstdint>

namespace harvola {

struct LogSwitches {
    int32_t m_bSaveLog = 0;  // append shown lines to the log file
    int32_t m_bDebug = 0;    // show debug-only lines too
};

}  // namespace harvola
