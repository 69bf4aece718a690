#pragma once
// Per-track findings and the verdict on whether a track goes into the playlist.
#include <cstdint>
#include <string>

#include "convert/SourceTexts.h"
#include "media/TagObject.h"
#include "playlist/TrackInfo.h"

namespace harvola {

class StatusLog;
struct TrackSource;

inline constexpr uint64_t kBytesPerMb = 1048576;

// Reads the source into the tag object (which keeps its tags) and fills
// everything but the tag texts. Reads the source and nothing else, so it may
// run ahead of the build on another thread. Without readStream only the
// name parts and the size are filled and the tag object is emptied: a
// source that is converted whatever it holds needs no more.
[[nodiscard]] TrackInfo ExamineTrack(TagObject& tags, TrackSource& source, bool readStream = true);
// The header lines of an examination.
void LogExamination(const TrackInfo& info, StatusLog& log);

// Size test, then a test for audio (a file of nothing but tags, or of no
// bytes at all, is no track), then VBR test. A rejection is logged and
// empties the tag object.
[[nodiscard]] TrackVerdict CheckTrack(TagObject& tags, const TrackInfo& info, int32_t maxSizeMb, int32_t allowVbr, StatusLog& log);

// Whether the VBR test leaves the track out.
[[nodiscard]] bool FailsVbrTest(const TrackInfo& info, int32_t allowVbr);
// Whether CheckTrack leaves the track out, known from its examination alone.
[[nodiscard]] bool LeftOutWhenCopied(const TrackInfo& info, int32_t maxSizeMb, int32_t allowVbr);
// The lines of a track over the size limit.
void LogTooLarge(const TrackInfo& info, StatusLog& log);

// Fills the four tag texts, empties the tag object and logs the texts.
void ReadTagFields(TagObject& tags, TrackInfo& info, StatusLog& log);
// The four texts from texts when given (a source's own, which its
// conversion read), else as ReadTagFields; empties the tag object and logs.
void TakeTagFields(TagObject& tags, TrackInfo& info, const TrackTexts* texts, StatusLog& log);
// Logs the four tag texts info holds, as ReadTagFields does.
void LogTagFields(const TrackInfo& info, StatusLog& log);

// The playlist entry's "#EXTINF:" line, without line end. Control characters
// in the title become spaces so no tag or file name can add playlist lines.
[[nodiscard]] std::string FormatExtinf(const TrackInfo& info, int32_t useFileNames);

// Length in characters of UTF-8 text as the playlist's single-byte code page
// stores it: one per character, one per byte that is not valid UTF-8.
[[nodiscard]] size_t CharacterCount(const std::string& utf8);

}  // namespace harvola
