#include "cli/UserSettings.h"

#include "settings/RegistryGameFolderStore.h"

std::unique_ptr<GameFolderStore> OpenUserGameFolderStore() {
    return std::make_unique<harvola::RegistryGameFolderStore>();
}
