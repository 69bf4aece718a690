#pragma once
// Real files for tests: temporary folders, synthesised WAV audio, MP3 and Ogg
// files made by Debian's lame and oggenc, and tag writers that put ID3v2,
// ID3v1, APE and Lyrics3 tags around them. Every helper throws
// std::runtime_error when it cannot do its job, which fails the test.
//
//     fixtures::TempDir dir;
//     std::string mp3 = fixtures::EncodeMp3(dir, "a.mp3", 7.3, {"-V", "2"});
//     fixtures::AddId3v2(mp3, {.title = "Motörhead"}, 3, fixtures::TextEncoding::Utf16);
//     fixtures::AddId3v1(mp3, {.artist = "Lemmy"});
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path of name inside the folder (name may hold sub-folders, with '/').
    std::string Join(const std::string& name) const;

private:
    std::string path_;
};

// ---------------------------------------------------------------------------
// Bytes

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
void PrependBytes(const std::string& path, const std::string& bytes);
void AppendBytes(const std::string& path, const std::string& bytes);

// Text a program under test wrote with the platform's line ends (standard
// output, hvq.log), with LF line ends: on Windows every LF must follow a CR
// (else it throws) and CR LF becomes LF; elsewhere the text stays as it is.
std::string TextWithLf(const std::string& text);
// ReadBytes(path) through TextWithLf.
std::string ReadText(const std::string& path);

// path with each '/' as the separator the program joins paths with: '\\' on
// Windows, so "C:\\T\\ZAQ" + "/res/Sound/Music" reads as the program prints it.
std::string NativePath(std::string path);

// The line end of text files the program writes: CR LF on Windows.
#ifdef _WIN32
inline constexpr const char* kLineEnd = "\r\n";
#else
inline constexpr const char* kLineEnd = "\n";
#endif

// ---------------------------------------------------------------------------
// Audio

// Runs a program found on PATH with exactly these arguments (no shell);
// throws std::runtime_error when it fails. The Windows build of the tests
// runs none: it reads what a Linux run left in the shared cache.
void RunProgram(const std::vector<std::string>& argv);

// The 44 bytes in front of frames of 16-bit PCM in a WAV file.
std::string PcmWavHeader(uint32_t frames, int sampleRate, int channels);

// 16-bit PCM: a tone with bursts of pseudo-random noise, so VBR encoders vary
// the bit rate. The same arguments always give the same bytes.
void WriteWav(const std::string& path, double seconds, int sampleRate = 44100, int channels = 2);

// Path of dir/name, an MP3 made by `lame --quiet <lameArgs> in.wav` from
// WriteWav(seconds, sampleRate). lame writes no ID3 tag with these arguments.
// Useful lameArgs: {"-b","128"} CBR with a LAME "Info" frame; {"-b","128","-t"}
// CBR without; {"-V","2"} VBR with a Xing frame; {"--abr","96"} ABR; with
// sampleRate 22050 {"-V","5"} gives MPEG-2 VBR. Each (args, seconds, rate) is
// encoded once per process and copied from a cache afterwards.
std::string EncodeMp3(const TempDir& dir, const std::string& name, double seconds,
                      const std::vector<std::string>& lameArgs, int sampleRate = 44100);

// Path of dir/name, an Ogg Vorbis file made by `oggenc -Q <oggencArgs>`
// (cached likewise): {"-t", "Title", "-a", "Artist"} writes Vorbis comments.
std::string EncodeOgg(const TempDir& dir, const std::string& name, double seconds,
                      const std::vector<std::string>& oggencArgs = {});

// ---------------------------------------------------------------------------
// Tags. Add* functions change the file in place: ID3v2 goes in front, the
// others behind what is there already, so the order of calls sets the order
// of the tags.

// UTF-8 texts; an empty field is left out of the tag.
struct TagSpec {
    std::string title;     // TIT2
    std::string subtitle;  // TIT3 (not in ID3v1)
    std::string artist;    // TPE1
    std::string album;     // TALB
};

enum class TextEncoding { Latin1, Utf16, Utf16BE, Utf8 };

// An ID3v2 tag (version 3 or 4) rendered by TagLib with one text frame per
// field in the given encoding. TagLib writes UTF-16 where Latin-1 cannot hold
// the text, and UTF-16 instead of UTF-8/UTF-16BE in version 3.
std::string Id3v2Tag(const TagSpec& texts, int version = 3, TextEncoding encoding = TextEncoding::Utf16);
void AddId3v2(const std::string& path, const TagSpec& texts, int version = 3,
              TextEncoding encoding = TextEncoding::Utf16);

// Hand-made ID3v2 for what TagLib will not write (duplicate frames, raw bytes,
// broken text, compression, version 2.2).
// Body of a text frame: encoding byte, then text in that encoding. text is
// UTF-8 for the Unicode encodings (UTF-16 gets a little-endian BOM) and raw
// single-byte text for Latin1, so Windows-1252 bytes such as "\x80" go in as
// they are.
std::string TextFrameBody(const std::string& text, TextEncoding encoding);
// One frame: id (4 characters, 3 for version 2), size and flags as version
// (2, 3 or 4) writes them.
std::string Id3v2Frame(const std::string& id, const std::string& body, int version, uint16_t flags = 0);
// A version 2.3 frame whose body is zlib-compressed (frame flag 0x0080 with
// the decompressed size in front of the data).
std::string CompressedId3v23Frame(const std::string& id, const std::string& body);
// A tag around rendered frames, with padding (zero bytes) and, for version 4,
// a footer when asked.
std::string Id3v2TagFromFrames(const std::vector<std::string>& frames, int version, size_t padding = 0,
                               bool footer = false);

// ID3v1.1 tag, 128 bytes. Id3v1Tag converts the UTF-8 texts to Latin-1 ('?'
// for what it cannot hold); Id3v1TagRaw puts the bytes in as given. Texts are
// cut at 30 bytes.
std::string Id3v1Tag(const TagSpec& texts);
std::string Id3v1TagRaw(const std::string& title, const std::string& artist, const std::string& album);
void AddId3v1(const std::string& path, const TagSpec& texts);

// APE tag with items Title, Subtitle, Artist, Album; version 2000 with a
// header, or 1000 without one.
std::string ApeTag(const TagSpec& texts, int version = 2000);
void AddApe(const std::string& path, const TagSpec& texts, int version = 2000);

// Lyrics3 v1 ("LYRICSBEGIN" text "LYRICSEND") and v2 (one LYR field, 6-digit
// size, "LYRICS200").
std::string Lyrics3v1(const std::string& text);
std::string Lyrics3v2(const std::string& text);
void AddLyrics3v1(const std::string& path, const std::string& text);
void AddLyrics3v2(const std::string& path, const std::string& text);

}  // namespace fixtures
