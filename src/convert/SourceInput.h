#pragma once
// An FFmpeg demuxer over a source opened through the platform layer: paths
// are bytes on Linux and UTF-8 made wide on Windows, only regular files are
// read, and FFmpeg never opens a file, an address or a device by itself.
// Only the demuxers and decoders of the formats a build takes are used, and
// a stream whose facts no real audio has is refused (StreamLimits).
#include <expected>
#include <memory>
#include <string>

#include "convert/FfmpegPtr.h"
#include "platform/File.h"

namespace harvola {

// FFmpeg's text for one of its error codes.
[[nodiscard]] std::string FfmpegErrorText(int error);

class SourceInput {
public:
    // The demuxer with the stream facts read, or why not: the
    // system's reason when the file does not open, FFmpeg's when its content
    // is not understood, "no audio stream" when it holds none, and ours for
    // another format, a codec without a decoder here or impossible facts.
    [[nodiscard]] static std::expected<std::unique_ptr<SourceInput>, std::string> Open(const std::string& path);
    SourceInput(const SourceInput&) = delete;
    SourceInput& operator=(const SourceInput&) = delete;

    [[nodiscard]] AVFormatContext* Format() const { return format_.get(); }
    [[nodiscard]] AVStream* Audio() const { return audio_; }
    [[nodiscard]] const AVCodec* Decoder() const { return decoder_; }
    // The length the container states, 0 when it states none.
    [[nodiscard]] double StatedSeconds() const;
    // The stated length is FFmpeg's guess from the bit rate (ADTS, MP3
    // without a Xing frame), not the container's count.
    [[nodiscard]] bool LengthIsEstimated() const;
    [[nodiscard]] uint64_t FileSize() const { return size_; }
    // A lossless codec (FLAC, ALAC, PCM, ...); WavPack's hybrid mode, lossy
    // and lossless at once, counts as lossy.
    [[nodiscard]] bool AudioIsLossless() const;

    // Why an FFmpeg call failed: the system's reason when a read of the file
    // failed underneath, else FFmpeg's text for error.
    [[nodiscard]] std::string FailureText(int error) const;

private:
    SourceInput(platform::File file, uint64_t size) : file_(std::move(file)), size_(size) {}
    [[nodiscard]] bool OpenDemuxer(const std::string& path, std::string* failure);
    [[nodiscard]] bool ProbeDemuxer(const std::string& path, const AVInputFormat** demuxer, std::string* failure);
    [[nodiscard]] bool AcceptStream(std::string* failure);
    [[nodiscard]] static int ReadPacket(void* opaque, uint8_t* buffer, int size);
    [[nodiscard]] static int RefuseNestedOpen(AVFormatContext* format, AVIOContext** io, const char* url, int flags,
                                AVDictionary** options);
    [[nodiscard]] static int64_t Seek(void* opaque, int64_t offset, int whence);

    platform::File file_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    std::string readFailure_;
    CustomIoPtr io_;
    FormatPtr format_;  // gone before io_, which it reads through
    AVStream* audio_ = nullptr;
    const AVCodec* decoder_ = nullptr;
};

}  // namespace harvola
