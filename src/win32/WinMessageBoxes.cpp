#include "win32/WinMessageBoxes.h"

#include <cstdio>

#include "platform/win/WideText.h"

namespace harvola::win32 {

using platform::win::Narrow;
using platform::win::Widen;

namespace {

// The file named by HARVOLA_MESSAGE_LOG, empty when unset.
std::wstring MessageLogPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"HARVOLA_MESSAGE_LOG", path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

}  // namespace

void WinMessageBoxes::Show(const std::string& text, UINT icon, const char* kind) {
    const std::wstring logPath = MessageLogPath();
    if (!logPath.empty()) {
        if (FILE* log = _wfopen(logPath.c_str(), L"ab")) {
            std::fprintf(log, "%s: %s\n", kind, text.c_str());
            std::fclose(log);
        }
        return;
    }
    MessageBoxW(owner_, Widen(text).c_str(), caption_.c_str(), MB_OK | icon);
}

}  // namespace harvola::win32
