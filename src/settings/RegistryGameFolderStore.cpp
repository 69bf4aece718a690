#include "settings/RegistryGameFolderStore.h"

#include <windows.h>

#include <vector>

#include "platform/win/WideText.h"

namespace harvola {

RegistryGameFolderStore::RegistryGameFolderStore(std::string applicationName)
    : applicationName_(std::move(applicationName)) {}

std::string RegistryGameFolderStore::KeyPath() const {
    return std::string("Software\\") + kCompanyKey + "\\" + applicationName_ + "\\" + kSettingsSection;
}

std::string RegistryGameFolderStore::Read() const {
    HKEY key = nullptr;
    // Reading makes the key path down to the section, as the profile
    // functions do; the value itself stays absent until a folder is written.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, platform::win::Widen(KeyPath()).c_str(), 0, nullptr, 0, KEY_QUERY_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return {};
    }
    const std::wstring value = platform::win::Widen(kGameFolderValue);
    DWORD type = 0;
    DWORD bytes = 0;
    std::wstring text;
    if (RegQueryValueExW(key, value.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
            ERROR_SUCCESS) {
            text.assign(buffer.data());  // up to the first NUL: the stored string may or may not end in one
        }
    }
    RegCloseKey(key);
    return platform::win::Narrow(text);
}

void RegistryGameFolderStore::Write(const std::string& folder) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, platform::win::Widen(KeyPath()).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    const std::wstring text = platform::win::Widen(folder);
    RegSetValueExW(key, platform::win::Widen(kGameFolderValue).c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

}  // namespace harvola
