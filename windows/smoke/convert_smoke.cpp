// Checks the static FFmpeg and LAME of the Windows build.
//
//   convert_smoke FILE...   decodes each FILE with FFmpeg, read through an
//                           AVIOContext over _wfopen as the engine reads, and
//                           prints its decoder, format, sample count and the
//                           MD5 of its samples as interleaved 16-bit PCM;
//                           then encodes the first FILE's samples with LAME,
//                           prints the MD5 of the MP3, and decodes it back
//                           from memory.
//
// Exits with 2 when a file cannot be decoded, 3 when the audio does not come
// back from LAME and FFmpeg.
#include <windows.h>
#include <shellapi.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/md5.h>
#include <libswresample/swresample.h>
}
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Also returned for a file that cannot be opened at all.
constexpr int kUndecodable = 2;
// Covers input with more than two channels as well as LAME errors and audio that comes back
// changed.
constexpr int kEncoderBroken = 3;

// The first call measures and the second converts. The length is passed explicitly, so no
// terminator is counted. Empty text returns early because WideCharToMultiByte treats a length of
// zero as an error.
std::string toUtf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

// Takes the arguments from the wide command line, since main's narrow argv cannot hold every file
// name. CommandLineToArgvW returns one block with pointers and strings together, so the strings
// are copied before a single LocalFree releases it all.
std::vector<std::wstring> wideArguments() {
  int count = 0;
  LPWSTR* raw = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> arguments(raw, raw + count);
  LocalFree(raw);
  return arguments;
}

std::string errorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

// Where the demuxer's bytes come from: a file or a buffer.
struct ByteSource {
  // Set either file or memory. The file wins when both are set, and memory is dereferenced
  // unchecked when file is null. Neither is owned: decodeFile closes its file, and encode keeps
  // its buffer alive during decoding.
  FILE* file = nullptr;
  const std::vector<unsigned char>* memory = nullptr;
  // Used for memory only; a FILE keeps its own position.
  std::size_t position = 0;

  // AVIOContext's read callback. The end must be reported as AVERROR_EOF, not as 0. With 100000
  // bytes in memory and requests of 65536, the calls return 65536, then 34464, then AVERROR_EOF.
  static int read(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<ByteSource*>(opaque);
    std::size_t got = 0;
    if (self->file != nullptr) {
      got = std::fread(buffer, 1, static_cast<std::size_t>(size), self->file);
    } else if (self->position < self->memory->size()) {
      // The condition above keeps this subtraction from wrapping around when a seek has gone past
      // the end.
      got = std::min(static_cast<std::size_t>(size), self->memory->size() - self->position);
      std::copy_n(self->memory->data() + self->position, got, buffer);
      self->position += got;
    }
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
  }

  // AVIOContext's seek callback. It returns the new position, or the total size when whence is
  // AVSEEK_SIZE. AVSEEK_FORCE is only a flag that may be added to whence, so it is masked off
  // before each comparison.
  static int64_t seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<ByteSource*>(opaque);
    if (self->file != nullptr) {
      if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) {
        // Asking for the size must not move the stream, so the position is saved and put back.
        const int64_t here = _ftelli64(self->file);
        _fseeki64(self->file, 0, SEEK_END);
        const int64_t size = _ftelli64(self->file);
        _fseeki64(self->file, here, SEEK_SET);
        return size;
      }
      return _fseeki64(self->file, offset, whence & ~AVSEEK_FORCE) == 0 ? _ftelli64(self->file)
                                                                          : AVERROR(EIO);
    }
    const auto size = static_cast<int64_t>(self->memory->size());
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return size;
      case SEEK_SET: break;
      case SEEK_CUR: offset += static_cast<int64_t>(self->position); break;
      // With 1000 bytes, an offset of -128 from the end gives position 872.
      case SEEK_END: offset += size; break;
      default: return AVERROR(EINVAL);
    }
    // Only positions before the start are refused. One past the end is accepted, and the next read
    // reports the end.
    if (offset < 0) return AVERROR(EINVAL);
    self->position = static_cast<std::size_t>(offset);
    return offset;
  }
};

struct Decoded {
  std::string decoder;
  int rate = 0;
  int channels = 0;
  // The size counts values of all channels: one second of stereo at 44100 Hz is 88200 values.
  // Divide by channels for the length.
  std::vector<int16_t> samples;  // interleaved
};

// FFmpeg's free functions take the address of a pointer and set it to null. These deleters give
// them the address of their own parameter, which lets unique_ptr hold the objects.
struct FormatCloser {
  void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct IoFreer {
  void operator()(AVIOContext* io) const {
    // avio_context_free does not release the buffer. It is taken from the context because FFmpeg
    // may have replaced the one first passed in.
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
struct CodecFreer {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct ResamplerFreer {
  void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// Converts what the decoder gives to interleaved 16-bit samples at its own rate.
class Sink {
 public:
  // FFmpeg 5.1 takes the layouts through non-const pointers.
  bool open(AVCodecContext& codec, std::string* failure) {
    // Null makes swr_alloc_set_opts2 allocate a new context. Input and output share layout and
    // rate, so only the sample format changes.
    SwrContext* raw = nullptr;
    int status = swr_alloc_set_opts2(&raw, &codec.ch_layout, AV_SAMPLE_FMT_S16, codec.sample_rate,
                                     &codec.ch_layout, codec.sample_fmt, codec.sample_rate, 0,
                                     nullptr);
    // Owned before the status is checked, so a failed swr_init still frees it.
    resampler_.reset(raw);
    if (status >= 0) status = swr_init(raw);
    if (status < 0) *failure = "swr_init: " + errorText(status);
    channels_ = codec.ch_layout.nb_channels;
    return status >= 0;
  }

  // frame == nullptr drains the resampler.
  bool take(const AVFrame* frame, std::vector<int16_t>* samples) {
    const int in = frame != nullptr ? frame->nb_samples : 0;
    // An upper bound, in samples per channel, that includes what the resampler still holds. The
    // vector grows by that much and is cut back to what really arrived: a stereo frame of 1152
    // samples that converts completely adds 2304 values.
    const int room = swr_get_out_samples(resampler_.get(), in);
    if (room < 0) return false;
    const std::size_t before = samples->size();
    samples->resize(before + static_cast<std::size_t>(room) * static_cast<std::size_t>(channels_));
    // Taken after the resize, which may move the storage. Interleaved output has a single plane,
    // so one pointer is enough.
    auto* out = reinterpret_cast<uint8_t*>(samples->data() + before);
    const int got = swr_convert(resampler_.get(), &out, room,
                                frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                in);
    if (got < 0) return false;
    samples->resize(before + static_cast<std::size_t>(got) * static_cast<std::size_t>(channels_));
    return true;
  }

 private:
  std::unique_ptr<SwrContext, ResamplerFreer> resampler_;
  int channels_ = 0;
};

// One packet may yield no frame or several, so this reads until the decoder wants more input
// (EAGAIN) or is fully drained (EOF); both count as success. Emptying it after each packet leaves
// it ready to accept the next.
bool receiveAll(AVCodecContext* codec, AVFrame* frame, Sink* sink, Decoded* decoded) {
  for (;;) {
    const int status = avcodec_receive_frame(codec, frame);
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
    if (status < 0 || !sink->take(frame, &decoded->samples)) return false;
    av_frame_unref(frame);
  }
}

// Demuxes, decodes and converts the best audio stream of the source into decoded. On failure it
// returns false with a reason, and decoded may already hold part of the result. A null format_hint
// lets FFmpeg probe the format.
bool decode(ByteSource* source, const char* name, const AVInputFormat* format_hint,
            Decoded* decoded, std::string* failure) {
  constexpr int kBufferSize = 64 * 1024;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  // Declared before the format context, so it is destroyed after it: the demuxer is closed while
  // its I/O still exists.
  std::unique_ptr<AVIOContext, IoFreer> io(avio_alloc_context(
      buffer, kBufferSize, 0, source, &ByteSource::read, nullptr, &ByteSource::seek));
  AVFormatContext* raw_format = avformat_alloc_context();
  raw_format->pb = io.get();
  // Marks pb as the caller's, so closing the format leaves it to the unique_ptr above.
  raw_format->flags |= AVFMT_FLAG_CUSTOM_IO;
  // On failure this call frees the context itself, so a unique_ptr takes it over only after
  // success.
  int status = avformat_open_input(&raw_format, name, format_hint, nullptr);
  if (status < 0) {
    *failure = "avformat_open_input: " + errorText(status);
    return false;
  }
  std::unique_ptr<AVFormatContext, FormatCloser> format(raw_format);
  if ((status = avformat_find_stream_info(format.get(), nullptr)) < 0) {
    *failure = "avformat_find_stream_info: " + errorText(status);
    return false;
  }
  const AVCodec* decoder = nullptr;
  // Also picks the decoder, and fails when the build has none for the audio streams found. That
  // matters for a static FFmpeg with a limited set of codecs.
  const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (index < 0) {
    *failure = "no audio stream: " + errorText(index);
    return false;
  }
  std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
  avcodec_parameters_to_context(codec.get(), format->streams[index]->codecpar);
  if ((status = avcodec_open2(codec.get(), decoder, nullptr)) < 0) {
    *failure = "avcodec_open2: " + errorText(status);
    return false;
  }
  Sink sink;
  // Opened after the decoder, because opening can settle the sample format that the resampler
  // needs.
  if (!sink.open(*codec, failure)) return false;
  decoded->decoder = decoder->name;
  decoded->rate = codec->sample_rate;
  decoded->channels = codec->ch_layout.nb_channels;

  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  while ((status = av_read_frame(format.get(), packet.get())) >= 0) {
    // Packets of other streams are skipped and leave status at av_read_frame's success value.
    if (packet->stream_index == index) status = avcodec_send_packet(codec.get(), packet.get());
    // Released before the check, so the failure path has nothing left to free.
    av_packet_unref(packet.get());
    if (status < 0 || !receiveAll(codec.get(), frame.get(), &sink, decoded)) {
      *failure = "decoding failed: " + errorText(status);
      return false;
    }
  }
  // The loop ends on any negative status, but only the end of the file is a normal end.
  if (status != AVERROR_EOF) {
    *failure = "av_read_frame: " + errorText(status);
    return false;
  }
  // A null packet starts draining. The decoder's held-back frames have to come out before the
  // resampler is drained, or the tail would be lost or out of order.
  avcodec_send_packet(codec.get(), nullptr);
  if (!receiveAll(codec.get(), frame.get(), &sink, decoded) ||
      !sink.take(nullptr, &decoded->samples)) {
    *failure = "draining failed";
    return false;
  }
  return true;
}

std::string md5Hex(const std::vector<unsigned char>& bytes) {
  uint8_t digest[16];
  av_md5_sum(digest, bytes.data(), bytes.size());
  std::string hex;
  for (const uint8_t byte : digest) {
    // Two digits and the terminator; %02x keeps the leading zero, so 10 becomes "0a" and every
    // digest has 32 digits.
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

// Hashes the samples as they lie in memory, which on Windows is little-endian, so the sum matches
// that of raw s16le data.
std::string md5Hex(const std::vector<int16_t>& samples) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(samples.data());
  return md5Hex(std::vector<unsigned char>(bytes, bytes + samples.size() * sizeof(int16_t)));
}

// Returns 0 and fills decodedOut on success; otherwise prints the reason and leaves decodedOut
// untouched.
int decodeFile(const std::wstring& path, Decoded* decodedOut) {
  const std::string name = toUtf8(path);
  ByteSource source;
  source.file = _wfopen(path.c_str(), L"rb");
  if (source.file == nullptr) {
    std::printf("%s: cannot open\n", name.c_str());
    return kUndecodable;
  }
  Decoded decoded;
  std::string failure;
  const bool ok = decode(&source, name.c_str(), nullptr, &decoded, &failure);
  // Closed on success and failure alike; decode has already released the context that reads from
  // it.
  std::fclose(source.file);
  if (!ok) {
    std::printf("%s: %s\n", name.c_str(), failure.c_str());
    return kUndecodable;
  }
  std::printf("%s: %s, %d Hz, %d channel(s), %zu samples, s16 md5 %s\n", name.c_str(),
              decoded.decoder.c_str(), decoded.rate, decoded.channels,
              decoded.samples.size() / static_cast<std::size_t>(decoded.channels),
              md5Hex(decoded.samples).c_str());
  *decodedOut = std::move(decoded);
  return 0;
}

// Root mean square of the middle half, where neither LAME's delay nor its
// padding reaches.
double middleLevel(const std::vector<int16_t>& samples, std::size_t count) {
  // For a count of 1000 this sums the squares of values 250 to 749 and divides by 500.
  double sum = 0;
  for (std::size_t i = count / 4; i < count * 3 / 4; ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / double(count / 2));
}

// Encodes PCM as CBR 128 kbit/s MP3 in memory, as the converter sets LAME up,
// and decodes it back with FFmpeg's mp3 demuxer and decoder.
int encode(const Decoded& pcm) {
  if (pcm.channels < 1 || pcm.channels > 2) {
    std::printf("LAME takes one or two channels, not %d\n", pcm.channels);
    return kEncoderBroken;
  }
  // Samples per channel, the unit that both LAME encode calls expect.
  const int count = static_cast<int>(pcm.samples.size()) / pcm.channels;
  lame_global_flags* lame = lame_init();
  lame_set_num_channels(lame, pcm.channels);
  lame_set_in_samplerate(lame, pcm.rate);
  // Set equal to the input rate because LAME may otherwise choose a lower one for the bitrate, and
  // the rate check at the end would fail.
  lame_set_out_samplerate(lame, pcm.rate);
  lame_set_VBR(lame, vbr_off);
  lame_set_brate(lame, 128);
  lame_set_mode(lame, pcm.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_quality(lame, 3);
  // Without the tag frame the decoder does not learn LAME's delay and padding and cannot trim
  // them, so more samples come back than were sent.
  lame_set_bWriteVbrTag(lame, 0);
  if (lame_init_params(lame) < 0) {
    std::printf("lame_init_params failed\n");
    lame_close(lame);
    return kEncoderBroken;
  }
  // LAME's worst case is 1.25 bytes a sample plus 7200; the second 7200 leaves room for the flush.
  // For 44100 samples that is 55125 + 14400 = 69525 bytes.
  std::vector<unsigned char> mp3(static_cast<std::size_t>(count) * 5 / 4 + 7200 * 2);
  const int encoded =
      pcm.channels == 1
          ? lame_encode_buffer(lame, pcm.samples.data(), nullptr, count, mp3.data(),
                               static_cast<int>(mp3.size()))
          : lame_encode_buffer_interleaved(lame, const_cast<short*>(pcm.samples.data()), count,
                                           mp3.data(), static_cast<int>(mp3.size()));
  // The flush writes the last frames behind the encoded bytes. It is skipped after an error, when
  // encoded is negative and no valid offset.
  const int flushed = encoded < 0 ? -1
                                  : lame_encode_flush(lame, mp3.data() + encoded,
                                                      static_cast<int>(mp3.size()) - encoded);
  lame_close(lame);
  if (encoded < 0 || flushed < 0) {
    std::printf("LAME failed: %d %d\n", encoded, flushed);
    return kEncoderBroken;
  }
  mp3.resize(static_cast<std::size_t>(encoded + flushed));
  std::printf("LAME %s: %d samples -> %zu bytes of MP3, md5 %s\n", get_lame_version(), count,
              mp3.size(), md5Hex(mp3).c_str());

  ByteSource source;
  source.memory = &mp3;
  Decoded back;
  std::string failure;
  // The format is named outright, so the result does not depend on probing.
  if (!decode(&source, "encoded.mp3", av_find_input_format("mp3"), &back, &failure)) {
    std::printf("the MP3 does not decode: %s\n", failure.c_str());
    return kEncoderBroken;
  }
  // LAME's delay and padding add samples, never take any away.
  const std::size_t backCount = back.samples.size() / static_cast<std::size_t>(back.channels);
  const double sent = middleLevel(pcm.samples, pcm.samples.size());
  // Uses the length that was sent, not the longer one that came back, so both levels cover the
  // same range of positions.
  const double got = middleLevel(back.samples, static_cast<std::size_t>(count) * pcm.channels);
  std::printf("decoded back with %s: %d Hz, %d channel(s), %zu samples, level %.0f (sent %.0f)\n",
              back.decoder.c_str(), back.rate, back.channels, backCount, got, sent);
  // MP3 is lossy, so samples are not compared one by one. The level may differ by a tenth: 5000
  // sent accepts 4500 to 5500.
  if (back.rate != pcm.rate || back.channels != pcm.channels ||
      backCount < static_cast<std::size_t>(count) || std::abs(got / sent - 1) > 0.1) {
    std::printf("the audio did not come back\n");
    return kEncoderBroken;
  }
  return 0;
}

}  // namespace

int main() {
  const std::vector<std::wstring> arguments = wideArguments();
  if (arguments.size() < 2) {
    std::printf("usage: convert_smoke FILE...\n");
    return 64;
  }
  av_log_set_level(AV_LOG_ERROR);  // no notes on timestamps or durations
  int result = 0;
  Decoded first;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    Decoded decoded;
    const int status = decodeFile(arguments[i], &decoded);
    // A failure does not stop the loop, so every file gets its line of output.
    if (status != 0) result = status;
    if (i == 1) first = std::move(decoded);
  }
  // Also keeps encode from getting an empty Decoded when the first file failed.
  if (result != 0) return result;
  return encode(first);
}
