/*
 * Runs one input through the steps a track goes through in a build, and compares their results
 * with the input bytes and with a separately found audio range. RunTrack writes the bytes to a
 * file, examines and judges it, reads its tag texts, formats the playlist entry, copies the audio
 * and strips both copy and source. A step that leaves nothing to go on with ends the run early,
 * and the outcome then holds what was seen so far. The workspace, tag object, code page and copy
 * buffer live in one session shared by the runs, so a track that leaves something behind in them
 * can show up in a later run.
 */
#include "TrackHarness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "media/CodePage.h"
#include "media/TagObject.h"
#include "media/TagStrip.h"
#include "playlist/TrackCopy.h"
#include "playlist/TrackInspection.h"
#include "playlist/TrackSource.h"
#include "support/ValueHolders.h"
#include "log/StatusLog.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/Folder.h"
#include "platform/PathText.h"

#ifdef HARVOLA_FUZZING
// libFuzzer only notices a crash, so a broken invariant is one.
#define FUZZ_CHECK(condition, what)                                                                         \

using namespace harvola;
    do {                                                                                                    \
        if (!(condition)) {                                                                                 \
            const std::string fuzzWhat_ = (what);                                                           \
            std::fprintf(stderr, "invariant failed at %s:%d: %s\n", __FILE__, __LINE__, fuzzWhat_.c_str()); \
            __builtin_trap();                                                                               \
        }                                                                                                   \
    } while (0)
#else
#include <gtest/gtest.h>
// The corpus test wants every broken invariant of every file, by name.
#define FUZZ_CHECK(condition, what)                                                             \
    do {                                                                                        \
        if (!(condition)) ADD_FAILURE_AT(__FILE__, __LINE__) << "invariant failed: " << (what); \
    } while (0)
#endif

namespace fuzzing {
namespace {

namespace fs = std::filesystem;

// Strict UTF-8, written apart from the engine's decoders so it can judge them.
bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Leads 0x80 to 0xC1 and those above 0xF4 get length 0 and are refused: they are
        // continuation bytes, starts of overlong pairs, or starts of values beyond Unicode.
        size_t length = lead < 0x80                    ? 1
                        : lead >= 0xC2 && lead <= 0xDF ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
        // Subtracting from the size cannot wrap, because i is below it here.
        if (length == 0 || text.size() - i < length) return false;
        // The shift leaves the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = value << 6 | (next & 0x3F);
        }
        // Indexed by length, this is the smallest value that needs so many bytes. E0 80 80 decodes
        // to 0, below 0x800, and is refused as overlong; ED A0 80 gives 0xD800, a surrogate.
        static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Makes arbitrary bytes printable for failure messages. The backslash is escaped as well, so a
// literal "\x41" in the data cannot be mistaken for an escaped byte.
std::string Escaped(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

// An empty input still creates an empty file, and fwrite is skipped because data may then be null.
// fclose comes first in the result so that the file is closed even after a short write, and
// because buffered bytes may fail to reach the disk only there.
bool WriteAll(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// An unreadable file gives nullopt and an empty one an empty string, which the comparisons in
// RunTrack need to tell apart. fread returns 0 at the end and on an error alike, so ferror has to
// be asked before the file is closed.
std::optional<std::string> ReadAll(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    std::string bytes;
    char block[65536];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

// One folder per process, reused by every input and removed at exit.
class Workspace {
public:
    Workspace() {
        const fs::path base = fs::temp_directory_path();
        std::random_device random;
        // create_directory returns false when the folder already exists, so a number taken by
        // another process leads to a new draw. Other failures throw.
        while (folder_.empty()) {
            fs::path candidate = base / ("harvola-fuzz-" + std::to_string(random()));
            if (fs::create_directory(candidate)) folder_ = candidate.string();
        }
#ifdef _WIN32
        source_ = folder_ + "\\Some track.mp3";
#else
        // Control, C1 and stray bytes in the name keep the file-name form of
        // the entry under test as well.
        source_ = folder_ + "/Tab\there\xC2\x85nel \xFF.mp3";
#endif
    }
    ~Workspace() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    const std::string& Folder() const { return folder_; }
    const std::string& Source() const { return source_; }

private:
    std::string folder_;
    std::string source_;
};

// What the runs share. The workspace is declared first and so destroyed last, after the members
// that work on its files.
struct Session {
    Workspace workspace;
    TagObject tags;  // one for every track, as a build keeps it
    CodePage codePage = CodePage::Open("WINDOWS-1252").value();
    CopyBuffer buffer;
    // Together with kAllowVbr this leaves missing audio as the one expected reason for a refusal,
    // which the verdict check in RunTrack relies on.
    static constexpr int32_t kMaxSizeMb = 2047;
    static constexpr int32_t kAllowVbr = 1;
    LogSwitches logSwitches{0, 1};  // every line formatted, debug ones included
};

// Built on the first call and destroyed at normal process exit, which is when the workspace folder
// is removed.
Session& TheSession() {
    static Session session;
    return session;
}

// Checks a line before encoding: it must start with the examined length, such as "#EXTINF:0," for
// a track without a header, and hold no control byte, since a line break in a tag text would split
// the entry.
void CheckExtinf(const std::string& line, const TrackInfo& info, const char* form) {
    const std::string start = "#EXTINF:" + std::to_string(info.length) + ",";
    FUZZ_CHECK(line.compare(0, start.size(), start) == 0,
               std::string(form) + " #EXTINF line starts wrong: " + Escaped(line));
    for (char c : line) {
        const auto b = static_cast<unsigned char>(c);
        FUZZ_CHECK(b >= 0x20, std::string(form) + " #EXTINF line holds a control byte: " + Escaped(line));
        // One report per line is enough; without trapping, the check would otherwise fail again
        // for further control bytes.
        if (b < 0x20) break;
    }
}

// Checks the entry after encoding, because the code page conversion could itself bring in or lose
// a byte. A CR counts only with its LF; either one alone is a stray break.
void CheckEntry(const std::string& encoded, const std::string& copyName) {
    size_t lineEnds = 0;
    bool strayBreak = false;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '\r' && i + 1 < encoded.size() && encoded[i + 1] == '\n') {
            ++lineEnds;
            // Steps over the LF of the pair, which would otherwise be taken for a stray control
            // byte.
            ++i;
        } else if (static_cast<unsigned char>(encoded[i]) < 0x20) {
            strayBreak = true;
        }
    }
    FUZZ_CHECK(lineEnds == 2 && !strayBreak,
               "entry is not two lines ending CR LF without other control bytes: " + Escaped(encoded));
    // The leading CR LF makes the name the whole second line and not merely its end. The name is
    // compared in its form before encoding, so it must pass through the code page unchanged.
    const std::string tail = "\r\n" + copyName + "\r\n";
    FUZZ_CHECK(encoded.size() >= tail.size() && encoded.compare(encoded.size() - tail.size(), tail.size(), tail) == 0,
               "entry does not end with the copy's name: " + Escaped(encoded));
}

// The range as an independent look at the source sees it, with no windows.
std::optional<AudioRange> IndependentRange(const std::string& source, uint64_t size) {
    platform::Result<WindowedFile> file = WindowedFile::Open(source, WindowedFile::Windows{});
    FUZZ_CHECK(file.has_value(), "cannot reopen the source");
    if (!file) return std::nullopt;
    AudioRange range;
    try {
        range = FindAudioRange(*file);
    } catch (const platform::FileError& error) {
        FUZZ_CHECK(false, std::string("FindAudioRange threw: ") + error.what());
        return std::nullopt;
    }
    FUZZ_CHECK(range.begin <= range.end && range.end <= size, "audio range [" + std::to_string(range.begin) + ", " +
                                                                  std::to_string(range.end) + ") outside " +
                                                                  std::to_string(size) + " bytes");
    // Tested again because the gtest form of the check reports and goes on. RunTrack cuts the
    // input with this range, and a begin past the end would make substr throw.
    if (range.begin > range.end || range.end > size) return std::nullopt;
    return range;
}

}  // namespace

TrackOutcome RunTrack(const uint8_t* data, size_t size) {
    Session& session = TheSession();
    const std::string& source = session.workspace.Source();
    TrackOutcome outcome;
    outcome.size = size;
    if (!WriteAll(source, data, size)) {
        FUZZ_CHECK(false, "cannot write the input to " + source);
        return outcome;
    }
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The list and log are new for each run, unlike the tag object, so log lines do not pile up
    // over a long session.
    LineListHolder statusList;
    StatusLog log(session.logSwitches, statusList);
    TagObject& tags = session.tags;

    // Stays open from the examination to the copy, so both work from the same source object.
    TrackSource opened(source);
    TrackInfo info = ExamineTrack(tags, opened);
    LogExamination(info, log);
    const std::optional<AudioRange> range = IndependentRange(source, size);
    if (!range) return outcome;
    outcome.range = *range;
    // The examination's own count must equal the range found through the separately opened file.
    FUZZ_CHECK(info.audioBytes == range->end - range->begin, "the examination found another amount of audio");
    FUZZ_CHECK(info.size == size, "the track's size came out wrong");
    outcome.headerFound = info.headerFound;
    outcome.vbrBitrate = info.vbrBitrate;
    // For 1000 bytes the bound is 1000 / 25 + 1 = 41 s, a little above the 250 frames of 0.144 s,
    // or 36 s, that could fit. The sign is tested first, as a negative length would turn huge in
    // the unsigned cast.
    if (info.headerFound) {
        // A frame holds at most 1152 samples at 8 kHz (0.144 s) in no less than
        // its 4 header bytes; free-format frames reach about 3.5 Mbit/s.
        FUZZ_CHECK(info.length >= 0 && uint64_t(info.length) <= size / 25 + 1,
                   "implausible length " + std::to_string(info.length) + " s for " + std::to_string(size) + " bytes");
        FUZZ_CHECK(info.vbrBitrate >= 0 && info.vbrBitrate <= 4'000'000,
                   "implausible VBR bit rate " + std::to_string(info.vbrBitrate));
    } else {
        FUZZ_CHECK(info.length == 0 && info.vbrBitrate == 0, "length or bit rate without a header");
    }

    const TrackVerdict verdict =
        CheckTrack(tags, info, Session::kMaxSizeMb, Session::kAllowVbr, log);
    // Nothing but tags, or no bytes at all: refused, and only that.
    const bool withoutAudio = range->begin == range->end;
    outcome.noAudio = verdict == TrackVerdict::NoAudio;
    // This holds both ways: a track with an empty range must be refused as NoAudio, and one with
    // any audio must be accepted.
    FUZZ_CHECK(verdict == (withoutAudio ? TrackVerdict::NoAudio : TrackVerdict::Accepted),
               withoutAudio ? "a file without audio was not refused"
                            : "a small readable track was rejected with VBR allowed");
    if (verdict != TrackVerdict::Accepted) return outcome;

    ReadTagFields(tags, info, log);
    FUZZ_CHECK(tags.IsEmpty(), "the tag object still holds the track after its texts were read");
    // The pairs hold pointers into info.texts, so the check reads the very texts that FormatExtinf
    // uses next.
    for (const auto& [name, text] : {std::pair{"title", &info.texts.title}, std::pair{"subtitle", &info.texts.subtitle},
                                     std::pair{"artist", &info.texts.artist}, std::pair{"album", &info.texts.album}}) {
        FUZZ_CHECK(IsValidUtf8(*text), std::string(name) + " is not valid UTF-8: " + Escaped(*text));
        if (!text->empty()) outcome.anyTagText = true;
    }

    // The second argument picks the form of the entry: 0 takes the tag texts, 1 the file name.
    // Both are checked whatever the tags hold.
    const std::string byTags = FormatExtinf(info, 0);
    const std::string byName = FormatExtinf(info, 1);
    CheckExtinf(byTags, info, "tag");
    CheckExtinf(byName, info, "file-name");

    // The full path serves ReadAll, while the copy and strip steps take the bare name together
    // with the opened folder.
    const std::string destination = MakeCopyPath(session.workspace.Folder(), PlaylistType::Gameplay, 0, info, log);
    const std::string copyName = platform::DisplayName(destination);
    for (const std::string& line : {byTags, byName}) {
        CheckEntry(session.codePage.Encode(line + "\r\n" + copyName + "\r\n"), copyName);
    }

    // A view into the caller's bytes and not the file, so it remains the reference after the
    // source has been stripped in place.
    const std::string_view audio = input.substr(range->begin, range->end - range->begin);

    platform::Result<platform::Folder> folder = platform::Folder::Open(session.workspace.Folder());
    FUZZ_CHECK(folder.has_value(), "cannot open the workspace");
    if (!folder) return outcome;
    // Declared outside the try block because StripCopyTags needs the copy's result later.
    TrackCopied copy;
    try {
        const CopyOutcome made = CopyTrackFile(opened, *folder, copyName, session.buffer);
        FUZZ_CHECK(made.has_value(), "no copy: " + (made ? std::string() : made.error().text));
        if (!made) return outcome;
        copy = *made;
        FUZZ_CHECK(!copy.tagsLeft, "the copy was found to hold tags");
    } catch (const platform::FileError& error) {
        FUZZ_CHECK(false, std::string("copy failed: ") + error.what());
        return outcome;
    }
    // Set once a copy exists, before its bytes are compared, so a wrong copy shows as a failed
    // check and not as a missing one.
    outcome.copied = true;
    std::optional<std::string> copied = ReadAll(destination);
    FUZZ_CHECK(copied && *copied == audio, "the copy is not the audio range of the source");

    FUZZ_CHECK(StripCopyTags(tags, *folder, copyName, copy, log), "the strip failed");
    FUZZ_CHECK(tags.IsEmpty(), "the tag object holds something after the strip");
    std::optional<std::string> stripped = ReadAll(destination);
    // Both optionals are compared, so a copy that could not be read before the strip fails here
    // too.
    FUZZ_CHECK(stripped && stripped == copied, "stripping the tag-free copy changed it");

    // The source is done with; stripping it in place must give the copy.
    FUZZ_CHECK(StripTags(source), "stripping the source failed");
    // Stripping rewrites the source, so it has to follow the copy. It reaches the same bytes by
    // another route: cutting tags off in place against copying the range out.
    std::optional<std::string> strippedSource = ReadAll(source);
    FUZZ_CHECK(strippedSource && *strippedSource == audio, "stripping the source does not leave the copy's bytes");
    return outcome;
}

}  // namespace fuzzing
