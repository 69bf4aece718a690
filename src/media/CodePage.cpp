#include "media/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "platform/Utf8.h"

struct CodePage::Converter {
    iconv_t handle = reinterpret_cast<iconv_t>(-1);
};

CodePage::CodePage(const std::string& name) : converter_(std::make_unique<Converter>()) {
    converter_->handle = iconv_open(name.c_str(), "UTF-32LE");
    if (converter_->handle == reinterpret_cast<iconv_t>(-1)) {
        throw std::invalid_argument("Unknown code page: " + name);
    }
    const std::string ascii = "#EXTINF:0123456789,az AZ-()\r\n";
    asciiUnchanged_ = Encode(ascii) == ascii;
}

CodePage::~CodePage() {
    if (converter_->handle != reinterpret_cast<iconv_t>(-1)) iconv_close(converter_->handle);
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
        char32_t value = *codePoint;
        if (value < 0x80 && asciiUnchanged_) {
            out += static_cast<char>(value);
            return;
        }
        unsigned char in[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                               static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
        char encoded[16];
        char* inPtr = reinterpret_cast<char*>(in);
        size_t inLeft = sizeof in;
        char* outPtr = encoded;
        size_t outLeft = sizeof encoded;
        iconv(converter_->handle, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter_->handle, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            out += '?';
            return;
        }
        // Flush a stateful encoding's shift back to its initial state.
        iconv(converter_->handle, nullptr, nullptr, &outPtr, &outLeft);
        out.append(encoded, static_cast<size_t>(outPtr - encoded));
    });
    return out;
}
