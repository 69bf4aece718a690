/*
 * Reads the environment afresh on each call; a variable set to an empty string falls through to
 * the next.
 */
#include "platform/Locale.h"

#include <cstdlib>

namespace harvola::platform {

std::optional<LocaleSetting> CharacterLocale() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return LocaleSetting{variable, value};
    }
    return std::nullopt;
}

}  // namespace harvola::platform
