#include "convert/SourceInput.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "convert/OggEnd.h"
#include "convert/StreamLimits.h"
#include "platform/FileError.h"

namespace harvola {

namespace {

constexpr int kReadBufferSize = 64 * 1024;

// The demuxers of the formats a build takes (tracks/TrackFormats): mov
// reads M4A, ogg Vorbis, Opus and FLAC in Ogg, asf WMA. They are all a
// Windows build has. Nothing else is ever chosen: not SDP or RTSP, which
// open sockets, not HLS, concat or image sequences, which open other
// files, not a device.
constexpr char kDemuxers[] = "flac,wav,aiff,mov,aac,ogg,asf,mp3";
// The decoders of those formats' audio, the Windows build's too: a WAV or
// MOV file may name any of FFmpeg's codecs, and few are ever needed.
constexpr char kDecoders[] =
    "flac,alac,aac,vorbis,opus,wmav1,wmav2,wmapro,wmalossless,mp3,mp3float,pcm_s8,pcm_u8,pcm_s16le,pcm_s16be,"
    "pcm_s24le,pcm_s24be,pcm_s32le,pcm_s32be,pcm_f32le,pcm_f32be,pcm_f64le,pcm_f64be,pcm_alaw,pcm_mulaw";
// No protocol at all: the file comes through ReadPacket, and a demuxer that
// would open an address or a file by itself finds none it may use.
constexpr char kProtocols[] = "";
// The largest block FFmpeg may allocate at once, whatever a header claims
// (an MP4 chunk table of 268 million entries would take 2 GB): a day of
// AAC frames indexes in 100 MB.
constexpr size_t kLargestAllocation = size_t{256} << 20;

}  // namespace

std::string FfmpegErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(error, text, sizeof text) < 0) std::snprintf(text, sizeof text, "FFmpeg error %d", error);
    return text;
}

std::expected<std::unique_ptr<SourceInput>, std::string> SourceInput::Open(const std::string& path) {
    // Once for the process. FFmpeg's own lines would land amid the build's
    // output; what went wrong reaches the caller as the failure's text
    // instead. No header may make it allocate a large block.
    static const bool setUp = [] {
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(kLargestAllocation);
        return true;
    }();
    (void)setUp;
    platform::Result<platform::File> file =
        platform::File::Open(path, platform::File::Mode::Read, platform::File::Buffering::Direct);
    if (!file) return std::unexpected(file.error().text);
    platform::File::Status status{};
    try {
        status = file->GetStatus();
    } catch (const platform::FileError& error) {
        return std::unexpected(error.Reason());
    }
    if (status.folder) return std::unexpected(platform::ErrorText(EISDIR));
    std::unique_ptr<SourceInput> input(new SourceInput(std::move(*file), status.size));
    if (std::string failure; !input->OpenDemuxer(path, &failure)) return std::unexpected(std::move(failure));
    return input;
}

bool SourceInput::OpenDemuxer(const std::string& path, std::string* failure) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kReadBufferSize));
    if (buffer == nullptr) {
        *failure = FfmpegErrorText(AVERROR(ENOMEM));
        return false;
    }
    io_.reset(avio_alloc_context(buffer, kReadBufferSize, 0, this, &SourceInput::ReadPacket, nullptr,
                                 &SourceInput::Seek));
    if (io_ != nullptr) format_.reset(avformat_alloc_context());
    if (format_ == nullptr) {
        if (io_ == nullptr) av_free(buffer);
        *failure = FfmpegErrorText(AVERROR(ENOMEM));
        return false;
    }
    format_->pb = io_.get();
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    format_->opaque = this;
    format_->io_open = &SourceInput::RefuseNestedOpen;
    format_->format_whitelist = av_strdup(kDemuxers);
    format_->codec_whitelist = av_strdup(kDecoders);
    format_->protocol_whitelist = av_strdup(kProtocols);
    if (format_->format_whitelist == nullptr || format_->codec_whitelist == nullptr ||
        format_->protocol_whitelist == nullptr) {
        *failure = FfmpegErrorText(AVERROR(ENOMEM));
        return false;
    }
    const AVInputFormat* demuxer = nullptr;
    if (!ProbeDemuxer(path, &demuxer, failure)) return false;
    AVFormatContext* opening = format_.release();
    int result = avformat_open_input(&opening, path.c_str(), demuxer, nullptr);
    format_.reset(opening);  // nullptr when it failed: FFmpeg freed it
    if (result < 0) {
        *failure = FailureText(result);
        return false;
    }
    result = avformat_find_stream_info(format_.get(), nullptr);
    if (result < 0) {
        *failure = FailureText(result);
        return false;
    }
    const int index = av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        *failure = readFailure_.empty() ? "no audio stream" : readFailure_;
        return false;
    }
    audio_ = format_->streams[index];
    return AcceptStream(failure);
}

// The probe looks at every demuxer there is, and the best one it finds must
// be one of ours: the file is then opened with that one, never probed again.
bool SourceInput::ProbeDemuxer(const std::string& path, const AVInputFormat** demuxer, std::string* failure) {
    const int score = av_probe_input_buffer2(io_.get(), demuxer, path.c_str(), nullptr, 0, 0);
    if (score < 0) {
        *failure = FailureText(score);
        return false;
    }
    if (av_match_list((*demuxer)->name, kDemuxers, ',') <= 0) {
        const char* format = (*demuxer)->long_name != nullptr ? (*demuxer)->long_name : (*demuxer)->name;
        *failure = std::string("its content is ") + format + ", not a format that is converted";
        return false;
    }
    return true;
}

// A stream of one of our codecs whose facts could be real audio.
bool SourceInput::AcceptStream(std::string* failure) {
    const AVCodecParameters* parameters = audio_->codecpar;
    decoder_ = avcodec_find_decoder(parameters->codec_id);
    if (decoder_ == nullptr || !av_match_name(decoder_->name, kDecoders)) {
        *failure = std::string("no decoder for ") + avcodec_get_name(parameters->codec_id);
        return false;
    }
    StreamFacts facts;
    facts.sampleRate = parameters->sample_rate;
    facts.channels = parameters->ch_layout.nb_channels;
    facts.frameSamples = parameters->frame_size;
    facts.blockBytes = parameters->block_align;
    facts.seconds = StatedSeconds();
    facts.bitsPerSample = av_get_exact_bits_per_sample(parameters->codec_id);
    facts.fileSize = size_;
    if (std::optional<std::string> impossible = ImpossibleFact(facts)) {
        *failure = *impossible;
        return false;
    }
    if (std::string_view(format_->iformat->name) != "ogg") return true;
    try {
        if (std::optional<std::string> cut = OggEndFailure(file_, size_)) {
            *failure = *cut;
            return false;
        }
    } catch (const platform::FileError& error) {
        *failure = error.Reason().empty() ? error.what() : error.Reason();
        return false;
    }
    return true;
}

double SourceInput::StatedSeconds() const {
    if (audio_->duration != AV_NOPTS_VALUE && audio_->duration > 0) {
        return static_cast<double>(audio_->duration) * av_q2d(audio_->time_base);
    }
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
        return static_cast<double>(format_->duration) / AV_TIME_BASE;
    }
    return 0;
}

bool SourceInput::LengthIsEstimated() const {
    return format_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
}

bool SourceInput::AudioIsLossless() const {
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(audio_->codecpar->codec_id);
    return descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_LOSSLESS) != 0 &&
           (descriptor->props & AV_CODEC_PROP_LOSSY) == 0;
}

std::string SourceInput::FailureText(int error) const {
    if (!readFailure_.empty()) return readFailure_;
    // A demuxer's bare -1 for a header it cannot take (an AIFF file of
    // 0xFFFFFFFF frames) is EPERM's code: the player would read "Operation
    // not permitted".
    return FfmpegErrorText(error == AVERROR(EPERM) ? AVERROR_INVALIDDATA : error);
}

// Another file named inside this one (an MP4 file's external data
// reference) is never opened.
int SourceInput::RefuseNestedOpen(AVFormatContext* format, AVIOContext**, const char*, int, AVDictionary**) {
    auto* self = static_cast<SourceInput*>(format->opaque);
    if (self->readFailure_.empty()) self->readFailure_ = "it names another file, which is not opened";
    return AVERROR(EPERM);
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
