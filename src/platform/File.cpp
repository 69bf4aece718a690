// What a File does the same on every system: the C library's FILE carries
// the buffering, the reads and writes, and the close; FilePosix.cpp and
// win/FileWin.cpp open it and do what differs.
#include "platform/File.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/FileError.h"

namespace harvola::platform {

// Never returns. An errorNumber of 0 means the C library gave no cause, and is reported as EIO.
void File::Fail(int errorNumber, const char* action) {
    const std::string reason = ErrorText(errorNumber != 0 ? errorNumber : EIO);
    if (errorNumber == ENOSPC
#ifdef EDQUOT
        || errorNumber == EDQUOT
#endif
    ) {
        throw FileError("Disk full while accessing " + path_ + ".", path_, reason);
    }
    throw FileError(std::string("An error occurred while ") + action + " " + path_ + ": " + reason + ".", path_,
                    reason);
}

size_t File::Read(void* buffer, size_t count) {
    // Cleared so that a value left by an earlier call is not reported as the cause.
    errno = 0;
    size_t got = std::fread(buffer, 1, count, handle_.get());
    // A short count alone may just be the end of the file; ferror tells the two apart.
    if (got < count && std::ferror(handle_.get())) Fail(errno, "reading");
    return got;
}

void File::Write(const void* data, size_t count) {
    if (count == 0) return;
    errno = 0;
    if (std::fwrite(data, 1, count, handle_.get()) != count) Fail(errno, "writing");
}

uint64_t File::CopyThroughBuffer(File& destination, uint64_t offset, uint64_t done, uint64_t length, char* buffer,
                                 size_t bufferSize) {
    // Only the source is positioned; destination must already stand behind its first done bytes.
    Seek(offset + done);
    while (done < length) {
        // With length 100, done 90 and a 64-byte buffer this asks for 10, so nothing past the
        // range is copied.
        size_t got = Read(buffer, static_cast<size_t>(std::min<uint64_t>(length - done, bufferSize)));
        if (got == 0) break;
        destination.Write(buffer, got);
        done += got;
    }
    return done;
}

void File::Seek(uint64_t offset) {
    errno = 0;
#ifdef _WIN32
    int result = _fseeki64(handle_.get(), static_cast<__int64>(offset), SEEK_SET);
#else
    int result = fseeko(handle_.get(), static_cast<off_t>(offset), SEEK_SET);
#endif
    if (result != 0) Fail(errno, "seeking in");
}

void File::Close() {
    if (!handle_) return;
    // Released first, so that the destructor does not close the stream again when Fail throws.
    std::FILE* handle = handle_.Release();
    errno = 0;
    // Asked before fclose, after which the stream may not be touched. An earlier failure followed
    // by a clean close leaves closeError at 0, which Fail turns into EIO.
    bool failed = std::ferror(handle) != 0;
    int closeError = std::fclose(handle) != 0 ? errno : 0;
    if (closeError != 0 || failed) Fail(closeError, "writing");
}

}  // namespace harvola::platform
