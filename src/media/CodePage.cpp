// What is the same on every system: the probe and the encoding of a line a
// character at a time. The converter itself is in CodePageIconv.cpp and
// CodePageWin.cpp.
#include "media/CodePage.h"

#include <string_view>

#include "platform/Utf8.h"

namespace harvola {

bool CodePage::ProbeReadableByGame() {
    // Every ASCII character a playlist line may hold, line break included.
    std::u32string ascii = U"\r\n";
    for (char32_t value = 0x20; value < 0x7F; ++value) ascii += value;
    for (char32_t value : ascii) {
        if (EncodeCharacter(value) != std::string(1, static_cast<char>(value))) return false;
    }
    // Letters of several scripts. A page lacks most of them, but one it has
    // must come out in bytes above ASCII only: no NUL, no shift sequence, no
    // "+...-", no double-byte pair ending in an ASCII byte; and no byte-order
    // mark in front.
    // 갂 is one of the Hangul that Windows-949 writes with an ASCII second byte.
    for (char32_t letter : {U'é', U'Ł', U'Ж', U'α', U'ש', U'ก', U'あ', U'中', U'丂', U'乂', U'갂'}) {
        std::optional<std::string> encoded = EncodeCharacter(letter);
        if (!encoded) continue;
        if (encoded->empty()) return false;
        for (char byte : *encoded) {
            if (static_cast<unsigned char>(byte) < 0x80) return false;
        }
        for (std::string_view mark : {"\xEF\xBB\xBF", "\xFE\xFF", "\xFF\xFE"}) {
            if (encoded->size() > mark.size() && encoded->starts_with(mark)) return false;
        }
    }
    return true;
}

std::string WindowsCodePageName(unsigned page) {
    constexpr unsigned kUtf8 = 65001;
    return page == kUtf8 ? "UTF-8" : "WINDOWS-" + std::to_string(page);
}

CodePageChoice GameReadableChoice(const std::string& name, const std::string& reason) {
    // A page this system has no table for cannot be written either.
    const platform::Result<CodePage> page = CodePage::Open(name);
    const bool readable = page && page->ReadableByGame();
    if (readable) return {name, reason};
    return {CodePage::kGameCodePage, reason + ", whose " + name + " the game cannot read"};
}

std::string CodePage::Encode(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    platform::ForEachCodePoint(utf8, [this, &out](std::optional<char32_t> codePoint) {
        if (!codePoint) {
            out += '?';
            return;
        }
        // One character at a time, so a character the code page lacks costs
        // only itself; iconv's own fallback would stop the whole line.
        if (*codePoint < 0x80 && readableByGame_) {  // ASCII is known to pass as it is
            out += static_cast<char>(*codePoint);
            return;
        }
        std::optional<std::string> encoded = EncodeCharacter(*codePoint);
        out += encoded ? *encoded : std::string("?");
    });
    return out;
}

}  // namespace harvola
