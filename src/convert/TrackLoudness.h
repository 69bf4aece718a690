#pragma once
// A track's EBU R128 integrated loudness and true peak, measured on its
// whole audio: an MP3 decoded by libmpg123 at its own rate, any other
// format by the FFmpeg decoding a conversion uses, resampled to 44.1 kHz
// as a converted copy is.
#include <functional>
#include <string>
#include <variant>

namespace harvola {

// The block libebur128 gates on: a shorter track has no loudness.
inline constexpr double kShortestMeasuredSeconds = 0.4;

struct TrackLoudness {
    enum class Outcome {
        Measured,
        Silent,    // every block is below the -70 LUFS gate
        TooShort,  // shorter than one 400 ms block
    };
    Outcome outcome = Outcome::Measured;
    double integratedLufs = 0;  // for Measured only
    double truePeakDb = 0;      // dBTP; -inf for digital silence, NaN when not measured
    double samplePeakDb = 0;    // dBFS, the highest decoded sample; -inf for digital silence
    double seconds = 0;         // the length decoded
};

struct LoudnessFailure {
    enum class Kind { Unreadable, Stopped };
    Kind kind = Kind::Unreadable;
    std::string reason;  // for Unreadable: what the decoder or the file system said
};

enum class LoudnessDecoder {
    Mpg123,  // an MP3, whose copy keeps its rate
    Ffmpeg,  // everything else, through the guarded input of a conversion
};

// The loudness, or why there is none.
using LoudnessResult = std::variant<TrackLoudness, LoudnessFailure>;

enum class PeakMetering {
    TruePeak,    // and the sample peak
    SamplePeak,  // only: measuring takes about a third of the time
};

// stopRequested is asked before every packet or frame; true ends the
// measuring with Stopped.
[[nodiscard]] LoudnessResult MeasureTrackLoudness(const std::string& path, LoudnessDecoder decoder,
                                                 const std::function<bool()>& stopRequested = {},
                                                 PeakMetering peaks = PeakMetering::TruePeak);

}  // namespace harvola
