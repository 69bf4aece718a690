#include "convert/Mp3Encoder.h"

#include <mutex>

#include <lame/lame.h>

#include "convert/ConvertedBitRate.h"

namespace harvola {

namespace {

// LAME's own words for its few error codes.
std::string LameErrorText(int code) {
    switch (code) {
        case -1: return "LAME's output buffer is too small";
        case -2: return "LAME is out of memory";
        case -3: return "LAME was not set up";
        case -4: return "LAME's psychoacoustic model failed";
        default: return "LAME failed (" + std::to_string(code) + ")";
    }
}

}  // namespace

std::expected<std::unique_ptr<Mp3Encoder>, std::string> Mp3Encoder::Create(int kbps, int channels) {
    // LAME fills process-wide tables while it sets an encoder up (the same
    // values every time); builds converting on several threads set theirs
    // up one at a time.
    static std::mutex setUp;
    std::lock_guard lock(setUp);
    lame_global_flags* flags = lame_init();
    if (flags == nullptr) return std::unexpected(LameErrorText(-2));
    lame_set_num_channels(flags, channels);
    lame_set_in_samplerate(flags, kConvertedSampleRate);
    lame_set_out_samplerate(flags, kConvertedSampleRate);
    lame_set_VBR(flags, vbr_off);
    lame_set_brate(flags, kbps);
    lame_set_mode(flags, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(flags, 3);  // lame's own default: good sound at a fair speed
    lame_set_bWriteVbrTag(flags, 0);  // no Xing/Info frame: nothing but CBR audio frames
    lame_set_write_id3tag_automatic(flags, 0);
    if (lame_init_params(flags) < 0) {
        lame_close(flags);
        return std::unexpected("LAME refuses " + std::to_string(kbps) + " kbit/s with " + std::to_string(channels) +
                               " channels");
    }
    return std::unique_ptr<Mp3Encoder>(new Mp3Encoder(flags));
}

Mp3Encoder::~Mp3Encoder() {
    lame_close(lame_);
}

bool Mp3Encoder::Encode(const float* left, const float* right, int count, std::span<const unsigned char>* bytes) {
    // LAME's own bound for what count samples can give.
    const size_t needed = static_cast<size_t>(count) * 5 / 4 + 7200;
    if (buffer_.size() < needed) buffer_.resize(needed);
    return Took(lame_encode_buffer_ieee_float(lame_, left, right, count, buffer_.data(),
                                              static_cast<int>(buffer_.size())),
                bytes);
}

bool Mp3Encoder::Finish(std::span<const unsigned char>* bytes) {
    if (buffer_.size() < 7200) buffer_.resize(7200);
    return Took(lame_encode_flush(lame_, buffer_.data(), static_cast<int>(buffer_.size())), bytes);
}

bool Mp3Encoder::Took(int result, std::span<const unsigned char>* bytes) {
    if (result < 0) {
        failure_ = LameErrorText(result);
        return false;
    }
    *bytes = std::span<const unsigned char>(buffer_.data(), static_cast<size_t>(result));
    return true;
}

std::string LameVersion() { return get_lame_version(); }

}  // namespace harvola
