#pragma once
// Real sources for the conversion tests, made by Debian's encoders from one
// synthetic signal, and the means to check a converted copy: decoding it
// back with FFmpeg, comparing it with its source, walking its MPEG frames.
//
//     fixtures::TempDir dir;
//     std::string flac = convertfixtures::MakeSource(dir, SourceKind::Flac, "a.flac");
//     Pcm copy = convertfixtures::Decode(mp3, 44100);
#include <functional>
#include <string>
#include <vector>

#include "support/Fixtures.h"

namespace convertfixtures {

// The words of a failed outcome, "" for a success: one assertion shows either.
template <class Outcome>
std::string FailureText(const Outcome& outcome) {
    return outcome ? std::string() : outcome.error().text;
}

// Whether outcome failed with kind.
template <class Outcome, class Kind>
bool FailedAs(const Outcome& outcome, Kind kind) {
    return !outcome && outcome.error().kind == kind;
}

// Left: a 1 kHz tone and a chirp rising from 200 Hz to 5 kHz; right: a
// 1.5 kHz tone and a falling chirp; in each a little white noise of its own.
// The chirps make the best alignment of a copy with its source unique; the
// two sides tell the channels apart.
void WriteSignalWav(const std::string& path, double seconds, int sampleRate = 44100, int channels = 2);

enum class SourceKind {
    Wav,           // 16-bit PCM, 44.1 kHz stereo
    Flac,          // flac, tagged TITLE, SUBTITLE, ARTIST, ALBUM
    Alac,          // ALAC in .m4a by ffmpeg, tagged title, artist, album
    Aac,           // AAC-LC 128 kbit/s in .m4a by ffmpeg
    Opus,          // Opus at a constant 96 kbit/s in Ogg by ffmpeg (libopus), tagged like the FLAC
    Mp3V2,         // lame -V 2: VBR with a Xing frame
    Mp3Abr,        // lame --abr 160
    MonoWav22k,    // 16-bit PCM, 22.05 kHz mono
    SurroundFlac,  // 48 kHz 5.1 FLAC by ffmpeg
    Vorbis,        // oggenc -q 5
    Wma,           // WMA 2 at 160 kbit/s by ffmpeg, tagged title, artist, album
    Aiff,          // 16-bit big-endian PCM by ffmpeg
    AacWithCover,  // AAC-LC 128 kbit/s in .m4a with a cover picture, a video stream to FFmpeg
};

// Tags the tagged kinds carry.
inline constexpr const char* kTitle = "Tone Pöem ♪";
inline constexpr const char* kSubtitle = "Live";
inline constexpr const char* kArtist = "The Sines";
inline constexpr const char* kAlbum = "Chirps";

// dir/name, a source of kind lasting seconds. Each (kind, seconds) is made
// once per process and copied afterwards; with HARVOLA_FIXTURE_CACHE set it
// is also kept in that folder, where a later run, the Windows build's
// under Wine included, finds it.
std::string MakeSource(const fixtures::TempDir& dir, SourceKind kind, const std::string& name, double seconds = 3.0);

// The file make writes to out (in the folder work), made once per key in a
// process. With HARVOLA_FIXTURE_CACHE set it is also kept in that folder,
// where a later run finds it: the Windows build's under Wine, where the
// encoders do not run, reads what a Linux run made.
std::string MadeOnce(const std::string& key, const std::string& extension,
                     const std::function<void(const fixtures::TempDir& work, const std::string& out)>& make);

// Runs a program found on PATH with exactly these arguments; throws
// std::runtime_error when it fails.
inline void RunTool(const std::vector<std::string>& argv) { fixtures::RunProgram(argv); }

// wav, music-like with ffmpeg: pink noise with a low and a high tone, each
// side its own noise, levelled by volumeDb and held under full scale by a
// limiter; 16-bit PCM of channels (1 or 2) at rate.
void WriteMusic(const std::string& wav, double volumeDb, int rate, int channels, double seconds);

struct Pcm {
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;  // one vector per channel
    double Seconds() const {
        return channels.empty() || sampleRate == 0 ? 0 : double(channels[0].size()) / sampleRate;
    }
};

// The whole file decoded with FFmpeg (its own file access: this is the
// reference, not the code under test), as float, resampled to sampleRate
// when it is not 0, with more than two channels mixed down to two.
Pcm Decode(const std::string& path, int sampleRate = 0);

// Signal-to-noise ratio in dB of copy against reference at the lag (0 to
// maxLag samples of delay in copy) where they agree best.
double AlignedSnr(const std::vector<float>& reference, const std::vector<float>& copy, int maxLag = 4000);

// The MPEG audio frames of a file, walked from its first byte by their headers.
struct FrameWalk {
    int frames = 0;
    std::vector<int> kbpsSeen;   // every bit rate found, in order of first sight
    std::vector<int> modes;      // channel modes seen (3: mono)
    int sampleRate = 0;          // of the first frame
    bool reachesEnd = false;     // the frames cover the file exactly
    bool infoFrame = false;      // the first frame holds "Xing" or "Info"
};
FrameWalk WalkMpegFrames(const std::string& bytes);

}  // namespace convertfixtures
