#pragma once
// The remembered game folder in Qt's per-user settings: the configuration
// folder on Linux (~/.config/harvola.dev/<application>.conf).
#include <string>

#include "session/GameFolderStore.h"
#include "settings/AppIdentity.h"

namespace harvola {

class QtGameFolderStore : public GameFolderStore {
public:
    explicit QtGameFolderStore(std::string applicationName = kWindowApplicationName);

    [[nodiscard]] std::string Read() const override;
    void Write(const std::string& folder) override;

private:
    std::string applicationName_;
};

}  // namespace harvola
