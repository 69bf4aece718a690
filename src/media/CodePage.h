#pragma once
// Converts the program's UTF-8 text to the single-byte code page the game
// reads its playlist in. Characters the code page lacks, and bytes that are
// not valid UTF-8, become "?".
#include <memory>
#include <optional>
#include <string>

namespace harvola {

class CodePage {
public:
    static constexpr const char* kGameCodePage = "WINDOWS-1252";

    // Throws std::invalid_argument when the system knows no such code page.
    explicit CodePage(const std::string& name = kGameCodePage);
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    std::string Encode(const std::string& utf8);

    // Whether the game can read a playlist in this code page, found by trying
    // the converter: printable ASCII comes out byte for byte, and a letter
    // outside ASCII comes out, if at all, as one or more bytes above ASCII,
    // with no byte-order mark. The Windows and ISO single-byte pages and
    // UTF-8 pass; UTF-16, UTF-32, UTF-7 and ISO-2022 do not.
    bool ReadableByGame() const { return readableByGame_; }

private:
    // One character, or nullopt when the code page lacks it.
    std::optional<std::string> EncodeCharacter(char32_t value);
    bool ProbeReadableByGame();

    struct Converter;
    std::unique_ptr<Converter> converter_;
    bool readableByGame_ = false;  // ASCII text passes through as it is, too
};

// The code page a playlist is written in unless the user names another. On
// Windows it is the system's ANSI code page, the one the game reads its
// playlist in ("WINDOWS-1250" on a Polish system, "UTF-8" where that is the
// system's), or WINDOWS-1252 where the game cannot read that page (the
// double-byte pages of Chinese, Japanese and Korean systems). Elsewhere it
// is WINDOWS-1252.
std::string DefaultPlaylistCodePage();

}  // namespace harvola
