#pragma once
// The Windows side of the platform layer works in UTF-8 like the rest of the
// program and converts to UTF-16 only at the system calls.
#include <string>
#include <string_view>

namespace harvola::platform::win {

// UTF-8 to UTF-16; a byte that is not valid UTF-8 becomes U+FFFD.
[[nodiscard]] std::wstring Widen(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
[[nodiscard]] std::string Narrow(std::wstring_view utf16);

// The errno value closest to a Win32 error code, so a reason reads the same
// on every platform ("No such file or directory"); 0 when there is none.
[[nodiscard]] int ErrnoFromSystemError(unsigned long error);
// Text of a Win32 error code: the errno text where one matches, else the
// system's own message.
[[nodiscard]] std::string SystemErrorText(unsigned long error);
// SystemErrorText of GetLastError(), with errno set to the matching value.
std::string LastErrorText();

}  // namespace harvola::platform::win
