/*
 * Answers each call from a registry store made for it.
 */
#include "cli/UserSettings.h"

#include "settings/RegistryGameFolderStore.h"

namespace harvola::cli {

std::string ReadRememberedGameFolder() { return harvola::RegistryGameFolderStore().Read(); }

}  // namespace harvola::cli
