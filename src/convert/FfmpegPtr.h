#pragma once
// Owners of FFmpeg's objects, each freed the way FFmpeg asks for its kind.
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

namespace harvola {

namespace ffmpeg {

struct FormatClose {
    // Closes an opened input, or frees one allocated but never opened; a
    // custom I/O context is left to its own owner.
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CustomIoFree {
    // The buffer goes too: FFmpeg may have replaced the one it was given.
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ResamplerFree {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};

}  // namespace ffmpeg

using FormatPtr = std::unique_ptr<AVFormatContext, ffmpeg::FormatClose>;
using CustomIoPtr = std::unique_ptr<AVIOContext, ffmpeg::CustomIoFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, ffmpeg::CodecFree>;
using FramePtr = std::unique_ptr<AVFrame, ffmpeg::FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, ffmpeg::PacketFree>;
using ResamplerPtr = std::unique_ptr<SwrContext, ffmpeg::ResamplerFree>;

}  // namespace harvola
