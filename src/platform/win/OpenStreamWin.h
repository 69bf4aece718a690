#pragma once
// What both ways of opening a file on Windows share, by path (File::Open)
// or by name inside an open folder (Folder::OpenFile). Internal to the
// platform layer.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/File.h"

namespace harvola::platform::win {

struct OpenWay {
    DWORD access;
    DWORD disposition;  // CreateFileW's: OPEN_EXISTING, CREATE_ALWAYS, OPEN_ALWAYS, CREATE_NEW
    int descriptorFlags;
    const char* stdioMode;
};

[[nodiscard]] OpenWay WayOf(File::Mode mode);

// The C stream over an open handle, which it then owns; on failure the
// handle is closed and the error returned.
[[nodiscard]] Result<std::FILE*> StreamOf(HANDLE file, File::Mode mode);

}  // namespace harvola::platform::win
