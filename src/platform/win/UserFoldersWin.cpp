#include "platform/UserFolders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/PathText.h"
#include "platform/win/WideText.h"

namespace harvola::platform {

std::optional<std::string> UserCacheFolder() {
    PWSTR folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder);
    std::optional<std::string> path;
    if (SUCCEEDED(result) && folder != nullptr && folder[0] != L'\0') path = win::Narrow(folder);
    CoTaskMemFree(folder);  // owed even when the call fails
    if (path) return path;
    // Without a profile the known folder may be missing; the variable may still say.
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return std::nullopt;
    return win::Narrow(std::wstring_view(buffer, length));
}

std::optional<std::string> ProgramCacheFolder() {
    std::optional<std::string> cache = UserCacheFolder();
    if (!cache) return std::nullopt;
    return JoinPath(*cache, "Harvola");
}

}  // namespace harvola::platform
