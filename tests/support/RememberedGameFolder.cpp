#include "support/RememberedGameFolder.h"

#include <filesystem>

#include "support/Fixtures.h"

namespace fixtures {

// A configuration folder of the test's own starts without a remembered folder.
RememberedGameFolder::RememberedGameFolder(std::string configHome) : configHome_(std::move(configHome)) {}

RememberedGameFolder::~RememberedGameFolder() = default;

void RememberedGameFolder::Set(const std::string& folder) {
    std::filesystem::create_directories(configHome_ + "/harvola.dev");
    WriteBytes(configHome_ + "/harvola.dev/harvola.conf", "[Settings]\nPathZAQ=" + folder + "\n");
}

}  // namespace fixtures
