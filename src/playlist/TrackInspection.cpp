/*
 * Turns a source track into a TrackInfo, decides from it whether the track belongs in the
 * playlist, and builds its playlist line. ExamineTrack comes first and leaves the tags it read in
 * the tag object; CheckTrack judges the findings; ReadTagFields or TakeTagFields then fills in the
 * texts that FormatExtinf uses. The tag object is shared by these steps, and both a refusal and
 * the taking of the texts empty it, so the texts have to be taken after an accepted verdict and
 * before the next examination.
 */
#include "playlist/TrackInspection.h"

#include <optional>

#include "playlist/TrackSource.h"
#include "log/StatusLog.h"
#include "media/AudioRange.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/Utf8.h"

namespace harvola {

namespace {

// Each control character becomes one space; bytes that are no part of a
// valid character stay, as they are the playlist code page's own.
std::string WithoutControlCharacters(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    platform::ForEachCodePoint(text, [&](std::optional<char32_t> c) {
        // An invalid byte arrives without a value and counts as one byte, which keeps the offset
        // in step with the text: a two-byte character moves it by 2, a stray byte by 1.
        const size_t length = c ? platform::EncodedLength(*c) : 1;
        if (c && platform::IsControlCharacter(*c)) {
            out += ' ';
        } else {
            out.append(text, at, length);
        }
        at += length;
    });
    return out;
}

// The audio between the tags, kept for the copy. A file that cannot be read
// there is left to its copy, which reads the same bytes and ends the build
// with the reason.
std::optional<AudioRange> FindAudio(WindowedFile& file) {
    try {
        return FindAudioRange(file);
    } catch (const platform::FileError&) {
        return std::nullopt;
    }
}

}  // namespace

size_t CharacterCount(const std::string& utf8) {
    size_t count = 0;
    platform::ForEachCodePoint(utf8, [&count](std::optional<char32_t>) { ++count; });
    return count;
}

TrackInfo ExamineTrack(TagObject& tags, TrackSource& source, bool readStream) {
    TrackInfo info;
    info.sourcePath = source.path;
    if (source.file && readStream) {
        const TagObject::ReadResult read = tags.Read(*source.file);
        // Only an Unreadable failure is recorded. After any other failed read the track goes on to
        // the tests with whatever the tag object can tell.
        if (!read && read.error().kind == TagObject::ReadFailure::Kind::Unreadable) {
            const platform::FileError& failure = *read.error().read;
            info.readFailure = failure.Reason().empty() ? std::string(failure.what()) : failure.Reason();
        }
        source.audio = FindAudio(*source.file);
        // The end lies one past the last audio byte, so equal ends give 0, which CheckTrack
        // refuses. An unknown range stays nullopt and passes that test.
        if (source.audio) info.audioBytes = source.audio->end - source.audio->begin;
    } else {
        // Otherwise tags left from an earlier track could be taken for this one's by the header
        // query below.
        tags.Clear();
    }
    if (std::optional<Mp3HeaderInfo> header = tags.GetMp3HeaderInfo()) {
        info.headerFound = true;
        info.length = header->time;
        info.vbrBitrate = header->vbrBitrate;
    }
    platform::PathParts parts = platform::SplitPath(source.path);
    info.baseName = parts.baseName;
    info.extension = parts.extension;
    // A source that would not open may still be examined, and its copy then
    // fails with the reason.
    info.size = source.file ? std::optional(source.file->Size()) : platform::FileSize(source.path);
    // A missing size alone makes CheckTrack refuse the track, with this text as the reason.
    if (!info.size) {
        // Only a path that is truly gone is reported as gone; a folder that
        // may not be searched hides a file that still exists.
        info.sizeError = platform::IsGone(source.path) ? "the file no longer exists" : "the file cannot be read";
    }
    return info;
}

void LogExamination(const TrackInfo& info, StatusLog& log) {
    if (info.headerFound) {
        log.LogLine("# MP3 header found", true);
        log.LogLine("# MP3 length: " + std::to_string(info.length), true);
        log.LogLine("# MP3 VBR bitrate: " + std::to_string(info.vbrBitrate), true);
    } else {
        log.LogLine("# No MP3 header found", true);
    }
}

TrackVerdict CheckTrack(TagObject& tags, const TrackInfo& info, int32_t maxSizeMb, int32_t allowVbr, StatusLog& log) {
    // Past this test the size is known, and the later steps dereference it without asking again.
    if (!info.size || info.readFailure) {
        const std::string why = info.size ? *info.readFailure : info.sizeError;
        log.LogLine("File: " + info.baseName + info.extension + " cannot be read (" + why + "), ignoring.", false);
        tags.Clear();
        return TrackVerdict::Unreadable;
    }
    // A negative limit (left by a failed validation) rejects every file.
    bool tooLarge = maxSizeMb < 0 || *info.size > static_cast<uint64_t>(maxSizeMb) * kBytesPerMb;
    // With a limit of 10 the largest accepted file has 10 * 1048576 = 10485760 bytes; one byte
    // more is too large. The product is formed in 64 bits, so no int32_t limit can overflow it.
    if (tooLarge) {
        LogTooLarge(info, log);
        tags.Clear();
        return TrackVerdict::TooLarge;
    }
    if (info.audioBytes && *info.audioBytes == 0) {
        log.LogLine("File: " + info.baseName + info.extension + " holds no audio, ignoring.", false);
        tags.Clear();
        return TrackVerdict::NoAudio;
    }
    if (FailsVbrTest(info, allowVbr)) {
        log.LogLine("File: " + info.baseName + info.extension, false);
        log.LogLine("is VBR encoded, ignoring.", false);
        tags.Clear();
        return TrackVerdict::VbrEncoded;
    }
    return TrackVerdict::Accepted;
}

// Gives the yes or no of CheckTrack without logging and without touching a tag object. Both must
// apply the same tests, so a change to one belongs in the other.
bool LeftOutWhenCopied(const TrackInfo& info, int32_t maxSizeMb, int32_t allowVbr) {
    // A negative limit has to be caught before the cast below, which would turn it into a huge
    // one.
    if (!info.size || info.readFailure || maxSizeMb < 0) return true;
    return *info.size > static_cast<uint64_t>(maxSizeMb) * kBytesPerMb || (info.audioBytes && *info.audioBytes == 0) ||
           FailsVbrTest(info, allowVbr);
}

bool FailsVbrTest(const TrackInfo& info, int32_t allowVbr) {
    // A rate of 0 passes, a positive rate passes only when VBR is allowed, and a negative rate
    // fails under either setting.
    return info.vbrBitrate != 0 && !(info.vbrBitrate > 0 && allowVbr != 0);
}

void LogTooLarge(const TrackInfo& info, StatusLog& log) {
    if (info.size) log.LogLine("# File size: " + std::to_string(*info.size), true);
    log.LogLine("File: " + info.baseName + info.extension, false);
    log.LogLine("is too large, ignoring.", false);
}

void ReadTagFields(TagObject& tags, TrackInfo& info, StatusLog& log) {
    // The texts are copied out before Clear, which would otherwise leave nothing to read.
    info.texts = tags.GetTexts();
    tags.Clear();
    LogTagFields(info, log);
}

void TakeTagFields(TagObject& tags, TrackInfo& info, const TrackTexts* texts, StatusLog& log) {
    if (!texts) {
        ReadTagFields(tags, info, log);
        return;
    }
    info.texts = *texts;
    tags.Clear();
    LogTagFields(info, log);
}

void LogTagFields(const TrackInfo& info, StatusLog& log) {
    const TrackTexts& texts = info.texts;
    log.LogLine("# MP3 Song Title: " + texts.title, true);
    log.LogLine("# MP3 Song Subtitle: " + texts.subtitle, true);
    log.LogLine("# MP3 Lead Artist: " + texts.artist, true);
    log.LogLine("# MP3 Album: " + texts.album, true);
}

std::string FormatExtinf(const TrackInfo& info, int32_t useFileNames) {
    const std::string start = "#EXTINF:" + std::to_string(info.length) + ",";
    const std::string fileNameForm = start + WithoutControlCharacters(info.baseName);
    if (useFileNames != 0) return fileNameForm;
    const TrackTexts& texts = info.texts;
    std::string line = start;
    if (!texts.artist.empty()) line += texts.artist + " - ";
    if (!texts.album.empty()) line += texts.album + " - ";
    if (!texts.title.empty()) line += texts.title;
    if (!texts.subtitle.empty()) line += " (" + texts.subtitle + ")";
    line = WithoutControlCharacters(line);
    // The count includes the "#EXTINF:" prefix. With a length of 215 the prefix "#EXTINF:215,"
    // takes 12 characters, so tag text of 6 characters or fewer gives way to the file name, while
    // "Ann - Sun" makes 21 and stays.
    return CharacterCount(line) < 19 ? fileNameForm : line;
}

}  // namespace harvola
