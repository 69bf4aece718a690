#pragma once
// A build caught in the act: harvola-build over a library large enough to be
// seen writing, frozen (SIGSTOP) once a temporary file shows it holds the
// music folder, and let go (SIGCONT) when the object goes or on Release().
#include <chrono>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RunningCli.h"
#include "support/WholePlaylist.h"

namespace fixtures {

class HeldMusicFolder {
public:
    HeldMusicFolder(Cli& cli, const std::vector<std::string>& paths) {
        run_ = StartCli(cli, BuildArgs(cli, paths), "holder");
        const auto start = std::chrono::steady_clock::now();
        while (run_->Running() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
            if (!PartFilesIn(cli.music).empty()) {
                held_ = run_->Freeze();
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    ~HeldMusicFolder() { Release(); }
    HeldMusicFolder(const HeldMusicFolder&) = delete;
    HeldMusicFolder& operator=(const HeldMusicFolder&) = delete;

    // False when the build ended, or wrote no temporary file, before it could be frozen.
    bool Held() const { return held_; }
    // Lets the build go on and returns how it ended.
    ProcessOutcome Release() {
        if (held_) run_->Thaw();
        held_ = false;
        if (!outcome_) outcome_ = run_->WaitFor(60.0).value_or(ProcessOutcome{});
        return *outcome_;
    }

private:
    std::unique_ptr<RunningProgram> run_;
    bool held_ = false;
    std::optional<ProcessOutcome> outcome_;
};

// n copies of one real track of about a megabyte: enough writing to catch.
inline std::vector<std::string> BigLibrary(const TempDir& dir, size_t n) {
    std::vector<std::string> paths;
    std::filesystem::create_directories(dir.Join("big"));
    for (size_t i = 0; i < n; ++i) {
        paths.push_back(EncodeMp3(dir, "big/" + std::to_string(100 + i) + ".mp3", 60.0, {"-b", "128"}));
    }
    return paths;
}

}  // namespace fixtures
