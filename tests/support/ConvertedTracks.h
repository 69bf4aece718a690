#pragma once
// Sources in the formats a converting build takes beyond those of
// convertfixtures::MakeSource, and the check that a copy in the music folder
// is the CBR MP3 made from its source.
//
//     std::string wma = convertfixtures::MakeMoreSource(dir, MoreKind::Wma, "a.wma", 2.5);
//     EXPECT_TRUE(convertfixtures::IsConvertedCopyOf(music + "/HVRFileG00000.mp3", wma, 128, 15));
#include <gtest/gtest.h>

#include <string>

#include "convert/AudioFixtures.h"
#include "support/Fixtures.h"

namespace convertfixtures {

enum class MoreKind {
    Aiff,       // 16-bit PCM in .aiff by ffmpeg
    Wma,        // WMA 2 at 128 kbit/s by ffmpeg
    Adts,       // AAC-LC at 128 kbit/s, a raw ADTS stream by ffmpeg
    FlacInOgg,  // FLAC in an Ogg container by ffmpeg
    Mp3V0,      // lame -V 0
    Mp3Cbr320,  // lame -b 320 (with a LAME Info frame)
    Vorbis,     // oggenc -Q
};

// dir/name, made from WriteSignalWav(seconds) once per (kind, seconds) and
// copied afterwards.
std::string MakeMoreSource(const fixtures::TempDir& dir, MoreKind kind, const std::string& name, double seconds);

// The source's length as FFmpeg decodes it.
double DecodedSeconds(const std::string& path);

// copy is MPEG-1 layer III at 44.1 kHz and kbps from its first byte to its
// last, with no tag and no Xing/Info frame; it decodes to the length of
// source within 0.1 s and, aligned, matches source to at least minSnr dB.
::testing::AssertionResult IsConvertedCopyOf(const std::string& copy, const std::string& source, int kbps,
                                             double minSnr);

}  // namespace convertfixtures
