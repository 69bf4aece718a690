/*
 * Builds ext4 images, copies them and repairs them, using file calls for the copying and system
 * tools for the rest. MakeExt4Image and RecoverImage both go through RunTool, which looks the tool
 * up with FindTool, starts it and gathers its output and exit status. CopyImage needs no tool: it
 * opens both files and leaves the data to CopyBlocks, then sets the length itself. Failures come
 * back as assertion results or outcomes with a text, not as exceptions thrown here.
 */
#include "support/DiskImage.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "support/ChildProcessPosix.h"

extern char** environ;

namespace fixtures {

namespace {

// The unit in which zeros are looked for: one byte other than zero makes the whole block be
// written.
constexpr size_t kBlock = 4096;

std::string SystemError() { return std::strerror(errno); }

// Reads the rest of fd into a string.
std::string ReadAll(int fd) {
    std::string text;
    char chunk[4096];
    // A read cut short by a signal is tried again. End of file and any other error both end the
    // loop with what has arrived so far.
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            text.append(chunk, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return text;
        }
    }
}

bool AllZero(const char* bytes, size_t count) {
    return std::all_of(bytes, bytes + count, [](char c) { return c == 0; });
}

// Copies the open file from into the open file to, block by block, leaving
// blocks of zeros as holes.
::testing::AssertionResult CopyBlocks(int from, int to, const std::string& what) {
    std::vector<char> buffer(256 * kBlock);
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ::testing::AssertionFailure() << "cannot read " << what << ": " << SystemError();
        if (got == 0) return ::testing::AssertionSuccess();
        // The last block may be partial: 10000 bytes read are handled as 4096, 4096 and 1808.
        for (size_t block = 0; block < static_cast<size_t>(got); block += kBlock) {
            const size_t count = std::min(kBlock, static_cast<size_t>(got) - block);
            if (AllZero(buffer.data() + block, count)) continue;
            if (::pwrite(to, buffer.data() + block, count, offset + static_cast<off_t>(block)) !=
                static_cast<ssize_t>(count)) {
                return ::testing::AssertionFailure() << "cannot write the copy of " << what << ": " << SystemError();
            }
        }
        offset += got;
    }
}

}  // namespace

std::string FindTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(std::string(path ? path : "") + ":/usr/sbin:/sbin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry, as an unset PATH gives at the front, is passed over instead of being
        // joined into "/name".
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// args must hold at least the tool's name. On each early return the status keeps its initial -1
// and output says why.
ToolOutcome RunTool(const std::vector<std::string>& args) {
    ToolOutcome outcome;
    std::vector<std::string> argvText = args;
    argvText[0] = FindTool(args[0]);
    if (argvText[0].empty()) {
        outcome.output = args[0] + " not found";
        return outcome;
    }
    int pipeEnds[2];
    // Close-on-exec keeps the child from inheriting the pipe's own descriptors; the duplicates
    // made on 1 and 2 below stay open in it.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        outcome.output = "cannot make a pipe: " + SystemError();
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    std::vector<char*> argv = PointerList(argvText);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // Reading comes before waiting, since a child with much to say would block on a full pipe and
    // never end. The parent's write end has to be closed by now, or the end of file would not
    // come.
    outcome.output = ReadAll(pipeEnds[0]);
    ::close(pipeEnds[0]);
    // posix_spawn returns its error number, so the text is made from that and not from errno.
    // There is no child to wait for in this case.
    if (spawned != 0) {
        outcome.output = "cannot start " + argvText[0] + ": " + std::strerror(spawned);
        return outcome;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.status = OutcomeStatus(status);
    return outcome;
}

::testing::AssertionResult MakeExt4Image(const std::string& path, uint64_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return ::testing::AssertionFailure() << "cannot create " << path << ": " << SystemError();
    // mkfs.ext4 gets no size argument and takes it from the file, so the length is set first.
    // Growing an empty file this way allocates no data blocks.
    const bool sized = ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
    ::close(fd);
    if (!sized) return ::testing::AssertionFailure() << "cannot size " << path << ": " << SystemError();
    // -F is needed because the target is a regular file and not a block device.
    const ToolOutcome made =
        RunTool({"mkfs.ext4", "-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0", path});
    if (made.status != 0) return ::testing::AssertionFailure() << "mkfs.ext4 " << path << " failed: " << made.output;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CopyImage(const std::string& from, const std::string& to) {
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return ::testing::AssertionFailure() << "cannot open " << from << ": " << SystemError();
    const int copy = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (copy < 0) {
        ::close(source);
        return ::testing::AssertionFailure() << "cannot create " << to << ": " << SystemError();
    }
    ::testing::AssertionResult copied = CopyBlocks(source, copy, from);
    // Growing the copy to the source's length restores a hole at the end. CopyBlocks reads by
    // offset, so moving the file position here disturbs nothing.
    const off_t size = ::lseek(source, 0, SEEK_END);
    if (copied && (size < 0 || ::ftruncate(copy, size) != 0)) {
        copied = ::testing::AssertionFailure() << "cannot size " << to << ": " << SystemError();
    }
    ::close(copy);
    ::close(source);
    return copied;
}

::testing::AssertionResult RecoverImage(const std::string& image) {
    // -f checks even a file system marked clean, and -y answers the questions nobody is there to
    // answer.
    const ToolOutcome checked = RunTool({"e2fsck", "-fy", image});
    // 1: errors corrected, 2: corrected, the system should reboot.
    if (checked.status >= 0 && checked.status <= 2) return ::testing::AssertionSuccess();
    // A tool that was not found or did not start lands here too, with status -1 and the reason in
    // the output.
    return ::testing::AssertionFailure() << "e2fsck -fy " << image << " ended with " << checked.status
                                         << ", errors remain:\n" << checked.output;
}

}  // namespace fixtures
