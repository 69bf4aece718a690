#pragma once
// The build's tag object: the tags and MPEG stream facts of one file at a
// time, read with TagLib (ID3v2.2-2.4, ID3v1) and libmpg123 (frame walk).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class WindowedFile;

struct Mp3HeaderInfo {
    int32_t time = 0;        // length in whole seconds, rounded to nearest
    int32_t vbrBitrate = 0;  // average bits per second when frames use more than one bit rate, else 0
};

// Texts of TIT2, TIT3, TPE1, TALB in UTF-8; the last frame of a kind wins and
// a field the ID3v2 tag lacks comes from ID3v1.
struct TagTexts {
    std::string title;
    std::string subtitle;
    std::string artist;
    std::string album;
};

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
