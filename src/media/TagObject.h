#pragma once
// The build's tag object: the tags and MPEG stream facts of one file at a
// time, read with TagLib (ID3v2.2-2.4, ID3v1) and libmpg123 (frame walk).
#include <memory>
#include <optional>
#include <string>

#include "media/StreamProbe.h"
#include "media/TagTexts.h"
#include "media/WindowedFile.h"

class TagObject {
public:
    TagObject();
    ~TagObject();
    TagObject(const TagObject&) = delete;
    TagObject& operator=(const TagObject&) = delete;

    // Reads the tags and stream facts of path, replacing what was held;
    // false when the file cannot be read (the object is then empty).
    bool Link(const std::string& path);
    // The same for a file already open.
    bool Link(WindowedFile& file);

    // nullopt when no MPEG audio frame was found (Ogg and other files).
    std::optional<Mp3HeaderInfo> GetMp3HeaderInfo() const;
    TagTexts GetTexts() const;

    void Clear();
    bool IsEmpty() const;

    // Removes every tag (all ID3v2 tags in front, ID3v1, APE, Lyrics3 v1/v2)
    // from the file in place, leaving exactly its audio bytes. False when the
    // file could not be read or rewritten; a file without tags is not written.
    static bool Strip(const std::string& path);

private:
    struct State;
    std::unique_ptr<State> state_;
};
