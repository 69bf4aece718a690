#pragma once
// Which Windows ANSI code page Wine gives a program run in a POSIX locale:
// the page of the Windows locale of the same language, country and script.
#include <string_view>

namespace harvola {

// The ANSI code page for a locale name such as "pl_PL.UTF-8", "sr_RS@latin"
// or "zh_TW.Big5" (language, then optionally _COUNTRY, .CHARSET and
// @MODIFIER; the character set plays no part): 1250 for pl_PL, 65001 (UTF-8)
// for hi_IN, 1252 for C, POSIX and every locale Wine gives 1252.
[[nodiscard]] unsigned AnsiCodePageOfLocale(std::string_view locale);

}  // namespace harvola
