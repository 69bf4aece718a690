/*
 * Gathers the stream facts and tag texts of one file at a time. The audio range is found first,
 * because both the stream probe and the tag reader work from its bounds. Reading by path opens the
 * file and hands it to the other overload. The getters return copies of what the last successful
 * read found, or empty values after a failure.
 */
#include "media/TagObject.h"

#include <exception>

#include "media/AudioRange.h"
#include "media/TextDecoding.h"
#include "media/WindowedFile.h"

namespace harvola {

struct TagObject::State {
    // Kept apart from the probe so that clearing replaces the results without discarding the
    // decoder.
    struct Findings {
        bool linked = false;
        std::optional<Mp3HeaderInfo> mp3;
        TrackTexts texts;
    };
    Findings found;
    StreamProbe probe;  // keeps its decoder from file to file
};

TagObject::TagObject() : state_(std::make_unique<State>()) { InstallTagTextDecoders(); }

// Defined here, where State is complete, as unique_ptr needs to delete it.
TagObject::~TagObject() = default;

TagObject::ReadResult TagObject::Read(const std::string& path) {
    Clear();
    // Opening can fail by exception or by error result; both end as Unreadable.
    std::optional<platform::Result<WindowedFile>> opened;
    try {
        opened.emplace(WindowedFile::Open(path));
    } catch (const platform::FileError& error) {
        return std::unexpected(ReadFailure{ReadFailure::Kind::Unreadable, error});
    }
    platform::Result<WindowedFile>& file = *opened;
    if (!file) {
        const std::string& reason = file.error().text;
        return std::unexpected(ReadFailure{
            ReadFailure::Kind::Unreadable,
            platform::FileError("The file " + path + " cannot be opened: " + reason + ".", path, reason)});
    }
    return Read(*file);
}

TagObject::ReadResult TagObject::Read(WindowedFile& file) {
    Clear();
    try {
        const AudioRange range = FindAudioRange(file);
        // Filled locally and moved in last, so a throw between the steps leaves no half-read file
        // behind.
        State::Findings found;
        found.mp3 = state_->probe.Inspect(file, range);
        found.texts = ReadTagTexts(file, range);
        found.linked = true;
        state_->found = std::move(found);
        return {};
    } catch (const platform::FileError& error) {
        Clear();
        return std::unexpected(ReadFailure{ReadFailure::Kind::Unreadable, error});
    } catch (const std::exception&) {
        // Out of memory, or no converter for tag text on this system: the
        // track goes on with its tags unknown, as it always has.
        Clear();
        return std::unexpected(ReadFailure{ReadFailure::Kind::Other, std::nullopt});
    }
}

std::optional<Mp3HeaderInfo> TagObject::GetMp3HeaderInfo() const { return state_->found.mp3; }

TrackTexts TagObject::GetTexts() const { return state_->found.texts; }

void TagObject::Clear() { state_->found = {}; }

// A file with neither tags nor MPEG audio still counts as read, so it is not empty.
bool TagObject::IsEmpty() const { return !state_->found.linked; }

}  // namespace harvola
