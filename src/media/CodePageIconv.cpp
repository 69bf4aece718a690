// The playlist's code page through iconv (Linux).
#include "media/CodePage.h"

#include <iconv.h>
#include <strings.h>

#include <string_view>

#include "media/LocaleCodePages.h"
#include "platform/Locale.h"

namespace harvola {

struct CodePage::Converter {
    explicit Converter(iconv_t handle) : handle(handle) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() { iconv_close(handle); }

    iconv_t handle;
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

CodePage::CodePage(std::unique_ptr<Converter> converter) : converter_(std::move(converter)) {
    readableByGame_ = ProbeReadableByGame();
}

platform::Result<CodePage> CodePage::Open(const std::string& name) {
    iconv_t handle = OpenConverter(name);
    if (handle == reinterpret_cast<iconv_t>(-1)) {
        return platform::Fail(platform::Error::Kind::NotFound, "Unknown code page: " + name);
    }
    return CodePage(std::make_unique<Converter>(handle));
}

CodePage::CodePage(CodePage&&) noexcept = default;
CodePage& CodePage::operator=(CodePage&&) noexcept = default;
CodePage::~CodePage() = default;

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
