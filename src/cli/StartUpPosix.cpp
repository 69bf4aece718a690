#include "cli/StartUp.h"

namespace harvola::cli {

std::vector<std::string> Utf8Arguments(int argc, char* argv[]) { return std::vector<std::string>(argv, argv + argc); }

void UseUtf8Console() {}  // terminals take the bytes as they are

}  // namespace harvola::cli
