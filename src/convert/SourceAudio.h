#pragma once
// The facts of a source's audio stream that decide how it is converted.
#include <string>

namespace harvola {

struct SourceAudio {
    std::string codec;     // FFmpeg's codec name: "flac", "mp3", "opus", "aac", "alac", "vorbis", "pcm_s16le", ...
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0;    // the stream's length as the container states it
    int averageKbps = 0;   // the source's average bit rate; 0 when lossless or unknown
    bool lossless = false;
};

}  // namespace harvola
