#include "convert/AudioProbe.h"

#include <cmath>
#include <memory>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "convert/FfmpegPtr.h"
#include "convert/SourceInput.h"

namespace harvola {

namespace {

// Containers whose stated bit rate is measured: MP4 from its sample table,
// MP3 from its Xing frame or its constant frames. Elsewhere it is nominal
// (Vorbis, WMA: 160 stated, 166 and more real) or missing (Opus).
bool StatesMeasuredBitRate(const SourceInput& input) {
    const std::string_view format = input.Format()->iformat->name;
    return format == "mp3" || format.starts_with("mov,");
}

// The bytes of the stream's packets over its length. Reads the packets
// without decoding them. 0 when it cannot tell.
int64_t AverageFromPackets(SourceInput& input, double seconds) {
    if (!(seconds > 0)) return 0;
    const PacketPtr packet(av_packet_alloc());
    if (!packet) return 0;
    uint64_t bytes = 0;
    while (av_read_frame(input.Format(), packet.get()) >= 0) {
        if (packet->stream_index == input.Audio()->index) bytes += static_cast<uint64_t>(packet->size);
        av_packet_unref(packet.get());
    }
    return std::llround(static_cast<double>(bytes) * 8 / seconds);
}

}  // namespace

ProbeOutcome ProbeAudio(const std::string& path) {
    std::expected<std::unique_ptr<SourceInput>, std::string> opened = SourceInput::Open(path);
    if (!opened) return std::unexpected(ProbeFailure{std::move(opened.error())});
    const std::unique_ptr<SourceInput>& input = *opened;
    const AVCodecParameters* parameters = input->Audio()->codecpar;
    SourceAudio audio;
    audio.codec = avcodec_get_name(parameters->codec_id);
    audio.sampleRate = parameters->sample_rate;
    audio.channels = parameters->ch_layout.nb_channels;
    audio.seconds = input->StatedSeconds();
    audio.lossless = input->AudioIsLossless();
    if (!audio.lossless) {
        const int64_t bitsPerSecond = parameters->bit_rate > 0 && StatesMeasuredBitRate(*input)
                                          ? parameters->bit_rate
                                          : AverageFromPackets(*input, audio.seconds);
        audio.averageKbps = static_cast<int>(std::llround(static_cast<double>(bitsPerSecond) / 1000));
    }
    return audio;
}

}  // namespace harvola
