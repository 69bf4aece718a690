// The settings module's one export: the folder the window remembers, read
// from Qt's settings. harvola-build loads it only when no --game-folder is
// given, so that a build given one never loads Qt.
#include <string>

#include "settings/QtGameFolderStore.h"

extern "C" __attribute__((visibility("default"))) void harvola_read_remembered_game_folder(std::string* folder) {
    *folder = harvola::QtGameFolderStore().Read();
}
