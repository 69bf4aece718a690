#pragma once
// The remembered game folder in the Windows registry, where the Windows
// window keeps it: HKEY_CURRENT_USER\Software\<company>\<application>\Settings,
// value PathZAQ, a REG_SZ string.
#include <string>

#include "session/GameFolderStore.h"
#include "settings/AppIdentity.h"

namespace harvola {

class RegistryGameFolderStore : public GameFolderStore {
public:
    explicit RegistryGameFolderStore(std::string applicationName = kWindowApplicationName);

    [[nodiscard]] std::string Read() const override;
    void Write(const std::string& folder) override;

    // The key under HKEY_CURRENT_USER, for messages and tests.
    [[nodiscard]] std::string KeyPath() const;

private:
    std::string applicationName_;
};

}  // namespace harvola
