/*
 * Words the status lines for a build that runs with fewer threads than it could use, each naming
 * the cause and what happens instead; nothing here changes how the build runs.
 */
#include "playlist/SlowerBuildLines.h"

#include <string>

#include "log/StatusLog.h"
#include "playlist/ConversionAhead.h"
#include "playlist/InspectionAhead.h"

namespace harvola {

// A system that refuses threads (a limit on processes or address space)
// slows a build down without stopping it; the player hears why.
void LogThreadsRefused(const ConversionAhead& ahead, size_t asked, StatusLog& log) {
    if (ahead.Workers() >= asked) return;
    // With 8 asked and 1 running this reads "converting on 1 thread instead of 8"; at 0 the count
    // gives way to a phrase of its own.
    const std::string how = ahead.Workers() == 0 ? "converting one track at a time"
                                                 : "converting on " + std::to_string(ahead.Workers()) +
                                                       (ahead.Workers() == 1 ? " thread" : " threads") +
                                                       " instead of " + std::to_string(asked);
    log.LogLine("Could not start every conversion thread (" + ahead.ThreadFailure() + "): " + how +
                    ", which takes longer.",
                false);
}

// Logs unconditionally, unlike its neighbours, so call it only when workers is below cores.
void LogOpenFileLimit(size_t workers, size_t cores, StatusLog& log) {
    log.LogLine("The limit on open files allows converting on " + std::to_string(workers) +
                    (workers == 1 ? " thread" : " threads") + " instead of " + std::to_string(cores) +
                    ", which takes longer.",
                false);
}

void LogThreadRefused(const InspectionAhead& ahead, StatusLog& log) {
    // An empty failure text counts as no refusal, so callers need not check first.
    if (ahead.ThreadFailure().empty()) return;
    log.LogLine("Could not start a thread to read tracks ahead (" + ahead.ThreadFailure() +
                    "): reading each track in its turn, which takes longer.",
                false);
}

}  // namespace harvola
