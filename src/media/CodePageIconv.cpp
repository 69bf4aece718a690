// The playlist's code page through iconv (Linux).
#include "media/CodePage.h"

#include <iconv.h>
#include <strings.h>

#include <stdexcept>
#include <string_view>

#include "media/LocaleCodePages.h"
#include "platform/Locale.h"

namespace harvola {

struct CodePage::Converter {
    iconv_t handle = reinterpret_cast<iconv_t>(-1);
};

namespace {

// iconv spells some Windows pages only as CPnnn (CP932, CP949, CP950): a
// name that works on Windows works here too.
iconv_t OpenConverter(const std::string& name) {
    iconv_t handle = iconv_open(name.c_str(), "UTF-32LE");
    constexpr std::string_view kWindows = "WINDOWS-";
    if (handle == reinterpret_cast<iconv_t>(-1) && name.size() > kWindows.size() &&
        strncasecmp(name.c_str(), kWindows.data(), kWindows.size()) == 0) {
        handle = iconv_open(("CP" + name.substr(kWindows.size())).c_str(), "UTF-32LE");
    }
    return handle;
}

}  // namespace

CodePage::CodePage(const std::string& name) : converter_(std::make_unique<Converter>()) {
    converter_->handle = OpenConverter(name);
    if (converter_->handle == reinterpret_cast<iconv_t>(-1)) {
        throw std::invalid_argument("Unknown code page: " + name);
    }
    readableByGame_ = ProbeReadableByGame();
}

CodePage::~CodePage() {
    if (converter_->handle != reinterpret_cast<iconv_t>(-1)) iconv_close(converter_->handle);
}

// Wine and Proton take the code page from the locale of character handling.
CodePageChoice DefaultPlaylistCodePage() {
    const std::optional<platform::LocaleSetting> locale = platform::CharacterLocale();
    if (!locale) return {CodePage::kGameCodePage, "no locale set"};
    return GameReadableChoice(WindowsCodePageName(AnsiCodePageOfLocale(locale->value)),
                              "from " + locale->variable + "=" + locale->value);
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

}  // namespace harvola
