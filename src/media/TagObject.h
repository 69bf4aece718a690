#pragma once
// The build's tag object: the tags and MPEG stream facts of one file at a
// time, read with TagLib (ID3v2.2-2.4, ID3v1) and libmpg123 (frame walk).
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "media/StreamProbe.h"
#include "media/TagTexts.h"
#include "media/WindowedFile.h"
#include "platform/FileError.h"

namespace harvola {

class TagObject {
public:
    TagObject();
    ~TagObject();

    // Why a read failed. A broken tag or stream is no failure: the file is
    // read, with what could be made of it.
    struct ReadFailure {
        enum class Kind {
            Unreadable,  // a read of the file failed
            Other,       // no memory, no text converter
        };
        Kind kind = Kind::Other;
        // For Unreadable: what failed, on which file and why.
        std::optional<platform::FileError> read;
    };
    using ReadResult = std::expected<void, ReadFailure>;

    // Reads the tags and stream facts of path, replacing what was held; a
    // failure when the file cannot be opened or read (the object is then
    // empty).
    [[nodiscard]] ReadResult Read(const std::string& path);
    // The same for a file already open.
    [[nodiscard]] ReadResult Read(WindowedFile& file);

    // nullopt when no MPEG audio frame was found (Ogg and other files).
    [[nodiscard]] std::optional<Mp3HeaderInfo> GetMp3HeaderInfo() const;
    [[nodiscard]] TrackTexts GetTexts() const;

    void Clear();
    [[nodiscard]] bool IsEmpty() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace harvola
