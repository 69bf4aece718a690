// Windows-1252 and UTF-16 to UTF-8 through iconv (Linux).
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "media/TextDecoding.h"

namespace harvola {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// One encoding to UTF-8 through iconv. A descriptor carries state and must
// not be shared between threads, and opening one per text would cost more
// than the conversion, so each thread keeps its own.
class Utf8Converter {
public:
    // unitSize: the bytes of one code unit, skipped when a unit does not decode.
    Utf8Converter(const char* from, size_t unitSize) : unitSize_(unitSize), handle_(iconv_open("UTF-8", from)) {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("The system cannot convert ") + from + " to UTF-8.");
        }
    }
    ~Utf8Converter() { iconv_close(handle_); }
    Utf8Converter(const Utf8Converter&) = delete;
    Utf8Converter& operator=(const Utf8Converter&) = delete;

    std::string Convert(std::string_view bytes) {
        // Three bytes of UTF-8 for each byte in is enough for a single-byte
        // code page, for UTF-16 and for U+FFFD in place of one bad byte.
        std::string out(bytes.size() * 3 + kReplacement.size(), '\0');
        char* in = const_cast<char*>(bytes.data());  // iconv takes char** but does not write through it
        size_t inLeft = bytes.size();
        char* next = out.data();
        size_t outLeft = out.size();
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        while (iconv(handle_, &in, &inLeft, &next, &outLeft) == static_cast<size_t>(-1)) {
            const int error = errno;
            if (error == E2BIG || outLeft < kReplacement.size()) {
                const size_t written = static_cast<size_t>(next - out.data());
                out.resize(out.size() * 2);
                next = out.data() + written;
                outLeft = out.size() - written;
                continue;
            }
            if (error != EILSEQ && error != EINVAL) break;
            // EILSEQ: a unit that does not decode; EINVAL: one cut short at the end.
            const size_t skipped = error == EINVAL ? inLeft : std::min(unitSize_, inLeft);
            next = std::copy(kReplacement.begin(), kReplacement.end(), next);
            outLeft -= kReplacement.size();
            in += skipped;
            inLeft -= skipped;
        }
        out.resize(static_cast<size_t>(next - out.data()));
        return out;
    }

private:
    size_t unitSize_;
    iconv_t handle_;
};

}  // namespace

std::string DecodeWindows1252(std::string_view bytes) {
    thread_local Utf8Converter converter("WINDOWS-1252", 1);
    return converter.Convert(bytes);
}

std::string DecodeUtf16Le(std::string_view bytes) {
    thread_local Utf8Converter converter("UTF-16LE", 2);
    return converter.Convert(bytes);
}

}  // namespace harvola
