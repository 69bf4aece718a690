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
    TagObject(const TagObject&) = delete;
    TagObject& operator=(const TagObject&) = delete;

    // Why a link failed. A broken tag or stream is no failure: the file is
    // linked, with what could be made of it.
    struct LinkFailure {
        enum class Kind {
            Unreadable,  // a read of the file failed
            Other,       // no memory, no text converter
        };
        Kind kind = Kind::Other;
        // For Unreadable: what failed, on which file and why.
        std::optional<platform::FileError> read;
    };
    using LinkResult = std::expected<void, LinkFailure>;

    // Reads the tags and stream facts of path, replacing what was held; a
    // failure when the file cannot be opened or read (the object is then
    // empty).
    [[nodiscard]] LinkResult Link(const std::string& path);
    // The same for a file already open.
    [[nodiscard]] LinkResult Link(WindowedFile& file);

    // nullopt when no MPEG audio frame was found (Ogg and other files).
    [[nodiscard]] std::optional<Mp3HeaderInfo> GetMp3HeaderInfo() const;
    [[nodiscard]] TagTexts GetTexts() const;

    void Clear();
    [[nodiscard]] bool IsEmpty() const;

    // Removes every tag (all ID3v2 tags in front, ID3v1, APE, Lyrics3 v1/v2)
    // from the file in place, leaving exactly its audio bytes. False when the
    // file could not be read or rewritten; a file without tags is not written.
    [[nodiscard]] static bool Strip(const std::string& path);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace harvola
