// harvola-build --save-log where hvq.log is no plain file it may append to:
// a link (to a file, or to nothing), a folder, a file that may not be
// written, a FIFO. The log is never written through a link nor waited on;
// the run says once, on standard output and standard error, that the lines
// are only shown, and builds the same playlist as a run without the log.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CliHarness.h"
#include "RunningCli.h"
#include "support/Fixtures.h"

namespace fs = std::filesystem;
using fixtures::Cli;
using Outcome = fixtures::ProcessOutcome;

namespace {

// Long enough for any machine to finish a two-track build; a run still
// going then waits on hvq.log and is killed.
constexpr double kGenerousSeconds = 120;

// Sets or clears the immutable flag (chattr +i), which stops even root
// from writing a file; false where the file system or our rights refuse.
bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// What stands at hvq.log, the reason the run must give for it, and what
// must still hold of it (and of what it leads to) after the run.
struct LogAtHand {
    std::string reason;
    std::function<void()> check;
    std::function<void()> undo = [] {};
};

struct LogCase {
    const char* what;
    std::function<std::optional<LogAtHand>(const Cli& cli, const std::string& log)> make;  // nullopt: cannot here
};

const std::vector<LogCase> kCases = {
    {"a link to the user's file",
     [](const Cli& cli, const std::string& log) -> std::optional<LogAtHand> {
         const std::string target = cli.dir.Join("notes.txt");
         fixtures::WriteBytes(target, "the user's notes\n");
         fs::create_symlink(target, log);
         return LogAtHand{"it is a link", [=] {
                          EXPECT_EQ(fixtures::ReadBytes(target), "the user's notes\n");
                          EXPECT_TRUE(fs::is_symlink(log));
                      }};
     }},
    {"a link that leads nowhere",
     [](const Cli& cli, const std::string& log) -> std::optional<LogAtHand> {
         const std::string target = cli.dir.Join("made-by-no-one.txt");
         fs::create_symlink(target, log);
         return LogAtHand{"it is a link", [=] {
                          EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "the link's target was made";
                          EXPECT_TRUE(fs::is_symlink(log));
                      }};
     }},
    {"a folder",
     [](const Cli&, const std::string& log) -> std::optional<LogAtHand> {
         fs::create_directory(log);
         return LogAtHand{std::strerror(EISDIR), [=] { EXPECT_TRUE(fs::is_directory(log) && fs::is_empty(log)); }};
     }},
    {"a file that may not be written",
     [](const Cli&, const std::string& log) -> std::optional<LogAtHand> {
         fixtures::WriteBytes(log, "an earlier run\n");
         auto check = [=] { EXPECT_EQ(fixtures::ReadBytes(log), "an earlier run\n"); };
         if (::geteuid() != 0) {
             fs::permissions(log, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return LogAtHand{std::strerror(EACCES), check};
         }
         // Root writes whatever the permission bits say; not an immutable file.
         if (!SetImmutable(log, true)) return std::nullopt;
         return LogAtHand{std::strerror(EPERM), check, [=] { SetImmutable(log, false); }};
     }},
    {"a FIFO",
     [](const Cli&, const std::string& log) -> std::optional<LogAtHand> {
         if (::mkfifo(log.c_str(), 0644) != 0) return std::nullopt;
         return LogAtHand{"it is not a regular file", [=] { EXPECT_TRUE(fs::is_fifo(log)); }};
     }},
};

}  // namespace

TEST(LogFileCli, AnHvqLogThatIsNoPlainFileIsSaidOnceAndTheBuildIsTheSame) {
    for (const LogCase& c : kCases) {
        SCOPED_TRACE(c.what);
        Cli cli;
        const std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
        const std::string b = fixtures::EncodeMp3(cli.dir, "b.mp3", 2.0, {"-b", "128"});
        const Outcome unsaved = cli.Run({"--game-folder", cli.game, a, b});
        ASSERT_EQ(unsaved.status, 0) << unsaved.err;
        const std::string playlist = fixtures::ReadBytes(cli.music + "/inflight.m3u");
        fs::remove_all(cli.music);

        const std::string log = cli.work + "/hvq.log";
        std::optional<LogAtHand> setup = c.make(cli, log);
        if (!setup) {
            std::printf("[  SKIPPED ] %s: cannot be made here\n", c.what);
            continue;
        }
        std::optional<Outcome> run;
        {
            auto program = fixtures::StartCli(cli, {"--game-folder", cli.game, "--save-log", a, b}, "saved");
            run = program->WaitFor(kGenerousSeconds);
        }  // a program still running is killed here
        setup->undo();
        ASSERT_TRUE(run.has_value()) << "still running after " << kGenerousSeconds << " s: it waits on hvq.log";

        const std::string warning =
            "Cannot save the log to " + log + " (" + setup->reason + "); lines are only shown here.";
        EXPECT_EQ(run->status, 0) << run->err;
        const size_t firstLineEnd = unsaved.out.find('\n') + 1;
        EXPECT_EQ(run->out, unsaved.out.substr(0, firstLineEnd) + warning + "\n" + unsaved.out.substr(firstLineEnd));
        EXPECT_EQ(run->err, "harvola: " + warning + "\n");
        EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"), playlist);
        EXPECT_EQ(fixtures::ReadBytes(cli.music + "/HVRFileG00000.mp3"), fixtures::ReadBytes(a));
        EXPECT_EQ(fixtures::ReadBytes(cli.music + "/HVRFileG00001.mp3"), fixtures::ReadBytes(b));
        setup->check();
    }
}
