/*
 * Opens a file through the platform layer and lets FFmpeg demux it through two callbacks, so
 * FFmpeg itself never touches the path. Open checks the file, then OpenDemuxer builds the I/O
 * context, the format context and the choice of audio stream, in that order. ReadPacket and Seek
 * share position_, the offset of the next read. A read that throws leaves its reason in
 * readFailure_, which then takes precedence over FFmpeg's own error text.
 */
#include "convert/SourceInput.h"

#include <cerrno>
#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "platform/FileError.h"

namespace harvola {

namespace {

constexpr int kReadBufferSize = 64 * 1024;

// Nested files (HLS, concat, image sequences) are never opened.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

}  // namespace

std::string FfmpegErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(error, text, sizeof text) < 0) std::snprintf(text, sizeof text, "FFmpeg error %d", error);
    return text;
}

std::unique_ptr<SourceInput> SourceInput::Open(const std::string& path, std::string* failure) {
    // FFmpeg's own lines would land amid the build's output; what went
    // wrong reaches the caller as the failure's text instead.
    static const bool quiet = [] {
        // The level is process-wide; the static initializer sets it once, on the first Open, even
        // with several threads.
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    std::string reason;
    std::optional<platform::File> file =
        platform::File::Open(path, platform::File::Mode::Read, &reason, platform::File::Buffering::Direct);
    if (!file) {
        *failure = reason;
        return nullptr;
    }
    platform::File::Status status{};
    try {
        status = file->GetStatus();
    } catch (const platform::FileError& error) {
        *failure = error.Reason();
        return nullptr;
    }
    if (status.folder) {
        *failure = platform::ErrorText(EISDIR);
        return nullptr;
    }
    // FFmpeg keeps this object's address for its callbacks, so the object sits on the heap before
    // the demuxer opens and must not move. When OpenDemuxer fails, the destructor frees whatever
    // was already set up.
    std::unique_ptr<SourceInput> input(new SourceInput(std::move(*file), status.size));
    if (!input->OpenDemuxer(path, failure)) return nullptr;
    return input;
}

bool SourceInput::OpenDemuxer(const std::string& path, std::string* failure) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBufferSize));
    if (buffer == nullptr) {
        *failure = FfmpegErrorText(AVERROR(ENOMEM));
        return false;
    }
    io_ = avio_alloc_context(buffer, kReadBufferSize, 0, this, &SourceInput::ReadPacket, nullptr, &SourceInput::Seek);
    format_ = io_ != nullptr ? avformat_alloc_context() : nullptr;
    if (format_ == nullptr) {
        // Once io_ exists it holds the buffer, and the destructor frees both; without it the
        // buffer still belongs to this function.
        if (io_ == nullptr) av_free(buffer);
        *failure = FfmpegErrorText(AVERROR(ENOMEM));
        return false;
    }
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    format_->io_open = RefuseNestedOpen;
    // The path only lends its extension to the format probe; nothing opens it.
    int result = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
    if (result < 0) {  // format_ is freed and set to nullptr
        *failure = FailureText(result);
        return false;
    }
    result = avformat_find_stream_info(format_, nullptr);
    if (result < 0) {
        *failure = FailureText(result);
        return false;
    }
    const int index = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A failed read may be the reason no stream turned up, so its text wins over the plain one.
    if (index < 0) {
        *failure = readFailure_.empty() ? "no audio stream" : readFailure_;
        return false;
    }
    audio_ = format_->streams[index];
    return true;
}

// The demuxer closes first because it still refers to io_.
SourceInput::~SourceInput() {
    avformat_close_input(&format_);  // leaves a custom io_ alone
    if (io_ != nullptr) {
        // Freed through io_, since FFmpeg may have replaced the buffer that OpenDemuxer allocated.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

bool SourceInput::AudioIsLossless() const {
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(audio_->codecpar->codec_id);
    return descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_LOSSLESS) != 0 &&
           (descriptor->props & AV_CODEC_PROP_LOSSY) == 0;
}

std::string SourceInput::FailureText(int error) const {
    return readFailure_.empty() ? FfmpegErrorText(error) : readFailure_;
}

int SourceInput::ReadPacket(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<SourceInput*>(opaque);
    try {
        const size_t got = self->file_.ReadUpTo(self->position_, buffer, static_cast<size_t>(size));
        // FFmpeg expects AVERROR_EOF at the end of the data, not a count of 0.
        if (got == 0) return AVERROR_EOF;
        self->position_ += got;
        return static_cast<int>(got);
    } catch (const platform::FileError& error) {
        // No exception may cross FFmpeg's C frames; the reason is kept for the caller.
        self->readFailure_ = error.Reason().empty() ? error.what() : error.Reason();
        return AVERROR(EIO);
    }
}

// Only position_ changes here; the next ReadPacket reads from it. With a size of 1000, SEEK_END
// with -128 gives 872, while SEEK_CUR with -200 from position 100 gives -100, which is refused and
// leaves position_ as it was.
int64_t SourceInput::Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<SourceInput*>(opaque);
    const auto size = static_cast<int64_t>(self->size_);
    int64_t target = 0;
    // AVSEEK_FORCE is a flag added to whence, so it is masked off before the comparison.
    // AVSEEK_SIZE asks for the length and moves nothing.
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return size;
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = static_cast<int64_t>(self->position_) + offset; break;
        case SEEK_END: target = size + offset; break;
        default: return AVERROR(EINVAL);
    }
    if (target < 0) return AVERROR(EINVAL);
    self->position_ = static_cast<uint64_t>(target);
    return target;
}

}  // namespace harvola
