#pragma once
// A shared module of the program's own, loaded at run time beside the
// program: a part that needs large libraries is mapped only by the runs
// that use it.
#include <string>

#include "platform/Error.h"

namespace harvola::platform {

// The folder of this program's own file, links resolved; empty when the
// system does not say.
[[nodiscard]] std::string ProgramFolder();

// The path of one of the program's own modules: harvola/<file> in the
// library folder beside the program's bin folder (lib/harvola in a build,
// lib/<triplet>/harvola installed in /usr).
[[nodiscard]] std::string ProgramModulePath(const std::string& file);

// Loads the module at path (kept loaded until the process ends) and finds
// the symbol named in it; an error with the system's words (a missing file,
// a missing library, ...) when either fails.
[[nodiscard]] Result<void*> LoadModuleSymbol(const std::string& path, const char* symbol);

}  // namespace harvola::platform
