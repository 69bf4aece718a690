/*
 * Makes small audio files for tests and measures what a converted copy of them sounds like.
 * MakeSource synthesises a WAV, hands it to an encoder command and copies the result into the
 * caller's folder; the encoded original stays in a process-wide cache behind a mutex, and
 * optionally in a folder shared between processes. Decode takes a file through FFmpeg's demuxer,
 * decoder and resampler to float samples, which AlignedSnr can compare with a reference.
 * WalkMpegFrames works on raw MP3 bytes by itself, without FFmpeg.
 */
#include "convert/AudioFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include "convert/FfmpegPtr.h"

namespace convertfixtures {

namespace fs = std::filesystem;

namespace {

// Shifting makes the byte order independent of the host's: 0x1234 with bytes = 2 appends 0x34,
// then 0x12.
void PutLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Tag(const char* key, const char* value) { return std::string(key) + "=" + value; }

// The encoder run that makes kind from wav into out.
std::vector<std::string> EncoderRun(SourceKind kind, const std::string& wav, const std::string& out) {
    // ffmpeg applies options to the file named after them, so this prefix ends with the input and
    // whatever is appended describes the output, or a further input.
    const std::vector<std::string> ffmpeg{"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav};
    const std::vector<std::string> tags{"-metadata", Tag("title", kTitle), "-metadata", Tag("artist", kArtist),
                                        "-metadata", Tag("album", kAlbum)};
    // run is taken by value, so the shared prefix stays as it is and each case extends a copy.
    auto with = [](std::vector<std::string> run, std::initializer_list<std::vector<std::string>> parts) {
        for (const auto& part : parts) run.insert(run.end(), part.begin(), part.end());
        return run;
    };
    switch (kind) {
        case SourceKind::Flac:
            return {"flac", "--silent", "-f", "-T", Tag("TITLE", kTitle), "-T", Tag("SUBTITLE", kSubtitle), "-T",
                    Tag("ARTIST", kArtist), "-T", Tag("ALBUM", kAlbum), "-o", out, wav};
        case SourceKind::Alac: return with(ffmpeg, {{"-c:a", "alac"}, tags, {out}});
        case SourceKind::Aac: return with(ffmpeg, {{"-c:a", "aac", "-b:a", "128k"}, {out}});
        // The rate is held constant so that the average of a short file stays close to the 96
        // kbit/s asked for.
        case SourceKind::Opus:
            return with(ffmpeg, {{"-c:a", "libopus", "-b:a", "96k", "-vbr", "off"}, tags,
                                 {"-metadata", Tag("SUBTITLE", kSubtitle), out}});
        case SourceKind::Mp3V2: return {"lame", "--quiet", "-V", "2", wav, out};
        case SourceKind::Mp3Abr: return {"lame", "--quiet", "--abr", "160", wav, out};
        case SourceKind::SurroundFlac:
            // Six channels are mixed from the two of the signal, c0 being left and c1 right, so
            // each carries something and a downmix still tells the sides apart.
            return with(ffmpeg, {{"-af", "pan=5.1|FL=c0|FR=c1|FC=0.5*c0|LFE=0.1*c1|BL=0.5*c0|BR=0.5*c1", "-ar", "48000",
                                  "-c:a", "flac"},
                                 {out}});
        case SourceKind::Vorbis: return {"oggenc", "-Q", "-q", "5", "-o", out, wav};
        case SourceKind::Wma: return with(ffmpeg, {{"-c:a", "wmav2", "-b:a", "160k"}, tags, {out}});
        case SourceKind::Aiff: return with(ffmpeg, {{out}});
        case SourceKind::AacWithCover:
            // A second input supplies the cover: 0.04 s of red is one frame at lavfi's default 25
            // frames per second. With two inputs the maps choose the streams explicitly, and
            // attached_pic marks the video stream as a picture rather than a film.
            return with(ffmpeg, {{"-f", "lavfi", "-i", "color=c=red:s=64x64:d=0.04"},
                                 {"-map", "0:a", "-map", "1:v", "-frames:v", "1"},
                                 {"-c:a", "aac", "-b:a", "128k", "-c:v", "png", "-disposition:v", "attached_pic", out}});
        // These kinds are the signal itself, already written at the right rate and channel count
        // by MakeSource, so they fall through to a plain copy.
        case SourceKind::Wav:
        case SourceKind::MonoWav22k: break;
    }
    return {"cp", wav, out};
}

// Where sources are also kept between processes, when the environment
// names a folder: a Linux run fills it, the Windows build's run under Wine,
// where the encoders do not run, reads it.
fs::path SharedSource(const std::string& key, const std::string& extension) {
    const char* folder = std::getenv("HARVOLA_FIXTURE_CACHE");
    // An empty path tells SourceCache::Get that nothing is shared; a variable set to nothing
    // counts as unset.
    if (folder == nullptr || *folder == '\0') return {};
    // The name holds the key and extension but nothing of the encoder command. After a change to a
    // command or to the signal, empty the folder, or the files made before it are still used.
    return fs::path(folder) / ("convert-" + key + extension);
}

// Maps a key to the path of a finished file, made on first request. The files made here lie in
// dir_, which lives as long as the single instance, that is until the process ends.
class SourceCache {
public:
    static SourceCache& Instance() {
        static SourceCache cache;
        return cache;
    }

    std::string Get(const std::string& key, const std::string& extension,
                    const std::function<void(const fixtures::TempDir& work, const std::string& out)>& make) {
        // Held while make runs, so a second thread asking for the same key waits and then finds
        // the file. It also means make must not call MadeOnce or MakeSource: the mutex is not
        // recursive.
        std::lock_guard lock(mutex_);
        // The extension plays no part in the lookup, so a key must always be used with the same
        // one.
        if (auto found = files_.find(key); found != files_.end()) return found->second;
        const fs::path shared = SharedSource(key, extension);
        // The path into the shared folder is handed out directly, without a copy into dir_.
        if (!shared.empty() && fs::exists(shared)) return files_.emplace(key, shared.string()).first->second;
        // The number of known files gives a fresh name, since each success adds one entry and none
        // is removed: out0.flac, then out1.m4a. Should make throw, no entry is added and the next
        // call takes the same number again.
        const std::string out = dir_.Join("out" + std::to_string(files_.size()) + extension);
        make(dir_, out);
        if (!shared.empty()) {
            // Under a name of its own first, for runs in parallel.
            std::error_code ignored;
            // Sharing is a convenience: errors of these three calls are dropped, and the caller
            // gets the local file whatever happens here.
            fs::create_directories(shared.parent_path(), ignored);
            const fs::path partial = shared.string() + "." + std::to_string(std::random_device()());
            fs::copy_file(out, partial, ignored);
            // The rename stays within one folder, so the final name appears in one step and
            // another process testing for it does not meet a file still being copied.
            fs::rename(partial, shared, ignored);
        }
        files_.emplace(key, out);
        return out;
    }

private:
    std::mutex mutex_;
    fixtures::TempDir dir_;
    std::map<std::string, std::string> files_;
};

// FFmpeg reports errors as negative numbers. Zero and above pass, so results that are also values,
// such as a stream index or a sample count, can be checked directly.
void Check(int status, const std::string& what) {
    if (status < 0) throw std::runtime_error(what + " failed (" + std::to_string(status) + ")");
}

}  // namespace

void WriteSignalWav(const std::string& path, double seconds, int sampleRate, int channels) {
    // Frames are sample instants, not samples: 3 s at 44100 Hz gives 132300, whatever the channel
    // count.
    const auto frames = static_cast<uint32_t>(std::lround(seconds * sampleRate));
    std::string wav = fixtures::PcmWavHeader(frames, sampleRate, channels);
    const double pi = std::acos(-1.0);
    // For 3 s this is 4800 / 3 = 1600 Hz per second, so the chirps span the same range in a file
    // of another length.
    const double sweep = (5000.0 - 200.0) / seconds;  // Hz per second
    // A little noise of its own in each channel, as music has: lame -V 2
    // then needs about 180 kbit/s, as it does for music, not 100.
    constexpr double kNoise = 0.005;
    uint32_t noise = 12345;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / sampleRate;
        // The phase is the integral of the frequency 200 + sweep * t, hence the division by 2.
        // Without it a 3 s chirp would end at 9800 Hz instead of 5000.
        const double rising = std::sin(2 * pi * (200 * t + sweep * t * t / 2));
        const double falling = std::sin(2 * pi * (5000 * t - sweep * t * t / 2));
        const double left = 0.35 * std::sin(2 * pi * 1000 * t) + 0.2 * rising;
        const double right = 0.35 * std::sin(2 * pi * 1500 * t) + 0.2 * falling;
        for (int c = 0; c < channels; ++c) {
            // A generator with a fixed seed, wrapping at 32 bits, keeps the file identical from
            // run to run. It advances once per channel, so the channels get different values from
            // one sequence.
            noise = noise * 1664525u + 1013904223u;
            // The upper 24 bits divided by 2^23 give 0 up to just under 2, less 1 a range of -1 to
            // 1. The sum peaks at 0.35 + 0.2 + 0.005 = 0.555, well inside 16 bits. A mono file
            // gets the left signal.
            const double value = (c == 0 ? left : right) + kNoise * (double(noise >> 8) / double(1u << 23) - 1);
            PutLittle(wav, uint16_t(int16_t(std::lround(value * 32767))), 2);
        }
    }
    // Binary mode matters on Windows, where text mode would put a carriage return before each byte
    // of value 10.
    std::ofstream(path, std::ios::binary).write(wav.data(), std::streamsize(wav.size()));
}

// The result is the cached file itself, shared by whoever uses the key: read it or copy it, but do
// not write to it.
std::string MadeOnce(const std::string& key, const std::string& extension,
                     const std::function<void(const fixtures::TempDir& work, const std::string& out)>& make) {
    return SourceCache::Instance().Get(key, extension, make);
}

std::string MakeSource(const fixtures::TempDir& dir, SourceKind kind, const std::string& name, double seconds) {
    const std::string extension = fs::path(name).extension().string();
    // Flac for 3 s becomes "1-3000". The enumerator's number is part of the shared file's name, so
    // add new kinds at the end of SourceKind; inserting one would make old files answer for the
    // wrong kind.
    const std::string key = std::to_string(static_cast<int>(kind)) + "-" + std::to_string(std::lround(seconds * 1000));
    const std::string made = MadeOnce(key, extension, [&](const fixtures::TempDir& work, const std::string& out) {
        const bool mono = kind == SourceKind::MonoWav22k;
        // Named after out, as the work folder serves many sources. The suffix keeps it apart from
        // out even for the WAV kinds, where cp would otherwise get one file as both source and
        // target.
        const std::string wav = work.Join(fs::path(out).stem().string() + "-signal.wav");
        WriteSignalWav(wav, seconds, mono ? 22050 : 44100, mono ? 1 : 2);
        // A failing encoder throws through the cache before the entry is recorded, so a later
        // request tries again.
        RunTool(EncoderRun(kind, wav, out));
    });
    const std::string path = dir.Join(name);
    // A copy of its own lets a test append to, damage or re-date its source without spoiling it
    // for the others.
    fs::copy_file(made, path, fs::copy_options::overwrite_existing);
    return path;
}

void WriteMusic(const std::string& wav, double volumeDb, int rate, int channels, double seconds) {
    const std::string d = std::to_string(seconds);
    const std::string r = std::to_string(rate);
    // Fixed seeds make the noise repeatable; the two calls below use different ones so that left
    // and right are not the same noise.
    auto noise = [&](int seed) { return "anoisesrc=d=" + d + ":c=pink:r=" + r + ":a=0.25:s=" + std::to_string(seed); };
    auto tone = [&](int hz) { return "sine=f=" + std::to_string(hz) + ":d=" + d + ":r=" + r; };
    // The volume comes before the limiter, so a large volumeDb is caught at 0.98 of full scale.
    // level=0 turns off the limiter's own levelling, which would undo the volume asked for.
    const std::string tail = "volume=" + std::to_string(volumeDb) + "dB,alimiter=limit=0.98:level=0:attack=1:release=20";
    // Inputs 0 and 1 are the noises, 2 and 3 the tones. Mono mixes 0 with 2; stereo puts 0 and 2
    // left, 1 and 3 right. normalize=0 adds the inputs without scaling them down.
    const std::string graph = channels == 1 ? "[0][2]amix=inputs=2:normalize=0," + tail
                                            : "[0][2]amix=inputs=2:normalize=0[l];[1][3]amix=inputs=2:normalize=0[r];"
                                              "[l][r]join=inputs=2:channel_layout=stereo," + tail;
    RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", noise(7), "-f", "lavfi", "-i", noise(8), "-f", "lavfi",
             "-i", tone(220), "-f", "lavfi", "-i", tone(1320), "-filter_complex", graph, "-c:a", "pcm_s16le", wav});
}

namespace {

// A resampler from frame's format to float planes of channels at rate.
harvola::ResamplerPtr MakeResampler(const AVFrame& frame, int channels, int rate) {
    AVChannelLayout in{}, out{};
    // Some files give a channel count but no arrangement. The default layout for that count stands
    // in, and is replaced when the frame names a real one.
    av_channel_layout_default(&in, frame.ch_layout.nb_channels);
    if (frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_copy(&in, &frame.ch_layout);
    av_channel_layout_default(&out, channels);
    SwrContext* resampler = nullptr;
    Check(swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_FLTP, rate, &in, AVSampleFormat(frame.format),
                              frame.sample_rate, 0, nullptr),
          "resampler set-up");
    // Ownership is taken before swr_init, so a failure there throws without leaking the context.
    // The layouts can be released at once, since the context holds copies.
    harvola::ResamplerPtr owned(resampler);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    Check(swr_init(resampler), "resampler start");
    return owned;
}

// Appends frame resampled (nullptr: what the resampler still holds) to pcm.
void AppendResampled(SwrContext* resampler, const AVFrame* frame, Pcm& pcm) {
    // A null input with count 0 makes swr_convert give out the samples it has delayed.
    const int count = frame ? frame->nb_samples : 0;
    // An upper bound that includes samples held from earlier calls. At least 1 keeps the blocks
    // non-empty, so their data pointers are usable.
    const int capacity = std::max(swr_get_out_samples(resampler, count), 1);
    std::vector<std::vector<float>> block(pcm.channels.size(), std::vector<float>(size_t(capacity)));
    // Relies on pcm having one or two channels, as Decode sets up. With one, both pointers name
    // the same block and the resampler uses the first.
    uint8_t* planes[2] = {reinterpret_cast<uint8_t*>(block[0].data()), reinterpret_cast<uint8_t*>(block.back().data())};
    const int got = swr_convert(resampler, planes, capacity,
                                frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, count);
    Check(got, "resampling");
    // The blocks are as long as the bound; just the first got samples of each were written.
    for (size_t c = 0; c < block.size(); ++c) {
        pcm.channels[c].insert(pcm.channels[c].end(), block[c].begin(), block[c].begin() + got);
    }
}

}  // namespace

Pcm Decode(const std::string& path, int sampleRate) {
    AVFormatContext* opened = nullptr;
    Check(avformat_open_input(&opened, path.c_str(), nullptr, nullptr), "opening " + path);
    // Wrapped after the check because avformat_open_input frees its context itself when it fails.
    harvola::FormatPtr format(opened);
    Check(avformat_find_stream_info(format.get(), nullptr), "reading the streams of " + path);
    const AVCodec* decoder = nullptr;
    // The other streams, such as a cover picture, are passed over. The same call supplies the
    // decoder, and a file without audio gives a negative index.
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    Check(index, "finding the audio of " + path);
    harvola::CodecPtr codec(avcodec_alloc_context3(decoder));
    Check(avcodec_parameters_to_context(codec.get(), format->streams[index]->codecpar), "decoder set-up");
    // The codec parameters do not include the time base, so the decoder needs it separately to
    // interpret packet timestamps.
    codec->pkt_timebase = format->streams[index]->time_base;
    Check(avcodec_open2(codec.get(), decoder, nullptr), "opening the decoder");

    Pcm pcm;
    pcm.sampleRate = sampleRate != 0 ? sampleRate : codec->sample_rate;
    // One channel stays one; any other count is mixed to two by the resampler.
    pcm.channels.resize(codec->ch_layout.nb_channels == 1 ? 1 : 2);
    harvola::ResamplerPtr resampler;
    harvola::PacketPtr packet(av_packet_alloc());
    harvola::FramePtr frame(av_frame_alloc());
    // One packet may yield no frame or several, so this drains the decoder until it asks for more
    // or is finished. The resampler waits for the first frame, whose format and layout are then
    // known for certain.
    auto receive = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
            if (!resampler) resampler = MakeResampler(*frame, int(pcm.channels.size()), pcm.sampleRate);
            AppendResampled(resampler.get(), frame.get(), pcm);
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        // A packet the decoder rejects is skipped rather than ending the decoding.
        if (packet->stream_index == index && avcodec_send_packet(codec.get(), packet.get()) >= 0) receive();
        av_packet_unref(packet.get());
    }
    // The null packet makes the decoder release the frames it still holds. They must go through
    // the resampler before that is flushed in turn, or the end of the audio would be lost or out
    // of order.
    avcodec_send_packet(codec.get(), nullptr);
    receive();
    // Without a single decoded frame there is no resampler, and the result has empty channels
    // instead of an error.
    if (resampler) AppendResampled(resampler.get(), nullptr, pcm);
    return pcm;
}

double AlignedSnr(const std::vector<float>& reference, const std::vector<float>& copy, int maxLag) {
    // Align on a stretch from the middle, then compare over everything both hold.
    const size_t window = std::min<size_t>(16384, reference.size() / 2);
    // start plus window is at most three quarters of the reference, so the reads below stay inside
    // it. For 132300 samples the stretch begins at 33075 and is 16384 long.
    const size_t start = reference.size() / 4;
    int bestLag = 0;
    double best = -1e300;
    for (int lag = 0; lag <= maxLag; ++lag) {
        // Larger lags reach further still, so the search ends here. A copy too short even for lag
        // 0 is compared unshifted.
        if (start + lag + window > copy.size()) break;
        double dot = 0;
        // The sum of products is largest where the waves coincide; it is not normalised, as the
        // lag alone is wanted.
        for (size_t i = 0; i < window; ++i) dot += double(reference[start + i]) * copy[start + size_t(lag) + i];
        if (dot > best) {
            best = dot;
            bestLag = lag;
        }
    }
    double signal = 0, noise = 0;
    for (size_t i = 0; i < reference.size() && i + size_t(bestLag) < copy.size(); ++i) {
        const double difference = double(copy[i + size_t(bestLag)]) - reference[i];
        signal += double(reference[i]) * reference[i];
        noise += difference * difference;
    }
    // The floor keeps identical signals finite. Noise of a thousandth of the signal's energy gives
    // 30 dB; a silent or empty reference gives minus infinity.
    return 10 * std::log10(signal / std::max(noise, 1e-30));
}

// Each header gives the length of its frame and so the place of the next. An early return leaves
// reachesEnd false, with the frames counted so far.
FrameWalk WalkMpegFrames(const std::string& bytes) {
    static constexpr int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kRates[4] = {44100, 48000, 32000, 0};
    FrameWalk walk;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const auto* header = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        // MPEG-1 layer III only: what the copies must be.
        if (header[0] != 0xFF || (header[1] & 0xFE) != 0xFA) return walk;
        // The third byte holds the bit rate index in its top four bits, then two bits of sample
        // rate and one of padding. 0x90 means 128 kbit/s at 44100 Hz, unpadded. Zeros in the
        // tables mark indexes this walk cannot measure.
        const int kbps = kKbps[header[2] >> 4];
        const int rate = kRates[(header[2] >> 2) & 3];
        if (kbps == 0 || rate == 0) return walk;
        const int mode = header[3] >> 6;
        // A frame is 1152 samples, so 144 bytes per bit of rate per sample: 144000 * 128 / 44100
        // is 417 after truncation, 418 with the padding bit set.
        const size_t length = size_t(144000 * kbps / rate + ((header[2] >> 1) & 1));
        if (walk.frames == 0) {
            walk.sampleRate = rate;
            const std::string first = bytes.substr(at, length);
            // The whole first frame is searched, so the marker's offset, which varies with the
            // channel mode, need not be worked out.
            walk.infoFrame = first.find("Xing") != std::string::npos || first.find("Info") != std::string::npos;
        }
        auto note = [](std::vector<int>& seen, int value) {
            if (std::find(seen.begin(), seen.end(), value) == seen.end()) seen.push_back(value);
        };
        note(walk.kbpsSeen, kbps);
        note(walk.modes, mode);
        ++walk.frames;
        at += length;
    }
    // False for trailing bytes and for a last frame cut short, where at has gone past the end.
    // Empty input gives true with no frames, so callers should check the count too.
    walk.reachesEnd = at == bytes.size();
    return walk;
}

}  // namespace convertfixtures
