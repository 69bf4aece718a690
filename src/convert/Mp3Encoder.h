#pragma once
// LAME set up for the copies the game plays: CBR at 44.1 kHz, MPEG frames
// only, with neither an ID3 tag nor a Xing/Info frame in front.
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct lame_global_struct;

namespace harvola {

class Mp3Encoder {
public:
    // The encoder, or why LAME refuses the settings.
    [[nodiscard]] static std::expected<std::unique_ptr<Mp3Encoder>, std::string> Create(int kbps, int channels);
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    // *bytes: the MPEG bytes that count more 44.1 kHz samples complete
    // (often none: LAME holds a frame or two), valid until the next call;
    // right is ignored for mono. False, with Failure() set, when LAME fails.
    // The samples must be within -1..1, as DecodedSource gives them: LAME's
    // psychoacoustic model asserts on a NaN, an infinity or 1e10.
    [[nodiscard]] bool Encode(const float* left, const float* right, int count, std::span<const unsigned char>* bytes);
    // The last frames, the held samples padded to a whole frame.
    [[nodiscard]] bool Finish(std::span<const unsigned char>* bytes);
    [[nodiscard]] const std::string& Failure() const { return failure_; }

private:
    explicit Mp3Encoder(lame_global_struct* lame) : lame_(lame) {}
    [[nodiscard]] bool Took(int result, std::span<const unsigned char>* bytes);

    lame_global_struct* lame_;
    std::vector<unsigned char> buffer_;
    std::string failure_;
};

// LAME's version, for what a converted copy depends on.
[[nodiscard]] std::string LameVersion();

}  // namespace harvola
