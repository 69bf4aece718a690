#pragma once
// An MP3 file's audio decoded with libmpg123 into float samples at the
// stream's own rate. Only the bytes between the tags are decoded, and they
// are fed to libmpg123 from our own reads: it opens no file by itself.
#include <cstddef>
#include <functional>
#include <string>

namespace harvola {

struct Mp3Samples {
    enum class Result { End, Failed, Stopped, SinkStopped };
    Result result = Result::End;
    double seconds = 0;   // decoded so far, without the encoder's delay and padding
    std::string failure;  // why, for Failed
};

// samples holds frames samples per channel, interleaved, in the stream's
// rate and channels, which may change mid-way. False stops the run.
using Mp3Sink = std::function<bool(int sampleRate, int channels, const float* samples, size_t frames)>;

// Decodes the file at path into sink; stopRequested is asked before every
// frame. A file that does not open, whose bytes hold no MPEG
// audio or break off well before the length its info frame states, or
// lasts longer than a day, fails with the reason.
[[nodiscard]] Mp3Samples DecodeMp3(const std::string& path, const Mp3Sink& sink,
                                   const std::function<bool()>& stopRequested);

}  // namespace harvola
