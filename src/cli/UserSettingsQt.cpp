// Qt's settings through the settings module, loaded only now: a build given
// --game-folder, --help and the usage errors never load Qt.
#include <cstdio>

#include "cli/UserSettings.h"
#include "log/VisibleText.h"
#include "platform/SharedModule.h"

namespace harvola::cli {

std::string ReadRememberedGameFolder() {
    const platform::Result<void*> entry =
        platform::LoadModuleSymbol(platform::ProgramModulePath("harvola-settings.so"), "harvola_read_remembered_game_folder");
    if (!entry) {
        std::fprintf(stderr, "harvola-build: cannot read the remembered game folder: %s\n",
                     VisibleText(entry.error().text).c_str());
        return {};
    }
    std::string folder;
    reinterpret_cast<void (*)(std::string*)>(*entry)(&folder);
    return folder;
}

}  // namespace harvola::cli
