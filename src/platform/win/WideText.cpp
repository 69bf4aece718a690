/*
 * Converts text between UTF-8 and UTF-16, and turns Win32 error codes into errno values and
 * readable reasons. LastErrorText takes the calling thread's last error and hands it to
 * SystemErrorText, which prefers the errno text and otherwise asks Windows for its own message,
 * brought back to UTF-8 by Narrow. Only LastErrorText changes errno on purpose.
 */
#include "platform/win/WideText.h"

#include <windows.h>

#include <cerrno>

#include "platform/FileError.h"

namespace harvola::platform::win {

std::wstring Widen(std::string_view utf8) {
    // MultiByteToWideChar rejects a length of zero, so empty text must return before the call.
    if (utf8.empty()) return {};
    // The first call has no buffer and only measures. The length is passed explicitly, so no
    // terminator is counted: the two bytes of "é" give 1.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), narrow.data(), length, nullptr,
                        nullptr);
    return narrow;
}

int ErrnoFromSystemError(unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
        case ERROR_CANNOT_MAKE: return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE: return EIO;
        // Zero means no match; both callers below test for it.
        default: return 0;
    }
}

std::string SystemErrorText(unsigned long error) {
    if (const int number = ErrnoFromSystemError(error); number != 0) return ErrorText(number);
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When FormatMessageW fails, text stays null and length is 0, so the message is empty and the
    // numbered text below is returned.
    std::wstring message(text != nullptr ? text : L"", length);
    LocalFree(text);
    // The system's messages end in a full stop and a line break; callers add their own.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.')) {
        message.pop_back();
    }
    if (message.empty()) return "Windows error " + std::to_string(error);
    return Narrow(message);
}

std::string LastErrorText() {
    // Read before anything else, since later system calls may overwrite it.
    const DWORD error = GetLastError();
    const int number = ErrnoFromSystemError(error);
    // EIO stands in for an unmatched code so errno is never 0 here; the text still comes from the
    // original code.
    errno = number != 0 ? number : EIO;
    return SystemErrorText(error);
}

}  // namespace harvola::platform::win
