#pragma once
// The store in which the window remembers the game folder on this system,
// for harvola-build to read its default from.
#include <memory>

#include "session/GameFolderStore.h"

namespace harvola::cli {

std::unique_ptr<GameFolderStore> OpenUserGameFolderStore();

}  // namespace harvola::cli
