// The playlist's code page through iconv (Linux).
#include "media/CodePage.h"

#include <iconv.h>

#include <stdexcept>

namespace harvola {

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

// Here the game runs under Wine or Proton, whose code page the system that
// builds its playlist cannot know: the playlist keeps Windows-1252.
std::string DefaultPlaylistCodePage() { return CodePage::kGameCodePage; }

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

}  // namespace harvola
