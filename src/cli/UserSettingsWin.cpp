/*
 * Supplies the registry-backed store, which callers own and use through the GameFolderStore
 * interface.
 */
#include "cli/UserSettings.h"

#include "settings/RegistryGameFolderStore.h"

namespace harvola::cli {

std::unique_ptr<GameFolderStore> OpenUserGameFolderStore() {
    return std::make_unique<harvola::RegistryGameFolderStore>();
}

}  // namespace harvola::cli
