#pragma once
// An open file read through a few windows kept in memory. Finding a track's
// tags and first frames takes a dozen small reads near its start and end;
// with the windows they cost two or three reads of the file.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/File.h"

namespace harvola {

class WindowedFile {
public:
    struct Windows {
        size_t head = 0;  // the file's first bytes
        size_t tail = 0;  // its last bytes
        size_t nearby = 0;  // bytes from where a small read elsewhere asked, the last one kept
    };
    // The first frames behind a tag of a few kilobytes fit in the head; the
    // ID3v1 tag and APE or Lyrics3 footers fit in the tail. Longer tags at
    // the end are read through the nearby window.
    static constexpr Windows kTrackWindows{16 * 1024, 4 * 1024, 16 * 1024};

    // size is the file's size when it was opened; windows shorter than that
    // say the file has since shrunk.
    WindowedFile(platform::File file, uint64_t size, Windows windows = kTrackWindows);

    // The file at path opened for reading; an error for a folder or a file
    // that does not open.
    [[nodiscard]] static platform::Result<WindowedFile> Open(const std::string& path, Windows windows = kTrackWindows);

    // Reads exactly count bytes at offset; false when the file is shorter.
    [[nodiscard]] bool ReadAt(uint64_t offset, void* buffer, size_t count) { return ReadUpTo(offset, buffer, count) == count; }
    // Reads up to count bytes at offset, fewer only at the end of the file.
    // Read errors throw platform::FileError.
    [[nodiscard]] size_t ReadUpTo(uint64_t offset, void* buffer, size_t count);

    [[nodiscard]] uint64_t Size() const { return size_; }
    [[nodiscard]] const std::string& Path() const { return file_.Path(); }
    [[nodiscard]] platform::File& File() { return file_; }

private:
    struct Window {
        uint64_t start = 0;
        size_t length = 0;  // bytes held, fewer than asked for at the end of the file
        size_t capacity = 0;
        bool loaded = false;
        std::unique_ptr<char[]> bytes;

        [[nodiscard]] bool Holds(uint64_t offset, size_t count) const {
            return loaded && offset >= start && offset - start <= length && count <= length - (offset - start);
        }
    };

    void Load(Window& window, uint64_t start, size_t wanted);
    [[nodiscard]] size_t Serve(const Window& window, uint64_t offset, void* buffer, size_t count) const;

    platform::File file_;
    uint64_t size_;
    Windows windows_;
    Window head_, tail_, nearby_;
};

}  // namespace harvola
