// The remembered folder in the registry value RegistryGameFolderStore reads.
#include "support/RememberedGameFolder.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "platform/win/WideText.h"
#include "settings/AppIdentity.h"
#include "settings/RegistryGameFolderStore.h"

using namespace harvola;

namespace fixtures {

namespace {

using platform::win::Narrow;
using platform::win::Widen;

// The path is widened on the first call and kept for the whole run. Returning a reference to the
// static lets callers pass c_str() straight to the registry functions without the buffer going
// away.
const std::wstring& KeyPath() {
    static const std::wstring path = Widen(harvola::RegistryGameFolderStore().KeyPath());
    return path;
}

const std::wstring& ValueName() {
    static const std::wstring name = Widen(harvola::kGameFolderValue);
    return name;
}

// Asks twice: once without a buffer for the size in bytes, then for the text itself. A missing
// value, one that is not REG_SZ and a failed read all come back as nullopt.
std::optional<std::string> ReadValue() {
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, KeyPath().c_str(), ValueName().c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // One element more than the reported size, all zero, so the text is terminated when Narrow
    // reads it: 8 bytes give 8 / 2 + 1 = 5 elements.
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, KeyPath().c_str(), ValueName().c_str(), RRF_RT_REG_SZ, nullptr, text.data(),
                     &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return Narrow(text.data());
}

bool WriteValue(const std::string& folder) {
    const std::wstring text = Widen(folder);
    // The size is in bytes and counts the terminator: three characters give (3 + 1) * 2 = 8.
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return RegSetKeyValueW(HKEY_CURRENT_USER, KeyPath().c_str(), ValueName().c_str(), REG_SZ, text.c_str(), bytes) ==
           ERROR_SUCCESS;
}

void ClearValue() { RegDeleteKeyValueW(HKEY_CURRENT_USER, KeyPath().c_str(), ValueName().c_str()); }

}  // namespace

RememberedGameFolder::RememberedGameFolder(std::string configHome)
    : configHome_(std::move(configHome)), before_(ReadValue()) {
    // The old value is already in before_ here, since initializers run before the body.
    ClearValue();
}

RememberedGameFolder::~RememberedGameFolder() {
    // No earlier value means deleting, not writing an empty string.
    if (before_) {
        WriteValue(*before_);
    } else {
        ClearValue();
    }
}

void RememberedGameFolder::Set(const std::string& folder) {
    if (!WriteValue(folder)) throw std::runtime_error("cannot write the remembered game folder to the registry");
}

}  // namespace fixtures
