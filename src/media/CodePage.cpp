#include "media/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>

#include "platform/Utf8.h"

struct CodePage::Converter {
    iconv_t handle = reinterpret_cast<iconv_t>(-1);
};

CodePage::CodePage(const std::string& name) : converter_(std::make_unique<Converter>()) {
    converter_->handle = iconv_open(name.c_str(), "UTF-32LE");
    if (converter_->handle == reinterpret_cast<iconv_t>(-1)) {
        throw std::invalid_argument("Unknown code page: " + name);
    }
    readableByGame_ = ProbeReadableByGame();
}

CodePage::~CodePage() {
    if (converter_->handle != reinterpret_cast<iconv_t>(-1)) iconv_close(converter_->handle);
}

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
    for (char32_t letter : {U'é', U'Ł', U'Ж', U'α', U'ש', U'ก', U'あ', U'中', U'丂', U'乂'}) {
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

std::optional<std::string> CodePage::EncodeCharacter(char32_t value) {
    unsigned char in[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                           static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    char encoded[16];
    char* inPtr = reinterpret_cast<char*>(in);
    size_t inLeft = sizeof in;
    char* outPtr = encoded;
    size_t outLeft = sizeof encoded;
    iconv(converter_->handle, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter_->handle, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
    // Flush a stateful encoding's shift back to its initial state.
    iconv(converter_->handle, nullptr, nullptr, &outPtr, &outLeft);
    return std::string(encoded, static_cast<size_t>(outPtr - encoded));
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
