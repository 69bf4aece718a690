/*
 * Encodes a test signal with command-line tools and judges a converted MPEG audio copy against its
 * source. MakeMoreSource has MadeOnce produce the encoded file under a key of kind and length,
 * then copies it to where the test wants it. IsConvertedCopyOf first checks the raw frames, then
 * decodes both files and compares length and sound, returning at the first mismatch.
 */
#include "support/ConvertedTracks.h"

#include <cmath>
#include <filesystem>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace convertfixtures {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> EncoderRun(MoreKind kind, const std::string& wav, const std::string& out) {
    std::vector<std::string> ffmpeg{"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav};
    // Each call extends its own copy of the common start. The output path comes last because
    // ffmpeg applies options to the file that follows them.
    auto with = [&ffmpeg](std::initializer_list<std::string> rest) {
        std::vector<std::string> run = ffmpeg;
        run.insert(run.end(), rest);
        return run;
    };
    switch (kind) {
        case MoreKind::Aiff: return with({"-f", "aiff", out});
        case MoreKind::Wma: return with({"-c:a", "wmav2", "-b:a", "128k", "-f", "asf", out});
        case MoreKind::Adts: return with({"-c:a", "aac", "-b:a", "128k", "-f", "adts", out});
        case MoreKind::FlacInOgg: return with({"-c:a", "flac", "-f", "ogg", out});
        case MoreKind::Mp3V0: return {"lame", "--quiet", "-V", "0", wav, out};
        case MoreKind::Mp3Cbr320: return {"lame", "--quiet", "-b", "320", wav, out};
        case MoreKind::Vorbis: return {"oggenc", "-Q", "-o", out, wav};
    }
    return {};
}

}  // namespace

std::string MakeMoreSource(const fixtures::TempDir& dir, MoreKind kind, const std::string& name, double seconds) {
    // The length enters the key in whole milliseconds, 2.5 s as 2500, so lengths that round to the
    // same millisecond share one encoded file.
    const std::string key =
        "more" + std::to_string(static_cast<int>(kind)) + "-" + std::to_string(std::lround(seconds * 1000));
    const std::string made = MadeOnce(key, ".out", [&](const fixtures::TempDir& work, const std::string& out) {
        const std::string wav = work.Join(fs::path(out).stem().string() + "-signal.wav");
        WriteSignalWav(wav, seconds);
        RunTool(EncoderRun(kind, wav, out));
    });
    const std::string path = dir.Join(name);
    fs::create_directories(fs::path(path).parent_path());
    // The test gets a copy of its own and can change it without touching the one kept under the
    // key.
    fs::copy_file(made, path, fs::copy_options::overwrite_existing);
    return path;
}

double DecodedSeconds(const std::string& path) { return Decode(path).Seconds(); }

::testing::AssertionResult IsConvertedCopyOf(const std::string& copy, const std::string& source, int kbps,
                                             double minSnr) {
    const std::string bytes = fixtures::ReadBytes(copy);
    const FrameWalk walk = WalkMpegFrames(bytes);
    if (walk.frames == 0 || !walk.reachesEnd) {
        return ::testing::AssertionFailure() << copy << " is not MPEG audio frames from its first byte to its last ("
                                             << walk.frames << " frames walked)";
    }
    // The list must hold the wanted rate and nothing else: 128 and 160 together fail for 128.
    if (walk.kbpsSeen != std::vector<int>{kbps}) {
        std::string seen;
        for (int rate : walk.kbpsSeen) {
            seen += ' ';  // not " " + ...: GCC 12 misreads that as an overlapping copy (-Wrestrict)
            seen += std::to_string(rate);
        }
        return ::testing::AssertionFailure() << copy << " has frames of" << seen << " kbit/s, not only " << kbps;
    }
    if (walk.sampleRate != 44100 || walk.infoFrame) {
        return ::testing::AssertionFailure() << copy << ": " << walk.sampleRate << " Hz"
                                             << (walk.infoFrame ? ", with a Xing/Info frame" : "");
    }
    // A copy has no Xing frame, so FFmpeg would say that it guesses the length.
    av_log_set_level(AV_LOG_ERROR);
    // Both are decoded at 44100 Hz so that their samples can be compared one to one, whatever rate
    // the source has.
    const Pcm reference = Decode(source, 44100);
    const Pcm decoded = Decode(copy, 44100);
    // Encoding pads the sound to whole frames, and one of 1152 samples lasts about 26 ms at this
    // rate, so 0.1 s leaves room for a few.
    if (std::abs(decoded.Seconds() - reference.Seconds()) > 0.1) {
        return ::testing::AssertionFailure() << copy << " lasts " << decoded.Seconds() << " s, its source "
                                             << reference.Seconds() << " s";
    }
    // Compares just the channels both files have, so a mono source is held against the first
    // channel of a stereo copy.
    for (size_t c = 0; c < reference.channels.size() && c < decoded.channels.size(); ++c) {
        const double snr = AlignedSnr(reference.channels[c], decoded.channels[c]);
        if (snr < minSnr) {
            return ::testing::AssertionFailure() << copy << " channel " << c << " matches " << source << " to only "
                                                 << snr << " dB";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace convertfixtures
