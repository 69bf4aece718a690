#pragma once
// Text made safe for a terminal or a log file: a file name may hold ESC, CR
// or other control characters, which would move the cursor, clear the
// screen or forge and hide status lines. They are shown as escapes instead.
#include <string>
#include <string_view>

namespace harvola {

// The C0 controls (0x00-0x1F), DEL (0x7F) and the C1 controls (U+0080 to
// U+009F, the UTF-8 pairs C2 80 to C2 9F) become "\xHH" per byte, ESC as
// "\x1b", NEL as "\xc2\x85". So does a byte 0x80-0x9F that is no part of a
// valid UTF-8 character (a name that is not UTF-8). Everything else stays as
// it is: valid characters such as "é", other stray bytes, a backslash.
[[nodiscard]] std::string VisibleText(std::string_view text);

}  // namespace harvola
