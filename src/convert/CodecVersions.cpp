#include "convert/CodecVersions.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include "convert/Mp3Encoder.h"

namespace harvola {

std::string CodecVersions() {
    std::string text = LameVersion();
    for (unsigned version : {avcodec_version(), avformat_version(), swresample_version()}) {
        text += '\0';
        text += std::to_string(version);
    }
    return text;
}

}  // namespace harvola
