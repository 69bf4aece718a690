/*
 * Counts the set bits of the process's affinity mask, so a process held to mask 0b1011 gets 3; a
 * failed call or a zero mask gives 1.
 */
#include "platform/Processors.h"

#include <windows.h>

#include <bit>

namespace harvola::platform {

size_t UsableProcessorCount() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
    return static_cast<size_t>(std::popcount(static_cast<unsigned long long>(process)));
}

}  // namespace harvola::platform
