/*
 * Answers small reads from three windows in memory: the head, the tail and the stretch last read
 * elsewhere. ReadUpTo picks a window by the requested range, has Load fill it when needed, and
 * lets Serve copy from it; other reads go straight to the file. The windows are placed by the size
 * given at construction, not by the current one.
 */
#include "media/WindowedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace harvola {

WindowedFile::WindowedFile(platform::File file, uint64_t size, Windows windows)
    : file_(std::move(file)), size_(size), windows_(windows) {}

platform::Result<WindowedFile> WindowedFile::Open(const std::string& path, Windows windows) {
    platform::Result<platform::File> file =
        platform::File::Open(path, platform::File::Mode::Read, platform::File::Buffering::Direct);
    if (!file) return platform::Fail(std::move(file.error()));
    const platform::File::Status status = file->GetStatus();
    // Read mode opens folders too, so the status has to be checked before anything is read.
    if (status.folder) return platform::Fail(platform::ErrorFromErrno(EISDIR));
    return WindowedFile(std::move(*file), status.size, windows);
}

void WindowedFile::Load(Window& window, uint64_t start, size_t wanted) {
    // The buffer only grows, so a reload of the nearby window normally reuses it.
    if (wanted > window.capacity) {
        // Left uninitialised: clearing a window per file would cost more than reading it.
        window.bytes = std::make_unique_for_overwrite<char[]>(wanted);
        window.capacity = wanted;
    }
    window.loaded = false;  // stays so when the read throws
    window.start = start;
    window.length = file_.ReadUpTo(start, window.bytes.get(), wanted);
    window.loaded = true;
}

size_t WindowedFile::Serve(const Window& window, uint64_t offset, void* buffer, size_t count) const {
    const size_t skip = static_cast<size_t>(offset - window.start);
    if (skip >= window.length) return 0;  // the file shrank below offset since it was opened
    const size_t served = std::min(count, window.length - skip);
    std::memcpy(buffer, window.bytes.get() + skip, served);
    return served;
}

size_t WindowedFile::ReadUpTo(uint64_t offset, void* buffer, size_t count) {
    if (count == 0) return 0;
    const uint64_t headEnd = std::min<uint64_t>(size_, windows_.head);
    // Subtracting instead of adding offset and count cannot overflow. A range that straddles the
    // head's end is not split but falls through whole to the cases below.
    if (offset < headEnd && count <= headEnd - offset) {
        if (!head_.loaded) Load(head_, 0, static_cast<size_t>(headEnd));
        return Serve(head_, offset, buffer, count);
    }
    // A size of 100000 with a 4096-byte tail gives 95904; the inner min keeps a file shorter than
    // the tail at 0 instead of wrapping around.
    const uint64_t tailStart = size_ - std::min<uint64_t>(size_, windows_.tail);
    if (offset >= tailStart && offset < size_ && count <= size_ - offset) {
        if (!tail_.loaded) Load(tail_, tailStart, static_cast<size_t>(size_ - tailStart));
        return Serve(tail_, offset, buffer, count);
    }
    // The window starts at the requested offset, so reads moving forward hit it: 10 bytes at 50000
    // load up to 16384, and 10 more at 50010 need no file access.
    if (offset < size_ && count < windows_.nearby) {
        if (!nearby_.Holds(offset, count)) {
            Load(nearby_, offset, static_cast<size_t>(std::min<uint64_t>(windows_.nearby, size_ - offset)));
        }
        return Serve(nearby_, offset, buffer, count);
    }
    return file_.ReadUpTo(offset, buffer, count);
}

}  // namespace harvola
