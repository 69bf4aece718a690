#pragma once
// The build's tag object: the tags and MPEG stream facts of one file at a
// time, read with TagLib (ID3v2.2-2.4, ID3v1) and libmpg123 (frame walk).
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

    // How a read went. A broken tag or stream is no failure: the file is
    // read, with what could be made of it.
    struct LinkResult {
        bool linked = false;
        // When a read of the file failed: what failed, on which file and
        // why. Other failures (no memory, no text converter) leave it empty.
        std::optional<platform::FileError> readFailure;
        explicit operator bool() const { return linked; }
    };

    // Reads the tags and stream facts of path, replacing what was held; not
    // read when the file cannot be opened or read (the object is then
    // empty).
    LinkResult Read(const std::string& path);
    // The same for a file already open.
    LinkResult Read(WindowedFile& file);

    // nullopt when no MPEG audio frame was found (Ogg and other files).
    std::optional<Mp3HeaderInfo> GetMp3HeaderInfo() const;
    TrackTexts GetTexts() const;

    void Clear();
    bool IsEmpty() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace harvola
