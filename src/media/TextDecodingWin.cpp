// Windows-1252 and UTF-16 to UTF-8 on Windows, without iconv: the system's
// code page 1252 table, and UTF-16 decoded here so that broken units become
// U+FFFD the same way on every system.
#include <windows.h>

#include <string>

#include "media/TextDecoding.h"

namespace harvola {

namespace {

void AppendUtf8(char32_t codePoint, std::string& out) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

// UTF-16 code units as UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromUnits(const char16_t* units, size_t count) {
    std::string out;
    out.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const char32_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00), out);
            ++i;
        } else {
            AppendUtf8(high || low ? kReplacement : unit, out);
        }
    }
    return out;
}

// The bytes Windows-1252 leaves undefined. Windows maps them to the C1
// controls of the same value; the program treats them as undecodable.
bool IsUndefinedIn1252(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

}  // namespace

std::string DecodeWindows1252(std::string_view bytes) {
    if (bytes.empty()) return {};
    std::wstring wide(bytes.size(), L'\0');  // one unit per byte in a single-byte code page
    const int length =
        MultiByteToWideChar(1252, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(length > 0 ? length : 0));
    if (wide.size() != bytes.size()) wide.assign(bytes.size(), static_cast<wchar_t>(kReplacement));
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (IsUndefinedIn1252(static_cast<unsigned char>(bytes[i]))) wide[i] = static_cast<wchar_t>(kReplacement);
    }
    return Utf8FromUnits(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}

std::string DecodeUtf16Le(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    std::string out = Utf8FromUnits(units.data(), units.size());
    if (bytes.size() % 2 != 0) AppendUtf8(kReplacement, out);  // a unit cut short at the end
    return out;
}

}  // namespace harvola
