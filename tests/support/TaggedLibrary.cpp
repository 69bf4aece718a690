/*
 * Builds tracks by encoding audio, keeping the encoder's bytes, and only then wrapping the file in
 * tags. The track index decides the name, the length and the cover noise, so a library comes out
 * with the same settings on each run. GameplayCopiesOf turns the kept bytes into the table a
 * playlist check compares copies with.
 */
#include "support/TaggedLibrary.h"

#include <cstdio>
#include <filesystem>
#include <iterator>

namespace fixtures {

namespace {

// A cover picture frame of bytes bytes (JPEG markers around noise).
std::string CoverFrame(size_t bytes, unsigned seed) {
    std::string picture = "\xFF\xD8\xFF\xE0";
    // Stops two bytes short to leave room for the end marker: for 4096 bytes, 4 in front, 4090 of
    // noise and 2 behind. The unsigned arithmetic wraps, so a seed gives the same noise each time.
    while (picture.size() + 2 < bytes) {
        seed = seed * 1103515245u + 12345u;
        picture.push_back(static_cast<char>(seed >> 16));
    }
    picture += "\xFF\xD9";
    // The explicit length 14 keeps the zero bytes; without it the string would end at the first
    // one and be empty.
    return Id3v2Frame("APIC", std::string("\0image/jpeg\0\x03\0", 14) + picture, 3);
}

// Track i of a library in dir/folder, "<folder> NN.mp3", from lame with
// lameArgs, tagged as a player would.
TaggedTrack MakeTaggedTrack(const TempDir& dir, const std::string& folder, size_t i, double seconds,
                            const std::vector<std::string>& lameArgs) {
    char name[64];
    std::snprintf(name, sizeof name, "%s %02zu", folder.c_str(), i);
    TaggedTrack track;
    track.path = EncodeMp3(dir, folder + "/" + name + ".mp3", seconds, lameArgs);
    // Must be read before the tags go on, since path then holds more than the encoder's bytes.
    track.audio = ReadBytes(track.path);
    PrependBytes(track.path,
                 Id3v2TagFromFrames({Id3v2Frame("TIT2", TextFrameBody(name, TextEncoding::Latin1), 3),
                                     Id3v2Frame("TPE1", TextFrameBody("Band", TextEncoding::Latin1), 3),
                                     CoverFrame(4096, static_cast<unsigned>(i))},
                                    3, 512));
    AddId3v1(track.path, {name, "", "Band", folder});
    return track;
}

}  // namespace

std::vector<TaggedTrack> MakeTaggedLibrary(const TempDir& dir, const std::string& folder, size_t count,
                                           double seconds, size_t distinct) {
    // Also keeps the modulo below from dividing by zero; with count 0 the loop does not run at
    // all.
    if (distinct == 0) distinct = count;
    std::filesystem::create_directories(dir.Join(folder));
    std::vector<TaggedTrack> tracks;
    for (size_t i = 0; i < count; ++i) {
        // With seconds 1.0 and distinct 3, tracks 0 to 3 last 1.00, 1.05, 1.10 and again 1.00 s.
        const double length = seconds + static_cast<double>(i % distinct) / 20.0;
        tracks.push_back(MakeTaggedTrack(dir, folder, i, length, {"-b", "128"}));
    }
    return tracks;
}

std::vector<TaggedTrack> MakeDistinctLibrary(const TempDir& dir, const std::string& folder, size_t count,
                                             double seconds) {
    static const char* const kBitRates[] = {"64", "80", "96", "112", "128", "160", "192", "224"};
    constexpr size_t kRates = std::size(kBitRates);
    std::filesystem::create_directories(dir.Join(folder));
    std::vector<TaggedTrack> tracks;
    for (size_t i = 0; i < count; ++i) {
        // The length grows only after all eight rates are used, so no pair of rate and length
        // repeats: track 9 has 80 kbit/s and lasts seconds + 0.05.
        const double length = seconds + static_cast<double>(i / kRates) / 20.0;
        tracks.push_back(MakeTaggedTrack(dir, folder, i, length, {"-b", kBitRates[i % kRates]}));
    }
    return tracks;
}

std::vector<std::string> PathsOf(const std::vector<TaggedTrack>& tracks) {
    std::vector<std::string> paths;
    for (const auto& t : tracks) paths.push_back(t.path);
    return paths;
}

AcceptedAudio GameplayCopiesOf(const std::vector<std::vector<TaggedTrack>>& libraries) {
    AcceptedAudio accepted;
    for (const auto& library : libraries) {
        // The index restarts for each library, so tracks at the same position share a name.
        // Libraries of 3 and 2 tracks give three names, the first two with two audios each.
        for (size_t i = 0; i < library.size(); ++i) {
            char name[48];
            std::snprintf(name, sizeof name, "HVRFileG%05zu.mp3", i);
            accepted[name].push_back(library[i].audio);
        }
    }
    return accepted;
}

}  // namespace fixtures
