#pragma once
// Sources made to lie, each from a real encoder's output with a few bytes
// changed: float WAVs holding samples no audio has, AIFF headers claiming
// impossible rates or lengths, FLAC stream headers claiming a longer
// stream, WAV headers claiming many channels, a session description named
// like an AAC stream, and files cut short or with a bit flipped.
//
//     const std::string wav = convertfixtures::FloatWavWith(dir, "nan.wav", {NAN});
//     const std::string aiff = convertfixtures::AiffClaiming(dir, "fast.aiff", 1e9, std::nullopt);
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/Fixtures.h"

namespace convertfixtures {

// dir/name: the test signal (WriteSignalWav, 44.1 kHz stereo, seconds) as
// 32-bit float PCM by ffmpeg; the samples in bad, when given, replace one
// sample each a tenth of a second apart, from 0.5 s on, in both channels.
std::string FloatWavWith(const fixtures::TempDir& dir, const std::string& name, const std::vector<float>& bad,
                         double seconds = 2.0);

// dir/name: 16-bit stereo AIFF of the signal by ffmpeg, 1 s at 44.1 kHz,
// whose header then states sampleRate and, when given, that many frames.
std::string AiffClaiming(const fixtures::TempDir& dir, const std::string& name, double sampleRate,
                         std::optional<uint32_t> frames);

// The frame count a 16-bit stereo file of size bytes may state at most.
uint32_t MostPcmFrames(uint64_t size);

// dir/name: a flac encoding of the signal (seconds), whose stream header
// then states totalSamples at 44.1 kHz.
std::string FlacClaiming(const fixtures::TempDir& dir, const std::string& name, uint64_t totalSamples,
                         double seconds = 1.0);

// dir/name: the 16-bit WAV of the signal, 1 s, whose header then states
// channels, with the block size and byte rate to match.
std::string WavClaimingChannels(const fixtures::TempDir& dir, const std::string& name, int channels);

// dir/name: the AAC .m4a of MakeSource (1 s) whose chunk offset table then
// states entries offsets, which FFmpeg allocates before it reads them.
std::string M4aClaimingChunks(const fixtures::TempDir& dir, const std::string& name, uint32_t entries);

// dir/name: a session description of an RTP stream on ports 5004 and
// 5005, which FFmpeg's SDP demuxer would listen on.
std::string SdpText(const fixtures::TempDir& dir, const std::string& name);

// path cut to fraction of its size, or with one bit flipped at fraction of it.
void CutTo(const std::string& path, double fraction);
void FlipBitAt(const std::string& path, double fraction);

}  // namespace convertfixtures
