/*
 * Joins the libraries' version numbers into one text with a NUL between parts; the meter's text
 * begins with the codecs' one, so a change there changes both.
 */
#include "convert/CodecVersions.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <ebur128.h>
#include <mpg123.h>

#include "convert/Mp3Encoder.h"

namespace harvola {

std::string CodecVersions() {
    std::string text = LameVersion();
    for (unsigned version : {avcodec_version(), avformat_version(), swresample_version()}) {
        // Keeps neighbours apart: without it 1 and 23 would give the same text as 12 and 3.
        text += '\0';
        text += std::to_string(version);
    }
    return text;
}

std::string MeterVersions() {
    std::string text = CodecVersions();
    // libmpg123 tells its own version at run time only from API 48 on.
#if MPG123_API_VERSION >= 48
    unsigned major = 0, minor = 0, patch = 0;
    // The NUL is made a string first, since a bare char plus a literal would be pointer
    // arithmetic, not joining.
    text += std::string(1, '\0') + "mpg123 " + mpg123_distversion(&major, &minor, &patch);
#else
    text += std::string(1, '\0') + "mpg123 api " + std::to_string(MPG123_API_VERSION);
#endif
    int ebMajor = 0, ebMinor = 0, ebPatch = 0;
    ebur128_get_version(&ebMajor, &ebMinor, &ebPatch);
    text += std::string(1, '\0') + "ebur128 " + std::to_string(ebMajor) + '.' + std::to_string(ebMinor) + '.' +
            std::to_string(ebPatch);
    return text;
}

}  // namespace harvola
