#include "platform/UserFolders.h"

#include "platform/PathText.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace harvola::platform {

namespace {

std::optional<std::string> HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home);
    // No HOME (a service, a cleared environment): the account's own entry.
    const passwd* account = ::getpwuid(::getuid());
    if (account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/') {
        return std::string(account->pw_dir);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> UserCacheFolder() {
    // A relative value is invalid by the XDG rules and is ignored.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/') return std::string(cache);
    std::optional<std::string> home = HomeFolder();
    if (!home) return std::nullopt;
    return *home + "/.cache";
}

std::optional<std::string> ProgramCacheFolder() {
    std::optional<std::string> cache = UserCacheFolder();
    if (!cache) return std::nullopt;
    return JoinPath(*cache, "harvola");
}

}  // namespace harvola::platform
