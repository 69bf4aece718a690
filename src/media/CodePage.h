#pragma once
// Converts the program's UTF-8 text to the single-byte code page the game
// reads its playlist in. Characters the code page lacks, and bytes that are
// not valid UTF-8, become "?".
#include <memory>
#include <optional>
#include <string>

#include "platform/Error.h"

namespace harvola {

class CodePage {
public:
    static constexpr const char* kGameCodePage = "WINDOWS-1252";

    // The converter to name; a NotFound error when the system knows no such
    // code page.
    [[nodiscard]] static platform::Result<CodePage> Open(const std::string& name = kGameCodePage);
    CodePage(CodePage&&) noexcept;
    CodePage& operator=(CodePage&&) noexcept;
    ~CodePage();

    [[nodiscard]] std::string Encode(const std::string& utf8);

    // Whether the game can read a playlist in this code page, found by trying
    // the converter: printable ASCII comes out byte for byte, and a letter
    // outside ASCII comes out, if at all, as one or more bytes above ASCII,
    // with no byte-order mark. The Windows and ISO single-byte pages and
    // UTF-8 pass; UTF-16, UTF-32, UTF-7 and ISO-2022 do not.
    [[nodiscard]] bool ReadableByGame() const { return readableByGame_; }

private:
    // One character, or nullopt when the code page lacks it.
    [[nodiscard]] std::optional<std::string> EncodeCharacter(char32_t value);
    [[nodiscard]] bool ProbeReadableByGame();

    struct Converter;
    explicit CodePage(std::unique_ptr<Converter> converter);

    std::unique_ptr<Converter> converter_;
    bool readableByGame_ = false;  // ASCII text passes through as it is, too
};

// A code page a playlist is written in, and why that one: the build names
// both among its debug lines.
struct CodePageChoice {
    std::string name;
    std::string reason;  // such as "from LANG=pl_PL.UTF-8"
};

// The name of a Windows code page by its number: "WINDOWS-1250", "UTF-8" for 65001.
[[nodiscard]] std::string WindowsCodePageName(unsigned page);

// name when the game can read it, else WINDOWS-1252 (the reason then says
// that the game cannot read name). The same rule on every system.
[[nodiscard]] CodePageChoice GameReadableChoice(const std::string& name, const std::string& reason);

// The code page a playlist is written in unless the user names another: the
// ANSI code page the game is given, the one it reads its playlist in,
// through GameReadableChoice (so WINDOWS-1252 for the double-byte pages of
// Chinese, Japanese and Korean). On Windows it is the system's ("UTF-8"
// where that is the system's); elsewhere the game runs under Wine or
// Proton, which give it the page of the locale, and so does this
// (AnsiCodePageOfLocale): WINDOWS-1250 for pl_PL.UTF-8, WINDOWS-1252 for C.
[[nodiscard]] CodePageChoice DefaultPlaylistCodePage();

}  // namespace harvola
