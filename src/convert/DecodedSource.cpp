#include "convert/DecodedSource.h"

#include <cstdio>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "convert/ConvertedBitRate.h"
#include "convert/FfmpegPtr.h"
#include "convert/FullScale.h"
#include "convert/SourceInput.h"
#include "convert/StreamLimits.h"

namespace harvola {

namespace {

// The frame's channel layout; one that names only a count gets the usual
// layout for that count, so the resampler knows how to mix it down.
AVChannelLayout LayoutOf(const AVFrame& frame) {
    // The caller owns the result and must uninit it or pass it on, as a custom layout can hold
    // allocated memory.
    AVChannelLayout layout{};
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&layout, frame.ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&layout, &frame.ch_layout) < 0) {
        av_channel_layout_default(&layout, frame.ch_layout.nb_channels);
    }
    return layout;
}

}  // namespace

struct DecodedSource::State {
    std::unique_ptr<SourceInput> input;
    CodecPtr codec;
    FramePtr frame{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};
    ResamplerPtr resampler;
    // What the resampler was set up for: a stream may change mid-way.
    AVChannelLayout resamplerLayout{};
    int resamplerRate = 0;
    int resamplerFormat = AV_SAMPLE_FMT_NONE;
    AVChannelLayout outputLayout{};
    std::vector<float> left, right;

    ~State() {
        av_channel_layout_uninit(&resamplerLayout);
        av_channel_layout_uninit(&outputLayout);
    }
};

DecodedSource::DecodedSource(std::unique_ptr<State> state) : state_(std::move(state)) {}
DecodedSource::~DecodedSource() = default;

std::expected<std::unique_ptr<DecodedSource>, std::string> DecodedSource::Open(const std::string& path) {
    auto state = std::make_unique<State>();
    if (!state->frame || !state->packet) return std::unexpected(FfmpegErrorText(AVERROR(ENOMEM)));
    std::expected<std::unique_ptr<SourceInput>, std::string> input = SourceInput::Open(path);
    if (!input) return std::unexpected(std::move(input.error()));
    state->input = std::move(*input);
    const AVStream* stream = state->input->Audio();
    const AVCodec* decoder = state->input->Decoder();
    state->codec.reset(avcodec_alloc_context3(decoder));
    int result = state->codec ? avcodec_parameters_to_context(state->codec.get(), stream->codecpar) : AVERROR(ENOMEM);
    if (result >= 0) {
        state->codec->pkt_timebase = stream->time_base;
        state->codec->thread_count = 1;  // the build converts one track at a time beside its other work
        // A lossless stream carries checksums: a frame that fails one is
        // damage, and the copy would hold noise.
        if (state->input->AudioIsLossless()) state->codec->err_recognition |= AV_EF_CRCCHECK | AV_EF_EXPLODE;
        result = avcodec_open2(state->codec.get(), decoder, nullptr);
    }
    if (result < 0) return std::unexpected(FfmpegErrorText(result));
    const int outputChannels = stream->codecpar->ch_layout.nb_channels == 1 ? 1 : 2;
    av_channel_layout_default(&state->outputLayout, outputChannels);
    std::unique_ptr<DecodedSource> source(new DecodedSource(std::move(state)));
    source->outputChannels_ = outputChannels;
    return source;
}

DecodedSource::Result DecodedSource::Run(const Sink& sink, const std::function<bool()>& stopRequested) {
    AVPacket* packet = state_->packet.get();
    Result result = Result::End;
    for (;;) {
        if (stopRequested && stopRequested()) return Result::Stopped;
        int status = av_read_frame(state_->input->Format(), packet);
        if (status == AVERROR_EOF) break;
        if (status < 0) {
            failure_ = state_->input->FailureText(status);
            return Result::Failed;
        }
        if (packet->stream_index != state_->input->Audio()->index) {
            av_packet_unref(packet);
            continue;
        }
        status = avcodec_send_packet(state_->codec.get(), packet);
        av_packet_unref(packet);
        if (status < 0) {
            failure_ = state_->input->FailureText(status);
            return Result::Failed;
        }
        if (!ReceiveFrames(sink, &result)) return result;
    }
    avcodec_send_packet(state_->codec.get(), nullptr);  // the decoder's last frames
    if (!ReceiveFrames(sink, &result)) return result;
    if (state_->resampler && !Resample(sink, true, &result)) return result;
    return EndsWhereStated() ? Result::End : Result::Failed;
}

// A file cut short ends well before the length its container states, and
// its copy would be the song broken off. A guess from the bit rate is no
// statement; a hundredth and half a second are what containers round off.
bool DecodedSource::EndsWhereStated() {
    const SourceInput& input = *state_->input;
    const double stated = input.StatedSeconds();
    if (input.LengthIsEstimated() || !(stated > 0) || decodedSeconds_ + 0.5 + stated / 100 >= stated) return true;
    char text[96];
    std::snprintf(text, sizeof text, "the audio ends after %.1f s of the %.1f s its file states", decodedSeconds_,
                  stated);
    failure_ = text;
    return false;
}

bool DecodedSource::ReceiveFrames(const Sink& sink, Result* result) {
    AVFrame* frame = state_->frame.get();
    for (;;) {
        const int status = avcodec_receive_frame(state_->codec.get(), frame);
        // Both mean success: the decoder wants another packet, or has been drained completely.
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) {
            failure_ = state_->input->FailureText(status);
            *result = Result::Failed;
            return false;
        }
        // Counted at the source's rate before resampling: 1152 samples at 48000 Hz add 0.024
        // seconds. Using each frame's own rate keeps the sum right when the rate changes
        // mid-stream.
        if (frame->sample_rate > 0) decodedSeconds_ += static_cast<double>(frame->nb_samples) / frame->sample_rate;
        // Configuring comes first, as Resample needs a resampler that fits this frame. The frame
        // is released on both outcomes.
        const bool going = ConfigureResampler(sink, result) && Resample(sink, false, result);
        av_frame_unref(frame);
        if (!going) return false;
    }
}

bool DecodedSource::ConfigureResampler(const Sink& sink, Result* result) {
    const AVFrame& frame = *state_->frame;
    AVChannelLayout layout = LayoutOf(frame);
    if (state_->resampler && av_channel_layout_compare(&layout, &state_->resamplerLayout) == 0 &&
        frame.sample_rate == state_->resamplerRate && frame.format == state_->resamplerFormat) {
        av_channel_layout_uninit(&layout);
        return true;
    }
    // The stream changed its format: what the old set-up holds goes out
    // first. The new format is no more believed than the first one was.
    if (std::optional<std::string> impossible = ImpossibleFrame(frame.sample_rate, layout.nb_channels)) {
        av_channel_layout_uninit(&layout);
        failure_ = *impossible;
        *result = Result::Failed;
        return false;
    }
    if (state_->resampler && !Resample(sink, true, result)) {
        av_channel_layout_uninit(&layout);
        return false;
    }
    SwrContext* resampler = nullptr;
    int status = swr_alloc_set_opts2(&resampler, &state_->outputLayout, AV_SAMPLE_FMT_FLTP, kConvertedSampleRate,
                                     &layout, static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
    state_->resampler.reset(resampler);
    if (status >= 0) status = swr_init(resampler);
    av_channel_layout_uninit(&state_->resamplerLayout);
    state_->resamplerLayout = layout;  // owned from here on
    state_->resamplerRate = frame.sample_rate;
    state_->resamplerFormat = frame.format;
    if (status < 0) {
        state_->resampler.reset();
        failure_ = "cannot resample the audio: " + FfmpegErrorText(status);
        *result = Result::Failed;
        return false;
    }
    return true;
}

// Resamples the held frame, or with drain what the resampler still holds,
// and hands the samples to sink.
bool DecodedSource::Resample(const Sink& sink, bool drain, Result* result) {
    SwrContext* resampler = state_->resampler.get();
    const AVFrame& frame = *state_->frame;
    const auto** in = drain ? nullptr : const_cast<const uint8_t**>(frame.extended_data);
    const int inCount = drain ? 0 : frame.nb_samples;
    for (;;) {
        const int capacity = swr_get_out_samples(resampler, inCount);
        if (capacity <= 0) return true;
        if (state_->left.size() < static_cast<size_t>(capacity)) {
            state_->left.resize(static_cast<size_t>(capacity));
            state_->right.resize(static_cast<size_t>(capacity));
        }
        uint8_t* out[2] = {reinterpret_cast<uint8_t*>(state_->left.data()),
                           reinterpret_cast<uint8_t*>(state_->right.data())};
        const int got = swr_convert(resampler, out, capacity, in, inCount);
        if (got < 0) {
            failure_ = "cannot resample the audio: " + FfmpegErrorText(got);
            *result = Result::Failed;
            return false;
        }
        if (scale_ != 1) {
            for (int i = 0; i < got; ++i) state_->left[static_cast<size_t>(i)] *= scale_;
            if (outputChannels_ == 2) {
                for (int i = 0; i < got; ++i) state_->right[static_cast<size_t>(i)] *= scale_;
            }
        }
        ClipToFullScale(state_->left.data(), got);
        if (outputChannels_ == 2) ClipToFullScale(state_->right.data(), got);
        const float* right = outputChannels_ == 1 ? state_->left.data() : state_->right.data();
        if (got > 0 && !sink(state_->left.data(), right, got)) {
            *result = Result::SinkStopped;
            return false;
        }
        // A frame goes through in one call (the capacity holds it all); a
        // drain goes on until nothing comes out.
        if (!drain || got == 0) return true;
    }
}

}  // namespace harvola
