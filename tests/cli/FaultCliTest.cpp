// harvola-build facing a hostile machine: a full disk, a read-only or
// misshapen music folder, unreadable sources, an unwritable log, links out of
// the music folder. Each run is a real process; an unprivileged one (user
// "nobody" when we are root) where permissions are the point.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/Fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

struct RunOptions {
    bool unprivileged = false;  // become "nobody" first when we are root
    rlim_t fileSizeLimit = RLIM_INFINITY;
};

// Runs harvola-build in workDir with its configuration in configHome; its
// output goes to files in outDir.
Outcome RunBuild(const std::vector<std::string>& args, const std::string& configHome, const std::string& workDir,
                 const std::string& outDir, const RunOptions& options = {}) {
    const std::string outPath = outDir + "/stdout.txt", errPath = outDir + "/stderr.txt";
    std::vector<std::string> envText = {"XDG_CONFIG_HOME=" + configHome, "HOME=" + configHome, "LANG=C.UTF-8",
                                        "PATH=/usr/bin:/bin"};
    std::vector<char*> env;
    for (auto& e : envText) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> argvText = {HARVOLA_BUILD_EXE};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    const bool drop = options.unprivileged && geteuid() == 0;

    Outcome outcome;
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t pid = (out >= 0 && err >= 0) ? fork() : -1;
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(workDir.c_str()) != 0) _exit(120);
        if (options.fileSizeLimit != RLIM_INFINITY) {
            signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec: writes fail with EFBIG
            struct rlimit limit = {options.fileSizeLimit, options.fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(121);
        }
        if (drop && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(122);
        execve(HARVOLA_BUILD_EXE, argv.data(), env.data());
        _exit(123);
    }
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
    outcome.out = fixtures::ReadBytes(outPath);
    outcome.err = fixtures::ReadBytes(errPath);
    return outcome;
}

struct Cli {
    fixtures::TempDir dir;
    std::string config = dir.Join("config");
    std::string work = dir.Join("work");
    std::string out = dir.Join("out");
    std::string game = dir.Join("ZAQ");
    std::string music = game + "/res/Sound/Music";
    Cli() {
        for (const auto& folder : {config, work, out, game}) fs::create_directories(folder);
        // An unprivileged child must reach everything below the folder.
        fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    }
    Outcome Run(const std::vector<std::string>& args, const RunOptions& options = {}) {
        return RunBuild(args, config, work, out, options);
    }
    // Lets the unprivileged child write the game folder (and the work
    // folder unless told otherwise) when we are root.
    void GiveGameToNobody() {
        if (geteuid() != 0) return;
        ASSERT_EQ(::chown(game.c_str(), kNobody, kNobody), 0);
        for (const auto& e : fs::recursive_directory_iterator(game)) {
            ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0);
        }
    }
};

// A tmpfs mounted for one test and detached however the test ends.
class TmpfsMount {
public:
    TmpfsMount(const std::string& path, const std::string& options) : path_(path), options_(options) {
        fs::create_directories(path);
        if (::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            why_ = "cannot mount a tmpfs (" + std::string(std::strerror(errno)) + ")";
        }
    }
    ~TmpfsMount() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    bool MakeReadOnly() {
        return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
    }

private:
    std::string path_;
    std::string options_;
    bool mounted_ = false;
    std::string why_;
};

// A folder that refuses writes once locked: a read-only tmpfs when we run as
// root (root ignores permissions), else a folder and files without write
// permission.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& path) : path_(path) {
        fs::create_directories(path);
        if (geteuid() == 0) mount_ = std::make_unique<TmpfsMount>(path, "size=1m");
    }
    ~ReadOnlyFolder() {
        if (mount_) return;
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const auto& e : fs::directory_iterator(path_, ignored)) {
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Ready() const { return !mount_ || mount_->Mounted(); }
    std::string Why() const { return mount_ ? mount_->Why() : std::string(); }
    bool Lock() {
        if (mount_) return mount_->MakeReadOnly();
        const fs::perms noWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        for (const auto& e : fs::directory_iterator(path_)) fs::permissions(e.path(), noWrite, fs::perm_options::remove);
        fs::permissions(path_, noWrite, fs::perm_options::remove);
        return true;
    }
    // The system's reason for a refused write here.
    std::string Refusal() const { return std::strerror(mount_ ? EROFS : EACCES); }

private:
    std::string path_;
    std::unique_ptr<TmpfsMount> mount_;
};

// Puts a mode back when the test ends, so the temporary folder can go.
struct ModeGuard {
    std::string path;
    fs::perms mode;
    ~ModeGuard() {
        std::error_code ignored;
        fs::permissions(path, mode, ignored);
    }
};

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Every file, link and folder under root (links not followed), but for the
// skipped folders.
std::map<std::string, std::string> Snapshot(const std::string& root, const std::set<std::string>& skip) {
    std::map<std::string, std::string> items;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        if (skip.count(path)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink()) {
            items[path] = "link to " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            items[path] = "folder";
        } else {
            items[path] = "file " + fixtures::ReadBytes(path);
        }
    }
    return items;
}

}  // namespace

TEST(FaultCli, AFullDiskWhileCopyingExitsOneNamingTheCopyAndListsOnlyWholeCopies) {
    Cli cli;
    TmpfsMount disk(cli.game, "size=256k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    std::vector<std::string> sources, audio, bytes;
    for (const auto& [name, seconds] : std::vector<std::pair<std::string, double>>{
             {"1.mp3", 1.0}, {"2.mp3", 1.0}, {"3 big.mp3", 20.0}, {"4.mp3", 1.0}}) {
        sources.push_back(fixtures::EncodeMp3(cli.dir, name, seconds, {"-b", "128"}));
        audio.push_back(fixtures::ReadBytes(sources.back()));
        fixtures::AddId3v2(sources.back(), {"A title long enough " + name, "", "", ""}, 3);
        bytes.push_back(fixtures::ReadBytes(sources.back()));
    }

    Outcome run = cli.Run({"--game-folder", cli.game, sources[0], sources[1], sources[2], sources[3]});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "harvola-build: Disk full while accessing " + cli.music + "/HVRFileG00002.mp3.\n");
    EXPECT_EQ(run.out.find("Finished"), std::string::npos);
    EXPECT_EQ(NamesIn(cli.music), (std::set<std::string>{"HVRFileG00000.mp3", "HVRFileG00001.mp3", "inflight.m3u"}));
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"),
              "#EXTM3U\r\n#EXTINF:1,A title long enough 1.mp3\r\nHVRFileG00000.mp3\r\n"
              "#EXTINF:1,A title long enough 2.mp3\r\nHVRFileG00001.mp3\r\n");
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(fixtures::ReadBytes(cli.music + "/HVRFileG0000" + std::to_string(i) + ".mp3") == audio[i]) << i;
    }
    for (size_t i = 0; i < sources.size(); ++i) EXPECT_TRUE(fixtures::ReadBytes(sources[i]) == bytes[i]) << sources[i];
}

TEST(FaultCli, AReadOnlyMusicFolderExitsOneAndKeepsWhatIsThere) {
    Cli cli;
    ReadOnlyFolder folder(cli.music);
    if (!folder.Ready()) GTEST_SKIP() << folder.Why();
    const std::string oldPlaylist = "#EXTM3U\r\n#EXTINF:1,old\r\nHVRFileG00000.mp3\r\n";
    fixtures::WriteBytes(cli.music + "/HVRFileG00000.mp3", "old copy");
    fixtures::WriteBytes(cli.music + "/inflight.m3u", oldPlaylist);
    ASSERT_TRUE(folder.Lock()) << std::strerror(errno);
    std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});

    Outcome run = cli.Run({"--game-folder", cli.game, a});
    EXPECT_EQ(run.status, 1);
    const std::string failure =
        "Cannot create the playlist " + cli.music + "/inflight.m3u: " + folder.Refusal();
    EXPECT_EQ(run.err, "harvola-build: " + failure + "\n");
    EXPECT_EQ(SplitLines(run.out).back(), failure);
    EXPECT_EQ(run.out.find("Copy "), std::string::npos);
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/HVRFileG00000.mp3"), "old copy");
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"), oldPlaylist);
    EXPECT_FALSE(fixtures::ReadBytes(a).empty());
}

TEST(FaultCli, AMusicFolderThatIsAFileExitsOneAndTheFileStaysAsItWas) {
    Cli cli;
    fs::create_directories(cli.game + "/res/Sound");
    fixtures::WriteBytes(cli.music, "not a folder");
    std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});

    Outcome run = cli.Run({"--game-folder", cli.game, a});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "harvola-build: Cannot create the playlist " + cli.music + "/inflight.m3u: " +
                           std::strerror(ENOTDIR) + "\n");
    EXPECT_EQ(fixtures::ReadBytes(cli.music), "not a folder");
    EXPECT_EQ(NamesIn(cli.game + "/res/Sound"), std::set<std::string>{"Music"});

    cli.Run({"--game-folder", cli.game, "--reset"});
    EXPECT_EQ(fixtures::ReadBytes(cli.music), "not a folder");
}

TEST(FaultCli, AnUnreadableSourceIsLeftOutWithALineNamingItAndTheRestIsBuilt) {
    Cli cli;
    std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
    std::string b = fixtures::EncodeMp3(cli.dir, "b.mp3", 1.0, {"-b", "128"});
    std::string c = fixtures::EncodeMp3(cli.dir, "c.mp3", 1.0, {"-b", "128"});
    const std::string bBytes = fixtures::ReadBytes(b);
    cli.GiveGameToNobody();
    ModeGuard restore{b, fs::status(b).permissions()};
    fs::permissions(b, fs::perms::none);

    Outcome run = cli.Run({"--game-folder", cli.game, a, b, c}, {.unprivileged = true});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> aboutB;
    for (const auto& line : SplitLines(run.out)) {
        if (line.rfind("File: b.mp3 ", 0) == 0) aboutB.push_back(line);
    }
    ASSERT_EQ(aboutB.size(), 1u) << run.out;
    EXPECT_TRUE(aboutB[0].ends_with(", ignoring.") || aboutB[0].ends_with(", leaving it out.")) << aboutB[0];
    EXPECT_EQ(fixtures::ReadBytes(cli.music + "/inflight.m3u"),
              "#EXTM3U\r\n#EXTINF:1,a\r\nHVRFileG00000.mp3\r\n#EXTINF:1,c\r\nHVRFileG00002.mp3\r\n");
    EXPECT_EQ(NamesIn(cli.music), (std::set<std::string>{"HVRFileG00000.mp3", "HVRFileG00002.mp3", "inflight.m3u"}));
    fs::permissions(b, restore.mode);
    EXPECT_TRUE(fixtures::ReadBytes(b) == bBytes);
}

TEST(FaultCli, ALogThatCannotBeOpenedIsReportedOnceAndTheBuildFinishes) {
    Cli cli;
    std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
    std::string b = fixtures::EncodeMp3(cli.dir, "b.mp3", 1.0, {"-b", "128"});
    cli.GiveGameToNobody();
    Outcome unsaved = cli.Run({"--game-folder", cli.game, a, b}, {.unprivileged = true});
    ASSERT_EQ(unsaved.status, 0) << unsaved.err;

    ModeGuard restore{cli.work, fs::status(cli.work).permissions()};
    fs::permissions(cli.work, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    Outcome run = cli.Run({"--game-folder", cli.game, "--save-log", a, b}, {.unprivileged = true});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> expected = SplitLines(unsaved.out);
    expected.insert(expected.begin() + 1, "Cannot save the log to " + cli.work + "/hvq.log (" +
                                              std::strerror(EACCES) + "); lines are only shown here.");
    EXPECT_EQ(SplitLines(run.out), expected);
    EXPECT_FALSE(fs::exists(cli.work + "/hvq.log"));
    EXPECT_EQ(NamesIn(cli.music), (std::set<std::string>{"HVRFileG00000.mp3", "HVRFileG00001.mp3", "inflight.m3u"}));
}

TEST(FaultCli, ALogWriteThatFailsEndsTheRunWithTheReasonBeforeAnyCopy) {
    Cli cli;
    std::string a = fixtures::EncodeMp3(cli.dir, "a.mp3", 1.0, {"-b", "128"});
    // A log already past the file-size limit: the next line cannot be added.
    const std::string log = std::string(16384, 'l');
    fixtures::WriteBytes(cli.work + "/hvq.log", log);

    Outcome run = cli.Run({"--game-folder", cli.game, "--save-log", a}, {.fileSizeLimit = 8192});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "harvola-build: An error occurred while writing " + cli.work + "/hvq.log: " +
                           std::strerror(EFBIG) + ".\n");
    EXPECT_EQ(run.out, "Recreating music folder\n");
    EXPECT_EQ(fixtures::ReadBytes(cli.work + "/hvq.log"), log);
    EXPECT_FALSE(fs::exists(cli.music + "/HVRFileG00000.mp3"));
}

TEST(FaultCli, ResetRemovesLinksButNothingTheyLeadTo) {
    Cli cli;
    fs::create_directories(cli.music + "/sub");
    fs::create_directories(cli.dir.Join("outside/nested"));
    fixtures::WriteBytes(cli.dir.Join("outside/nested/keep.mp3"), "keep");
    fixtures::WriteBytes(cli.dir.Join("song.mp3"), "a player's song");
    fixtures::WriteBytes(cli.game + "/ZAQ.exe", "the game");
    fs::create_directory_symlink(cli.dir.Join("outside"), cli.music + "/to-folder");
    fs::create_symlink(cli.dir.Join("song.mp3"), cli.music + "/HVRFileG00000.mp3");
    fs::create_symlink(cli.dir.Join("nothing-here"), cli.music + "/dangling.mp3");
    fs::create_directory_symlink("../../../..", cli.music + "/sub/to-top");
    fixtures::WriteBytes(cli.music + "/inflight.m3u", "#EXTM3U\r\n");
    const auto outside = Snapshot(cli.dir.Path(), {cli.music, cli.out});

    Outcome reset = cli.Run({"--game-folder", cli.game, "--reset"});
    EXPECT_EQ(reset.status, 0) << reset.err;
    EXPECT_EQ(reset.out, "The ZAQ default playlist is restored.\n");
    EXPECT_TRUE(fs::is_directory(cli.music));
    EXPECT_TRUE(fs::is_empty(cli.music));
    EXPECT_EQ(Snapshot(cli.dir.Path(), {cli.music, cli.out}), outside);
}
