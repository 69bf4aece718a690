#pragma once
// The store in which the window remembers the game folder on this system,
// for harvola-build to read its default from.
#include <memory>

#include "session/GameFolderStore.h"

std::unique_ptr<GameFolderStore> OpenUserGameFolderStore();
