#include "cli/UserSettings.h"

#include "settings/QtGameFolderStore.h"

namespace harvola::cli {

// The store names its settings itself, so no Qt application object is needed.
std::unique_ptr<GameFolderStore> OpenUserGameFolderStore() { return std::make_unique<harvola::QtGameFolderStore>(); }

}  // namespace harvola::cli
