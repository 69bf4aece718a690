/*
 * Keeps the game folder as one string value under the current user's registry key. Read and Write
 * each open the key anew through KeyPath, convert between the program's narrow strings and the
 * registry's wide ones, and leave closing to ScopedKey. Neither reports a failure: Read gives an
 * empty string and Write leaves the folder unsaved.
 */
#include "settings/RegistryGameFolderStore.h"

#include <windows.h>

#include <vector>

#include "platform/win/ScopedWin.h"
#include "platform/win/WideText.h"

namespace harvola {

RegistryGameFolderStore::RegistryGameFolderStore(std::string applicationName)
    : applicationName_(std::move(applicationName)) {}

std::string RegistryGameFolderStore::KeyPath() const {
    return std::string("Software\\") + kCompanyKey + "\\" + applicationName_ + "\\" + kSettingsSection;
}

std::string RegistryGameFolderStore::Read() const {
    HKEY createdKey = nullptr;
    // Reading makes the key path down to the section, as the profile
    // functions do; the value itself stays absent until a folder is written.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, platform::win::Widen(KeyPath()).c_str(), 0, nullptr, 0, KEY_QUERY_VALUE,
                        nullptr, &createdKey, nullptr) != ERROR_SUCCESS) {
        return {};
    }
    const platform::win::ScopedKey key(createdKey);
    const std::wstring value = platform::win::Widen(kGameFolderValue);
    DWORD type = 0;
    DWORD bytes = 0;
    std::wstring text;
    // The first query passes no buffer and only learns type and size. A value of another type is
    // treated like an absent one. An expandable string is returned with its variables unexpanded.
    if (RegQueryValueExW(key.get(), value.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // One extra zeroed character ends a string stored without its NUL: 10 bytes give 5 + 1
        // characters. If the value outgrows the buffer before the second query, that query fails
        // and text stays empty.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key.get(), value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                             &size) == ERROR_SUCCESS) {
            text.assign(buffer.data());  // up to the first NUL: the stored string may or may not end in one
        }
    }
    return platform::win::Narrow(text);
}

void RegistryGameFolderStore::Write(const std::string& folder) {
    HKEY createdKey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, platform::win::Widen(KeyPath()).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &createdKey, nullptr) != ERROR_SUCCESS) {
        return;
    }
    const platform::win::ScopedKey key(createdKey);
    const std::wstring text = platform::win::Widen(folder);
    // The size is in bytes and includes the closing NUL: a folder of 6 characters is written as 14
    // bytes.
    RegSetValueExW(key.get(), platform::win::Widen(kGameFolderValue).c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace harvola
