#pragma once
// The game folder harvola-build remembers, set for one test. On Linux it is
// Qt's settings file below the test's own configuration folder, so tests
// never meet. On Windows it is one registry value for every program in the
// Wine prefix: the value found is kept aside and cleared while the object
// lives, and put back when it goes. Tests that start harvola-build therefore
// run one at a time on Windows (one cli_tests process).
#include <optional>
#include <string>

namespace fixtures {

class RememberedGameFolder {
public:
    // configHome: the folder given to RunProgram as the configuration folder.
    explicit RememberedGameFolder(std::string configHome);
    ~RememberedGameFolder();
    RememberedGameFolder(const RememberedGameFolder&) = delete;
    RememberedGameFolder& operator=(const RememberedGameFolder&) = delete;

    // Makes folder the remembered one, as the window would store it.
    void Set(const std::string& folder);

private:
    std::string configHome_;
    std::optional<std::string> before_;  // Windows: the value found, if any
};

}  // namespace fixtures
