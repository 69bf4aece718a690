#pragma once
// One open file. Opening reports failure as an Error result; a read,
// write or close that fails throws FileError, which ends the running handler.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/Error.h"
#include "platform/UniqueHandle.h"

namespace harvola::platform {

class File {
public:
    enum class Mode {
        Read,          // existing file, read only
        CreateWrite,   // created or truncated, write only
        CreateReadWrite,  // created or truncated, and read back while open
        AppendCreate,  // created when missing, every write goes to its end
        NewWrite,      // a new file only: fails when anything, a link included, has the name
        NewReadWrite,  // the same, and read back while open
    };
    enum class Buffering { Buffered, Direct };

    struct Status {
        uint64_t size = 0;
        bool folder = false;  // some systems open folders for reading as if they were files
    };

    // The opened file, or the system's error. Read opens regular files and
    // folders only, and never waits: a FIFO or a device is refused at once.
    [[nodiscard]] static Result<File> Open(const std::string& path, Mode mode,
                                           Buffering buffering = Buffering::Buffered);

    // Moves with its stream; closes quietly when it goes: call Close() to
    // learn of a failed close.

    // Bytes read, 0 at the end of the file.
    [[nodiscard]] size_t Read(void* buffer, size_t count);
    // Reads exactly count bytes at offset; false when the file is shorter.
    [[nodiscard]] bool ReadAt(uint64_t offset, void* buffer, size_t count) { return ReadUpTo(offset, buffer, count) == count; }
    // Reads up to count bytes at offset, fewer only at the end of the file.
    // Leaves the position of Read and Write where it was.
    [[nodiscard]] size_t ReadUpTo(uint64_t offset, void* buffer, size_t count);
    void Write(const void* data, size_t count);
    // Writes count bytes at offset, over what the file holds there, and
    // leaves the position of Read and Write where it was. Not for a file
    // opened to append, whose every write goes to its end.
    void WriteAt(uint64_t offset, const void* data, size_t count);
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    void Seek(uint64_t offset);
    // Copies length bytes from offset of this file to the start of an empty
    // destination, inside the kernel where that is faster (on Linux, from a
    // page-aligned offset), else through buffer.
    // Returns the bytes copied, fewer only when this file ends early. The
    // positions of both files are unspecified afterwards.
    [[nodiscard]] uint64_t CopyRangeTo(File& destination, uint64_t offset, uint64_t length, char* buffer, size_t bufferSize);
    [[nodiscard]] uint64_t Size() { return GetStatus().size; }
    [[nodiscard]] Status GetStatus();
    // Writes what is buffered and waits until the system has it on disk.
    void Sync();
    // Writes what is buffered and starts putting the file's size bytes on
    // disk without waiting; Folder::SyncFileSystem waits for it. A small
    // file is left to that wait alone, where the system has one. Where the
    // system cannot split the two (Windows), this waits like Sync.
    void StartSync(uint64_t size);
    void Close();

    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    friend class Folder;  // opens files by name inside an open folder
    File(std::FILE* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    [[noreturn]] void Fail(int errorNumber, const char* action);
    // The rest of a copy, from done bytes on, read into buffer and written
    // behind what destination holds.
    [[nodiscard]] uint64_t CopyThroughBuffer(File& destination, uint64_t offset, uint64_t done, uint64_t length, char* buffer,
                               size_t bufferSize);

    struct StreamTraits {
        using Handle = std::FILE*;
        static constexpr Handle None() { return nullptr; }
        static bool IsValid(Handle stream) { return stream != nullptr; }
        static void Close(Handle stream) { std::fclose(stream); }
    };

    UniqueHandle<StreamTraits> handle_;
    std::string path_;
};

}  // namespace harvola::platform
