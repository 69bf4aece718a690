// harvola-build against a plain `cp` of the same tagged files, both timed in
// the same run on a warm page cache, best of nine (a shared virtual machine
// is noisy); prints the ratio. Three libraries: 200 tracks of about 5 MB and
// 1,000 small tracks with small and with large tags.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/Fixtures.h"
#include "support/Process.h"

namespace fs = std::filesystem;

namespace {

// Seconds args take to run; a failed run ends the benchmark.
double Run(const std::vector<std::string>& args) {
    int status = -1;
    const double seconds = fixtures::TimedRun(args, &status);
    if (status != 0) {
        std::fprintf(stderr, "%s failed\n", args[0].c_str());
        std::exit(1);
    }
    return seconds;
}

void Measure(const char* label, size_t count, size_t targetBytes, size_t tagRoom) {
    fixtures::TempDir dir;
    // One real encoder output of the wanted size (128 kbit/s is 16,000 bytes a
    // second), with the Info frame LAME writes, copied under every track's name.
    const double seconds = static_cast<double>(targetBytes) / 16000.0;
    std::string audio = fixtures::ReadBytes(fixtures::EncodeMp3(dir, "seed.mp3", seconds, {"-b", "128"}));
    const std::string source = dir.Join("library");
    fs::create_directories(source);
    std::vector<std::string> files;
    for (size_t i = 0; i < count; ++i) {
        std::string path = source + "/" + std::to_string(1000 + i) + " Track.mp3";
        fixtures::WriteBytes(path, audio);
        // A tag with tagRoom bytes of padding: 64 KiB is what cover art would take.
        fixtures::PrependBytes(
            path, fixtures::Id3v2TagFromFrames(
                      {fixtures::Id3v2Frame("TIT2", fixtures::TextFrameBody("Title " + std::to_string(i),
                                                                            fixtures::TextEncoding::Latin1), 3),
                       fixtures::Id3v2Frame("TPE1", fixtures::TextFrameBody("Artist", fixtures::TextEncoding::Latin1), 3)},
                      3, tagRoom));
        fixtures::AddId3v1(path, {"Title", "", "Artist", "Album"});
        files.push_back(path);
    }
    const std::string game = dir.Join("ZAQ");
    const std::string copies = dir.Join("copies");
    fs::create_directories(game);
    const std::string tool = std::string(HARVOLA_BIN_DIR) + "/harvola-build";
    std::vector<std::string> cp = {"cp"};
    cp.insert(cp.end(), files.begin(), files.end());
    cp.push_back(copies);

    double best[2] = {1e9, 1e9};
    for (int round = 0; round < 9; ++round) {
        // Both start from an empty destination with nothing left to write
        // back: removing the last round's copies and flushing what earlier
        // runs wrote are part of neither measurement.
        fs::remove_all(copies);
        fs::create_directories(copies);
        sync();
        best[0] = std::min(best[0], Run(cp));
        fs::remove_all(game + "/res");
        sync();
        best[1] = std::min(best[1], Run({tool, "--game-folder", game, "--max-size-mb", "512", source}));
    }
    double megabytes = static_cast<double>(count * fs::file_size(files[0])) / 1048576.0;
    std::printf("%-22s %6zu tracks %8.1f MB   cp %7.3f s   harvola-build %7.3f s   ratio %5.2f\n", label, count,
                megabytes, best[0], best[1], best[1] / best[0]);
}

}  // namespace

int main() {
    Measure("5 MB, 64 KiB tags", 200, 5 * 1048576, 64 * 1024);
    Measure("200 KB, 64 KiB tags", 1000, 200 * 1024, 64 * 1024);
    Measure("200 KB, 1 KiB tags", 1000, 200 * 1024, 1024);
    return 0;
}
