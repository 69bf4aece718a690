/*
 * Fills one table with the version and the addresses of the codec functions, so callers reach them
 * through pointers.
 */
#include "convert/CodecVersions.h"
#include "convert/Codecs.h"

namespace harvola {

Codecs LinkedCodecs() {
    Codecs codecs;
    codecs.version = kCodecsVersion;
    codecs.probeAudio = &ProbeAudio;
    codecs.convertToMp3 = &ConvertToMp3;
    codecs.versions = &CodecVersions;
    codecs.measureLoudness = &MeasureTrackLoudness;
    codecs.meterVersions = &MeterVersions;
    return codecs;
}

}  // namespace harvola
