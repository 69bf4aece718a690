#pragma once
// The lines that tell a player why a build runs slower than it could: the
// system refused threads, or its limit on open files allows fewer workers.
#include <cstddef>

namespace harvola {

class ConversionAhead;
class InspectionAhead;
class StatusLog;

void LogThreadsRefused(const ConversionAhead& ahead, size_t asked, StatusLog& log);
void LogOpenFileLimit(size_t workers, size_t cores, StatusLog& log);
void LogThreadRefused(const InspectionAhead& ahead, StatusLog& log);

}  // namespace harvola
