/*
 * Makes the files tests work on and takes them apart again as bytes. EncodeMp3 and EncodeOgg
 * describe an encoding by a text key and ask the process-wide EncodeCache for it; on a miss the
 * cache synthesises a WAV, runs the encoder through RunProgram and remembers the result, and the
 * caller gets a private copy in its own TempDir. The tag functions build byte strings in memory,
 * and the Add functions put these in front of or behind a file's content. Failures go through
 * Require, which throws.
 */
#include "support/Fixtures.h"

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#endif
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

#ifndef _WIN32
// Declared outside the namespace, since inside it this would name a different variable from the C
// library's.
extern char** environ;
#endif

namespace fixtures {
namespace fs = std::filesystem;

namespace {

void Require(bool condition, const std::string& what) {
    if (!condition) throw std::runtime_error(what);
}

// Lowest byte first: 0x1234 in 2 bytes gives 34 12. Bits above the given number of bytes are
// dropped.
void PutLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

// Highest byte first: 300 in 3 bytes gives 00 01 2C.
void PutBig(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xFF);
}

// Four bytes of seven bits each, highest first, with the top bit of each byte clear: 300 is 2 *
// 128 + 44 and gives 00 00 02 2C. The value must be below 2^28 to fit.
void PutSyncsafe(std::string& out, uint32_t value) {
    for (int shift = 21; shift >= 0; shift -= 7) out += char((value >> shift) & 0x7F);
}

// Our UTF-8 path text as the library's path type, and back.
fs::path FsPath(const std::string& path) {
#ifdef _WIN32
    // Going through u8string makes the library read the bytes as UTF-8; a plain string would be
    // read in the system's code page.
    return fs::path(std::u8string(path.begin(), path.end()));
#else
    return fs::path(path);
#endif
}

std::string PathText(const fs::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

}  // namespace

#ifdef _WIN32
// The Windows build of the tests runs under Wine, where lame and oggenc are
// not at hand: it reads the encodings a Linux run left in the shared cache.
void RunProgram(const std::vector<std::string>& argv) {
    throw std::runtime_error("cannot run " + argv[0] +
                             " here: run the Linux tests with the same HARVOLA_FIXTURE_CACHE first");
}
#else
// The child gets this process's environment and its standard streams. argv must hold at least the
// program's name, and its strings stay alive until the child has started.
void RunProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    Require(spawned == 0, "cannot start " + argv[0]);
    int status = 0;
    // A signal to this process can interrupt the wait, which then starts again; other errors
    // throw.
    while (waitpid(pid, &status, 0) < 0) {
        Require(errno == EINTR, "cannot wait for " + argv[0]);
    }
    // A program ended by a signal counts as failed, just like one with an exit code other than 0.
    Require(WIFEXITED(status) && WEXITSTATUS(status) == 0, argv[0] + " failed");
}
#endif

namespace {

// Where encodings are also kept between processes, when the environment
// names a folder: a Linux run fills it, a Windows run reads it. Files are
// named by a hash of what made them.
std::string SharedCacheFile(const std::string& key, const std::string& extension) {
    const char* folder = std::getenv("HARVOLA_FIXTURE_CACHE");
    // An empty result tells Get that there is no shared folder.
    if (folder == nullptr || *folder == '\0') return {};
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    // The hash is written out here because it must come out the same in every process and on every
    // platform; std::hash promises neither.
    for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return PathText(FsPath(folder) / (name + extension));
}

// Encoded files are kept for the rest of the process, one per variant.
class EncodeCache {
public:
    // Built on first use and destroyed at process exit, when dir_ removes the cached files with
    // it.
    static EncodeCache& Instance() {
        static EncodeCache cache;
        return cache;
    }

    // Path of the cached output for key, made by encode(wav, out) on first use.
    template <typename Encode>
    std::string Get(const std::string& key, double seconds, int sampleRate, const std::string& extension,
                    Encode encode) {
        // Held during the encoding too, so that two threads asking for the same key do not both
        // run the encoder. Wav relies on this lock as well.
        std::lock_guard lock(mutex_);
        auto found = files_.find(key);
        if (found != files_.end()) return found->second;
        const std::string shared = SharedCacheFile(key, extension);
        // A shared hit needs neither a WAV nor an encoder, which is what lets a build without
        // encoders use these files.
        if (!shared.empty() && fs::exists(FsPath(shared))) {
            files_.emplace(key, shared);
            return shared;
        }
        std::string wav = Wav(seconds, sampleRate);
        // The count of entries serves as a unique number, because files_ never shrinks. If encode
        // throws, no entry is added, and the next attempt uses the same name again.
        std::string out = dir_.Join("out" + std::to_string(files_.size()) + extension);
        encode(wav, out);
        if (!shared.empty()) {
            // Written under a temporary name and renamed, for runs in parallel.
            std::error_code ignored;
            fs::create_directories(FsPath(shared).parent_path(), ignored);
            const fs::path partial = FsPath(shared + "." + std::to_string(std::random_device()()));
            // Filling the shared folder is a bonus: errors here are ignored, as the caller is
            // served from out in either case. The rename puts the finished file in place in one
            // step, so another process does not find half a file.
            fs::copy_file(FsPath(out), partial, ignored);
            fs::rename(partial, FsPath(shared), ignored);
        }
        files_.emplace(key, out);
        return out;
    }

private:
    // Call with mutex_ held. WAVs are shared between encodings of the same length and rate, so an
    // MP3 and an Ogg file of 7.5 s at 44100 Hz both come from the entry "7.5@44100".
    std::string Wav(double seconds, int sampleRate) {
        std::ostringstream key;
        // 17 significant digits tell any two different doubles apart; the default of 6 would give
        // close lengths the same key.
        key.precision(17);
        key << seconds << '@' << sampleRate;
        auto found = wavs_.find(key.str());
        if (found != wavs_.end()) return found->second;
        std::string path = dir_.Join("in" + std::to_string(wavs_.size()) + ".wav");
        WriteWav(path, seconds, sampleRate);
        wavs_.emplace(key.str(), path);
        return path;
    }

    // Guards both maps and the file numbers taken from their sizes.
    std::mutex mutex_;
    TempDir dir_;
    // From key to the encoded file, which lies in dir_ or in the shared folder.
    std::map<std::string, std::string> files_;
    std::map<std::string, std::string> wavs_;
};

// Callers get a copy because the Add functions change files in place, which would spoil the cached
// one for later tests. Sub-folders in name must exist already.
std::string CopyTo(const std::string& cached, const TempDir& dir, const std::string& name) {
    std::string path = dir.Join(name);
    fs::copy_file(FsPath(cached), FsPath(path), fs::copy_options::overwrite_existing);
    return path;
}

// Code points of valid UTF-8 (test texts are written by us).
std::u32string DecodeUtf8(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow: below 0x80 none, below 0xE0 one, below 0xF0
        // two, otherwise three.
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07. For C3 B6 ("ö"), C3
        // leaves 3, and 3 << 6 | 0x36 is 0xF6.
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        // The bound on i + k keeps a sequence cut off at the end of the text from reading past it.
        for (int k = 1; k <= extra && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
        out += c;
        i += extra + 1;
    }
    return out;
}

// One byte per character, so the result can be shorter than the UTF-8 text.
std::string ToLatin1(const std::string& utf8) {
    std::string out;
    for (char32_t c : DecodeUtf8(utf8)) out += c <= 0xFF ? char(c) : '?';
    return out;
}

// Writes no byte order mark; a caller that needs one puts it in front.
std::string ToUtf16(const std::string& utf8, bool bigEndian) {
    std::string out;
    auto unit = [&](uint32_t u) {
        if (bigEndian) {
            PutBig(out, u, 2);
        } else {
            PutLittle(out, u, 2);
        }
    };
    for (char32_t c : DecodeUtf8(utf8)) {
        if (c >= 0x10000) {
            // Beyond 16 bits a character takes a surrogate pair: U+1F600 less 0x10000 is 0xF600,
            // whose upper ten bits give D83D and lower ten DE00.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

TagLib::String::Type ToTagLib(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Latin1: return TagLib::String::Latin1;
        case TextEncoding::Utf16: return TagLib::String::UTF16;
        case TextEncoding::Utf16BE: return TagLib::String::UTF16BE;
        case TextEncoding::Utf8: return TagLib::String::UTF8;
    }
    return TagLib::String::UTF16;
}

// Exactly size bytes: longer text is cut, shorter text filled with zero bytes.
std::string Field(const std::string& text, size_t size) {
    std::string out = text.substr(0, size);
    out.resize(size, '\0');
    return out;
}

// The size in front counts the value alone, not the key or the zero byte that ends it. Key "Title"
// with value "abc" makes 4 + 4 + 5 + 1 + 3 = 17 bytes.
std::string ApeItem(const std::string& key, const std::string& value) {
    std::string item;
    PutLittle(item, uint32_t(value.size()), 4);
    PutLittle(item, 0, 4);  // UTF-8 text
    return item + key + '\0' + value;
}

// Always 32 bytes: 8 of name, four numbers of 4, and 8 reserved zeros. ApeTag counts on this
// length.
std::string ApeHeaderOrFooter(int version, uint32_t size, uint32_t items, uint32_t flags) {
    std::string block = "APETAGEX";
    PutLittle(block, uint32_t(version), 4);
    PutLittle(block, size, 4);
    PutLittle(block, items, 4);
    PutLittle(block, flags, 4);
    block.append(8, '\0');
    return block;
}

// Pads with zeros on the left, so 42 in 5 digits is "00042". A number that needs more digits
// throws, since a wider field would shift all that follows it.
std::string SizeDigits(size_t value, int digits) {
    std::string text = std::to_string(value);
    Require(text.size() <= size_t(digits), "Lyrics3 text too long");
    return std::string(digits - text.size(), '0') + text;
}

}  // namespace

// ---------------------------------------------------------------------------

TempDir::TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        fs::path candidate = base / ("harvola-test-" + std::to_string(random()));
        // create_directory returns false for a folder that exists already, so one belonging to
        // another run is not taken over; a new random name is tried instead.
        if (fs::create_directory(candidate)) path_ = PathText(candidate);
    }
    Require(!path_.empty(), "cannot create a temporary folder");
}

#ifdef _WIN32
namespace {

// Removes folder and what it holds; false when something stayed. Written out
// rather than fs::remove_all, which on MinGW can loop for ever over a file
// that cannot go yet (under Wine, an output file a child that just ended
// still holds).
bool RemoveTree(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        // A link to a folder is removed as a link. Following it would delete files outside the
        // tree.
        if (it->is_directory(kind) && !it->is_symlink(kind)) {
            RemoveTree(it->path());
        } else {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
    std::error_code ignored;
    fs::remove(folder, ignored);
    // What remains on disk decides the result, so failures further down need not be passed up.
    return !fs::exists(folder, ignored);
}

}  // namespace
#endif

// Errors are ignored, because a destructor that throws would end the test program. On Windows the
// tries go on for about 5 seconds before the folder is left behind.
TempDir::~TempDir() {
#ifdef _WIN32
    // A few tries, a tenth of a second apart, for files still held for a moment.
    for (int attempt = 0; attempt < 50 && !RemoveTree(FsPath(path_)); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
#else
    std::error_code ignored;
    fs::remove_all(FsPath(path_), ignored);
#endif
}

// With the platform's separators throughout, as the program joins paths.
std::string TempDir::Join(const std::string& name) const {
    return PathText((FsPath(path_) / FsPath(name)).make_preferred());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so the check after it also catches a write that fails only then,
    // as on a full disk.
    out.close();
    Require(!out.fail(), "cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    Require(in.is_open(), "cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string TextWithLf(const std::string& text) {
#ifdef _WIN32
    std::string out;  // LF alone would be a line end the platform does not use
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops a CR only when an LF follows, so "a\r\nb" becomes "a\nb" and a lone CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        // Looks at the input rather than at out, where the CR in front has already been dropped.
        Require(text[i] != '\n' || (i > 0 && text[i - 1] == '\r'),
                "a line ends in LF alone, not CR LF: \"" + text.substr(0, i) + "\"");
        out += text[i];
    }
    return out;
#else
    return text;
#endif
}

std::string ReadText(const std::string& path) { return TextWithLf(ReadBytes(path)); }

std::string NativePath(std::string path) {  // '/' is no name character anywhere
#ifdef _WIN32
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

// The old content is read completely before WriteBytes empties the file, as the argument is
// evaluated before the call.
void PrependBytes(const std::string& path, const std::string& bytes) { WriteBytes(path, bytes + ReadBytes(path)); }

// Adds to the end without looking for tags already there, so calling an Add function twice gives
// two tags. A missing file is created.
void AppendBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::app);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    Require(!out.fail(), "cannot append to " + path);
}

std::string PcmWavHeader(uint32_t frames, int sampleRate, int channels) {
    const uint32_t dataSize = frames * uint32_t(channels) * 2;
    std::string wav = "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so 36 of the 44 header bytes count. One
    // second of stereo at 44100 Hz has 176400 bytes of data and gives 176436 here.
    PutLittle(wav, 36 + dataSize, 4);
    wav += "WAVEfmt ";
    PutLittle(wav, 16, 4);
    PutLittle(wav, 1, 2);  // PCM
    PutLittle(wav, uint32_t(channels), 2);
    PutLittle(wav, uint32_t(sampleRate), 4);
    PutLittle(wav, uint32_t(sampleRate * channels * 2), 4);
    PutLittle(wav, uint32_t(channels * 2), 2);
    PutLittle(wav, 16, 2);
    wav += "data";
    PutLittle(wav, dataSize, 4);
    return wav;
}

void WriteWav(const std::string& path, double seconds, int sampleRate, int channels) {
    const auto frames = static_cast<uint32_t>(std::lround(seconds * sampleRate));
    const uint32_t dataSize = frames * uint32_t(channels) * 2;
    std::string wav = PcmWavHeader(frames, sampleRate, channels);
    wav.reserve(wav.size() + dataSize);

    // Quiet tone, with loud noise in every third quarter second: the
    // encoder needs few bits for one and many for the other.
    uint32_t noise = 12345;
    const double pi = std::acos(-1.0);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / sampleRate;
        double value = 0.25 * std::sin(2 * pi * 440 * t) + 0.1 * std::sin(2 * pi * 1250 * t);
        // Counts quarter seconds: at 44100 Hz frames 0 to 11024 are quarter 0 and get noise,
        // quarters 1 and 2 are tone alone, and quarter 3 is noisy again.
        if ((i * 4 / uint32_t(sampleRate)) % 3 == 0) {
            noise = noise * 1664525u + 1013904223u;
            // The upper 24 bits give a value from 0 up to 1, shifted and scaled to within 0.25
            // either side of zero. With the tones the sum stays within 0.6, clear of the clamp.
            value += 0.5 * (double(noise >> 8) / double(1u << 24) - 0.5);
        }
        const auto sample = static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767));
        // Each channel gets the same sample, so a stereo file holds identical sides.
        for (int c = 0; c < channels; ++c) PutLittle(wav, uint16_t(sample), 2);
    }
    WriteBytes(path, wav);
}

std::string EncodeMp3(const TempDir& dir, const std::string& name, double seconds,
                      const std::vector<std::string>& lameArgs, int sampleRate) {
    std::ostringstream key;
    key.precision(17);
    key << "mp3@" << seconds << '@' << sampleRate;
    // The separator keeps the arguments apart, so {"-b", "128"} and {"-b 128"} have different
    // keys. Whatever changes the output must be in the key, or the cache returns the wrong file.
    for (const auto& arg : lameArgs) key << '\x1f' << arg;
    std::string cached =
        EncodeCache::Instance().Get(key.str(), seconds, sampleRate, ".mp3", [&](const auto& wav, const auto& out) {
            std::vector<std::string> argv{"lame", "--quiet"};
            argv.insert(argv.end(), lameArgs.begin(), lameArgs.end());
            argv.push_back(wav);
            argv.push_back(out);
            RunProgram(argv);
        });
    return CopyTo(cached, dir, name);
}

std::string EncodeOgg(const TempDir& dir, const std::string& name, double seconds,
                      const std::vector<std::string>& oggencArgs) {
    std::ostringstream key;
    key.precision(17);
    key << "ogg@" << seconds;
    for (const auto& arg : oggencArgs) key << '\x1f' << arg;
    std::string cached =
        EncodeCache::Instance().Get(key.str(), seconds, 44100, ".ogg", [&](const auto& wav, const auto& out) {
            std::vector<std::string> argv{"oggenc", "-Q"};
            argv.insert(argv.end(), oggencArgs.begin(), oggencArgs.end());
            argv.insert(argv.end(), {"-o", out, wav});
            RunProgram(argv);
        });
    return CopyTo(cached, dir, name);
}

// ---------------------------------------------------------------------------
// ID3v2

std::string Id3v2Tag(const TagSpec& texts, int version, TextEncoding encoding) {
    Require(version == 3 || version == 4, "TagLib writes ID3v2.3 and ID3v2.4 only");
    TagLib::ID3v2::Tag tag;
    auto add = [&](const char* id, const std::string& text) {
        if (text.empty()) return;
        // The tag takes ownership of the frame in addFrame and deletes it, so there is no delete
        // here.
        auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, ToTagLib(encoding));
        frame->setText(TagLib::String(text, TagLib::String::UTF8));
        tag.addFrame(frame);
    };
    add("TIT2", texts.title);
    add("TIT3", texts.subtitle);
    add("TPE1", texts.artist);
    add("TALB", texts.album);
    TagLib::ByteVector bytes = tag.render(version == 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3);
    // The length is passed along because the tag contains zero bytes, at which a plain C string
    // would end.
    return std::string(bytes.data(), bytes.size());
}

void AddId3v2(const std::string& path, const TagSpec& texts, int version, TextEncoding encoding) {
    PrependBytes(path, Id3v2Tag(texts, version, encoding));
}

std::string TextFrameBody(const std::string& text, TextEncoding encoding) {
    switch (encoding) {
        // Built by count, as a literal "\0" would convert to an empty string and lose the encoding
        // byte.
        case TextEncoding::Latin1: return std::string(1, '\0') + text;
        case TextEncoding::Utf16: return std::string("\x01\xFF\xFE", 3) + ToUtf16(text, false);
        // Unlike the case above, this encoding has a fixed byte order and so carries no mark.
        case TextEncoding::Utf16BE: return std::string(1, '\x02') + ToUtf16(text, true);
        case TextEncoding::Utf8: return std::string(1, '\x03') + text;
    }
    return {};
}

// The size covers the body alone, and its form depends on the version. A body of 200 bytes is
// written as 00 00 C8 in version 2, 00 00 00 C8 in version 3 and, syncsafe, 00 00 01 48 in version
// 4. Version 2 frames have no flags, so flags is ignored there.
std::string Id3v2Frame(const std::string& id, const std::string& body, int version, uint16_t flags) {
    Require(id.size() == (version == 2 ? 3u : 4u), "frame id does not suit the version");
    std::string frame = id;
    if (version == 2) {
        PutBig(frame, uint32_t(body.size()), 3);
    } else {
        if (version == 4) {
            PutSyncsafe(frame, uint32_t(body.size()));
        } else {
            PutBig(frame, uint32_t(body.size()), 4);
        }
        PutBig(frame, flags, 2);
    }
    return frame + body;
}

std::string CompressedId3v23Frame(const std::string& id, const std::string& body) {
    // The largest size zlib can need for this input, so the buffer cannot be too small. compress2
    // then sets size to the bytes really used, and the resize below cuts off the rest.
    uLongf size = compressBound(uLong(body.size()));
    std::string packed(size, '\0');
    Require(compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
                      uLong(body.size()), Z_BEST_COMPRESSION) == Z_OK,
            "zlib failed");
    packed.resize(size);
    std::string data;
    PutBig(data, uint32_t(body.size()), 4);
    // The four bytes of decompressed size are part of the body, so the frame's size includes them.
    return Id3v2Frame(id, data + packed, 3, 0x0080);
}

std::string Id3v2TagFromFrames(const std::vector<std::string>& frames, int version, size_t padding, bool footer) {
    std::string content;
    for (const auto& frame : frames) content += frame;
    content.append(padding, '\0');
    const char flags = version == 4 && footer ? 0x10 : 0x00;
    std::string header = "ID3";
    header += char(version);
    header += '\0';
    header += flags;
    // Counts frames and padding, but neither the 10 bytes of header nor the footer.
    PutSyncsafe(header, uint32_t(content.size()));
    std::string tag = header + content;
    // The footer repeats the header's version, flags and size behind its own three letters.
    if (version == 4 && footer) tag += "3DI" + header.substr(3);
    return tag;
}

// ---------------------------------------------------------------------------
// ID3v1, APE, Lyrics3

std::string Id3v1TagRaw(const std::string& title, const std::string& artist, const std::string& album) {
    // These fields take 3 + 90 + 4 = 97 bytes; the 28 and 3 that follow make up the 128.
    std::string tag = "TAG" + Field(title, 30) + Field(artist, 30) + Field(album, 30) + "2001";
    tag += Field("", 28);
    tag += '\0';    // ID3v1.1: a track number follows
    tag += '\x01';  // track
    tag += '\xFF';  // no genre
    return tag;
}

// Converting first means the cut at 30 falls on whole characters and not inside a UTF-8 sequence.
// The subtitle is left out.
std::string Id3v1Tag(const TagSpec& texts) {
    return Id3v1TagRaw(ToLatin1(texts.title), ToLatin1(texts.artist), ToLatin1(texts.album));
}

// Readers look for this tag in the last 128 bytes of a file, so it should be the last one added if
// it is to be found.
void AddId3v1(const std::string& path, const TagSpec& texts) { AppendBytes(path, Id3v1Tag(texts)); }

std::string ApeTag(const TagSpec& texts, int version) {
    std::string items;
    uint32_t count = 0;
    for (const auto& [key, value] : {std::pair{"Title", &texts.title}, std::pair{"Subtitle", &texts.subtitle},
                                     std::pair{"Artist", &texts.artist}, std::pair{"Album", &texts.album}}) {
        if (value->empty()) continue;
        items += ApeItem(key, *value);
        ++count;
    }
    // Counts the items and the footer, but not the header: a single item of 17 bytes gives 49,
    // with or without a header.
    const auto size = uint32_t(items.size() + 32);
    if (version == 1000) return items + ApeHeaderOrFooter(version, size, count, 0);
    const uint32_t hasHeader = 0x80000000u;
    const uint32_t isHeader = 0x20000000u;
    // Header and footer differ in just the isHeader bit, by which a reader going backwards or
    // forwards tells them apart.
    return ApeHeaderOrFooter(version, size, count, hasHeader | isHeader) + items +
           ApeHeaderOrFooter(version, size, count, hasHeader);
}

void AddApe(const std::string& path, const TagSpec& texts, int version) { AppendBytes(path, ApeTag(texts, version)); }

std::string Lyrics3v1(const std::string& text) { return "LYRICSBEGIN" + text + "LYRICSEND"; }

std::string Lyrics3v2(const std::string& text) {
    std::string content = "LYRICSBEGIN" + std::string("LYR") + SizeDigits(text.size(), 5) + text;
    // The size covers "LYRICSBEGIN" and the field, but not its own digits or the end mark. For
    // "abc" that is 11 + 3 + 5 + 3 = 22, written as "000022". Text over 99999 bytes throws in
    // SizeDigits.
    return content + SizeDigits(content.size(), 6) + "LYRICS200";
}

void AddLyrics3v1(const std::string& path, const std::string& text) { AppendBytes(path, Lyrics3v1(text)); }

void AddLyrics3v2(const std::string& path, const std::string& text) { AppendBytes(path, Lyrics3v2(text)); }

}  // namespace fixtures
