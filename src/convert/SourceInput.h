#pragma once
// An FFmpeg demuxer over a source opened through the platform layer: paths
// are bytes on Linux and UTF-8 made wide on Windows, only regular files are
// read, and FFmpeg never opens a file or address by itself (a playlist-like
// format that names other files gets nothing).
#include <memory>
#include <string>

#include "platform/File.h"

struct AVFormatContext;
struct AVIOContext;
struct AVStream;

namespace harvola {

// FFmpeg's text for one of its error codes.
std::string FfmpegErrorText(int error);

class SourceInput {
public:
    // The demuxer with the stream facts read, or nullptr and *failure: the
    // system's reason when the file does not open, FFmpeg's when its content
    // is not understood, "no audio stream" when it holds none.
    static std::unique_ptr<SourceInput> Open(const std::string& path, std::string* failure);
    ~SourceInput();
    SourceInput(const SourceInput&) = delete;
    SourceInput& operator=(const SourceInput&) = delete;

    AVFormatContext* Format() const { return format_; }
    AVStream* Audio() const { return audio_; }
    uint64_t FileSize() const { return size_; }
    // A lossless codec (FLAC, ALAC, PCM, ...); WavPack's hybrid mode, lossy
    // and lossless at once, counts as lossy.
    bool AudioIsLossless() const;

    // Why an FFmpeg call failed: the system's reason when a read of the file
    // failed underneath, else FFmpeg's text for error.
    std::string FailureText(int error) const;

private:
    SourceInput(platform::File file, uint64_t size) : file_(std::move(file)), size_(size) {}
    bool OpenDemuxer(const std::string& path, std::string* failure);
    static int ReadPacket(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    platform::File file_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    std::string readFailure_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVStream* audio_ = nullptr;
};

}  // namespace harvola
