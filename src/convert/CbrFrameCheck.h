#pragma once
// A converted copy walked frame by frame as it is written, so no copy that
// is not what the game plays is ever used: MPEG-1 layer III frames at
// 44.1 kHz, all of one bit rate, from the first byte to the last, as many
// as the samples given to the encoder fill.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace harvola {

class CbrFrameCheck {
public:
    explicit CbrFrameCheck(int kbps);

    // The next bytes of the copy.
    void Add(std::span<const unsigned char> bytes);

    // Why the bytes so far are not a whole copy of samples at 44.1 kHz, or
    // nullopt when they are.
    [[nodiscard]] std::optional<std::string> Failure(uint64_t samples) const;

    [[nodiscard]] uint64_t Frames() const { return frames_; }

private:
    void Header();

    int kbps_;
    int bitRateIndex_ = 0;
    uint64_t frames_ = 0;
    uint64_t frameLeft_ = 0;    // bytes of the current frame still to come
    unsigned char header_[4] = {};
    int headerBytes_ = 0;
    std::string failure_;
};

}  // namespace harvola
