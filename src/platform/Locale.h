#pragma once
// The locale the user's programs run in, as their environment names it.
#include <optional>
#include <string>

namespace harvola::platform {

struct LocaleSetting {
    std::string variable;  // "LC_ALL", "LC_CTYPE" or "LANG"
    std::string value;     // such as "pl_PL.UTF-8"
};

// The locale of character handling: the first of LC_ALL, LC_CTYPE and LANG
// that is set and not empty, the order in which setlocale reads them.
// nullopt when none is. POSIX systems only: Windows names its code page
// itself.
[[nodiscard]] std::optional<LocaleSetting> CharacterLocale();

}  // namespace harvola::platform
