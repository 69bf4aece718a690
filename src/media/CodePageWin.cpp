// The playlist's code page on Windows, without iconv: names as iconv spells
// them are mapped to Windows code page numbers and the system's tables do
// the work. Best-fit replacements (é as "e") are turned off, so a character
// the page lacks becomes "?" as it does with iconv.
#include "media/CodePage.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace harvola {

namespace {

// UTF-16 and UTF-32 exist only as names here: the system converts to them
// in no call that takes a code page, so they are written out by hand.
enum : UINT { kUtf16Le = 1200, kUtf16Be = 1201, kUtf32Le = 12000, kUtf32Be = 12001 };

std::string Upper(std::string_view name) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return upper;
}

// The digits after prefix as a number, when name is prefix and digits only.
std::optional<UINT> NumberAfter(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 5) {
        return std::nullopt;
    }
    UINT number = 0;
    for (char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<UINT>(c - '0');
    }
    return number;
}

std::optional<UINT> CodePageNumber(const std::string& name) {
    static constexpr std::pair<std::string_view, UINT> kNamed[] = {
        {"UTF-8", CP_UTF8},       {"UTF8", CP_UTF8},          {"UTF-7", 65000},         {"ASCII", 20127},
        {"US-ASCII", 20127},      {"ANSI_X3.4-1968", 20127},  {"LATIN1", 28591},        {"KOI8-R", 20866},
        {"KOI8-U", 21866},        {"SHIFT_JIS", 932},         {"SJIS", 932},            {"BIG5", 950},
        {"GBK", 936},             {"GB2312", 936},            {"EUC-KR", 51949},        {"EUC-JP", 20932},
        {"ISO-2022-JP", 50220},   {"UTF-16", kUtf16Le},       {"UTF-16LE", kUtf16Le},   {"UCS-2", kUtf16Le},
        {"UCS-2LE", kUtf16Le},    {"UTF-16BE", kUtf16Be},     {"UCS-2BE", kUtf16Be},    {"UTF-32", kUtf32Le},
        {"UTF-32LE", kUtf32Le},   {"UCS-4", kUtf32Le},        {"UCS-4LE", kUtf32Le},    {"UTF-32BE", kUtf32Be},
        {"UCS-4BE", kUtf32Be},
    };
    const std::string upper = Upper(name);
    for (const auto& [known, number] : kNamed) {
        if (upper == known) return number;
    }
    for (std::string_view prefix : {"ISO-8859-", "ISO8859-", "ISO_8859-"}) {
        if (std::optional<UINT> part = NumberAfter(upper, prefix); part && *part >= 1 && *part <= 16) return 28590 + *part;
    }
    for (std::string_view prefix : {"WINDOWS-", "CP", "IBM"}) {
        if (std::optional<UINT> number = NumberAfter(upper, prefix)) return *number;
    }
    return std::nullopt;
}

bool WrittenByHand(UINT page) { return page == kUtf16Le || page == kUtf16Be || page == kUtf32Le || page == kUtf32Be; }

// Pages for which the system takes no flags and reports no default character.
bool TakesNoFlags(UINT page) {
    return page == CP_UTF8 || page == 65000 || page == 42 || (page >= 50220 && page <= 50229) || page == 52936 ||
           page == 54936 || (page >= 57002 && page <= 57011);
}

std::string ByHand(char32_t value, UINT page) {
    std::u32string units;
    if (page == kUtf32Le || page == kUtf32Be) {
        units = value;
    } else if (value >= 0x10000) {
        units = {0xD800 + ((value - 0x10000) >> 10), 0xDC00 + ((value - 0x10000) & 0x3FF)};
    } else {
        units = value;
    }
    const int width = page == kUtf32Le || page == kUtf32Be ? 4 : 2;
    const bool bigEndian = page == kUtf16Be || page == kUtf32Be;
    std::string bytes;
    for (char32_t unit : units) {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (bigEndian ? width - 1 - i : i);
            bytes += static_cast<char>((unit >> shift) & 0xFF);
        }
    }
    return bytes;
}

}  // namespace

struct CodePage::Converter {
    UINT page = 0;
};

CodePage::CodePage(std::unique_ptr<Converter> converter) : converter_(std::move(converter)) {
    // A known page this system has no table for (Wine lacks ISO-2022-JP, say)
    // converts nothing, so the probe finds it unreadable.
    readableByGame_ =
        (WrittenByHand(converter_->page) || IsValidCodePage(converter_->page)) && ProbeReadableByGame();
}

platform::Result<CodePage> CodePage::Open(const std::string& name) {
    std::optional<UINT> page = CodePageNumber(name);
    if (!page) return platform::Fail(platform::Error::Kind::NotFound, "Unknown code page: " + name);
    return CodePage(std::make_unique<Converter>(Converter{*page}));
}

CodePage::CodePage(CodePage&&) noexcept = default;
CodePage& CodePage::operator=(CodePage&&) noexcept = default;
CodePage::~CodePage() = default;

CodePageChoice DefaultPlaylistCodePage() {
    return GameReadableChoice(WindowsCodePageName(GetACP()), "the system's ANSI code page");
}

std::optional<std::string> CodePage::EncodeCharacter(char32_t value) {
    const UINT page = converter_->page;
    if (WrittenByHand(page)) return ByHand(value, page);
    wchar_t units[2];
    int count = 1;
    if (value >= 0x10000) {
        units[0] = static_cast<wchar_t>(0xD800 + ((value - 0x10000) >> 10));
        units[1] = static_cast<wchar_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
        count = 2;
    } else {
        units[0] = static_cast<wchar_t>(value);
    }
    char encoded[16];
    BOOL usedDefault = FALSE;
    const bool noFlags = TakesNoFlags(page);
    const int length = WideCharToMultiByte(page, noFlags ? 0 : WC_NO_BEST_FIT_CHARS, units, count, encoded,
                                           sizeof encoded, noFlags ? nullptr : "?", noFlags ? nullptr : &usedDefault);
    if (length <= 0 || usedDefault) return std::nullopt;
    return std::string(encoded, static_cast<size_t>(length));
}

}  // namespace harvola
