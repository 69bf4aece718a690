// Writes the fuzzer's seed files: short real lame and oggenc outputs with the
// tag layouts the engine has to see through. Usage: fuzz_seed_writer <folder>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Fixtures.h"

namespace {

using fixtures::TextEncoding;

// Each call encodes to the same a.mp3 in dir and reads it back before returning, so calls may
// follow one another but not overlap in one dir.
std::string Mp3(const fixtures::TempDir& dir, double seconds, const std::vector<std::string>& args,
                int sampleRate = 44100) {
    return fixtures::ReadBytes(fixtures::EncodeMp3(dir, "a.mp3", seconds, args, sampleRate));
}

// The version picks the frame layout. ID3v2.2 has three-letter names and a shorter header, while
// 2.3 and 2.4 code sizes from 128 up differently; bodies as short as these get the same size bytes
// in both.
std::string Frame(const char* id, const std::string& text, TextEncoding encoding, int version = 3) {
    return fixtures::Id3v2Frame(id, fixtures::TextFrameBody(text, encoding), version);
}

// Bytes of a literal that holds NULs.
template <size_t N>
std::string Raw(const char (&bytes)[N]) {
    // N counts the literal's closing NUL, so N - 1 drops that one and keeps those inside. Without
    // a length, a text that starts with \x00 would come out empty.
    return std::string(bytes, N - 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path out = argv[1];
        std::filesystem::create_directories(out);
        auto seed = [&](const std::string& name, const std::string& bytes) {
            fixtures::WriteBytes((out / name).string(), bytes);
        };
        fixtures::TempDir dir;

        // Kept in a variable because the tagged seeds wrap these very bytes, and the corpus test
        // compares their copies with cbr128-info.mp3 byte for byte.
        const std::string cbr = Mp3(dir, 0.3, {"-b", "128"});
        const std::string vbr = Mp3(dir, 0.5, {"-V", "2"});
        seed("cbr128-info.mp3", cbr);
        // With -t lame leaves out its Info frame, so the stream opens with an ordinary audio
        // frame.
        seed("cbr128-no-info.mp3", Mp3(dir, 0.3, {"-b", "128", "-t"}));
        seed("vbr-v2.mp3", vbr);
        seed("abr96.mp3", Mp3(dir, 0.4, {"--abr", "96"}));
        // 22050 Hz makes this MPEG-2, whose Layer III frames hold 576 samples instead of 1152.
        seed("mpeg2-22khz-vbr.mp3", Mp3(dir, 0.5, {"-V", "5"}, 22050));
        seed("mono-32k.mp3", Mp3(dir, 0.3, {"-m", "m", "-b", "32"}));
        seed("crc-64k.mp3", Mp3(dir, 0.3, {"-b", "64", "-p"}));
        // A free-format header gives no bit rate, so a frame's length has to come from where the
        // next header lies.
        seed("free-format.mp3", Mp3(dir, 0.2, {"--freeformat", "-b", "320"}));
        const std::string ogg = fixtures::ReadBytes(fixtures::EncodeOgg(dir, "a.ogg", 0.3));
        seed("vorbis.ogg", ogg);

        seed("id3v23-utf16.mp3",
             fixtures::Id3v2Tag({"Ace of Spades — live", "1980 ♪", "Motörhead", "Ace of Spades"}, 3,
                                TextEncoding::Utf16) +
                 cbr);
        // The clef lies beyond U+FFFF and takes four bytes in UTF-8. The footer adds ten bytes
        // that the tag's size field does not count.
        seed("id3v24-utf8-footer.mp3",
             fixtures::Id3v2TagFromFrames(
                 {Frame("TIT2", "Título 𝄞", TextEncoding::Utf8, 4), Frame("TPE1", "Björk", TextEncoding::Utf8, 4),
                  Frame("TALB", "Homogenic", TextEncoding::Utf16BE, 4)},
                 4, 16, /*footer=*/true) +
                 cbr);
        // A reader that stops after the first tag would take the second one for audio.
        seed("two-id3v2.mp3", fixtures::Id3v2Tag({"Newer", "", "Front", ""}, 4, TextEncoding::Utf8) +
                                  fixtures::Id3v2Tag({"Older", "Sub", "Behind", "Album"}, 3) + vbr);
        seed("id3v22.mp3", fixtures::Id3v2TagFromFrames({Frame("TT2", "Two point two", TextEncoding::Latin1, 2),
                                                         Frame("TP1", "Old tagger", TextEncoding::Utf16, 2)},
                                                        2, 8) +
                               cbr);
        seed("compressed-frame.mp3",
             fixtures::Id3v2TagFromFrames(
                 {fixtures::CompressedId3v23Frame("TIT2",
                                                  fixtures::TextFrameBody("Squeezed title text", TextEncoding::Latin1)),
                  Frame("TPE1", "Plain artist", TextEncoding::Latin1)},
                 3) +
                 cbr);
        seed("id3v1.mp3", cbr + fixtures::Id3v1Tag({"Only ID3v1 title", "", "An artist", "An album"}));
        // 30 bytes of UTF-8 cut inside "é", and raw Windows-1252.
        seed("id3v1-cut-utf8.mp3", cbr + fixtures::Id3v1TagRaw("xééééééééééééééé", "\x80uro \x93quoted\x94", ""));
        seed("ape2000-id3v1.mp3", cbr + fixtures::ApeTag({"Ape title", "", "Ape artist", ""}) +
                                      fixtures::Id3v1Tag({"v1 title", "", "", ""}));
        seed("ape1000.mp3", cbr + fixtures::ApeTag({"Old ape", "", "", ""}, 1000));
        // Lyrics3v1 states no size, so its start has to be searched for; version 2 below carries
        // its length in front of the end marker.
        seed("lyrics3v1-id3v1.mp3",
             cbr + fixtures::Lyrics3v1("la la la\r\nla") + fixtures::Id3v1Tag({"Song", "", "", ""}));
        seed("lyrics3v2-id3v1.mp3",
             cbr + fixtures::Lyrics3v2("words words") + fixtures::Id3v1Tag({"Song", "", "", ""}));
        // The footer is what lets a reader coming from the end of the file find this tag.
        seed("id3v24-appended.mp3",
             cbr + fixtures::Id3v2TagFromFrames({Frame("TIT2", "At the end", TextEncoding::Utf8, 4)}, 4, 0, true));
        // The tags behind the audio come off one at a time from the end: only without the last
        // ID3v1 tag does the Lyrics3v2 block end the file, and so on down to the APE tag. A single
        // pass in a fixed order would leave some behind.
        seed("every-tag.mp3", fixtures::Id3v2Tag({"a", "", "b", ""}, 3) +
                                  fixtures::Id3v2TagFromFrames({}, 4, 20, /*footer=*/true) + vbr +
                                  fixtures::ApeTag({"t", "", "", ""}) + fixtures::Lyrics3v1("la") +
                                  fixtures::Id3v1Tag({"x", "", "", ""}) + fixtures::Lyrics3v2("w") +
                                  fixtures::Id3v1Tag({"y", "", "", ""}));

        // Texts that try to break the playlist line or the decoders.
        seed("control-characters.mp3",
             fixtures::Id3v2TagFromFrames({Frame("TIT2", "Line\r\n#EXTM3U\x01\x7F end", TextEncoding::Latin1),
                                           Frame("TIT3", "nel\xC2\x85 csi\xC2\x9B tab\t", TextEncoding::Utf8, 4),
                                           Frame("TPE1", "Artist name", TextEncoding::Latin1)},
                                          4) +
                 cbr);
        // The first byte of each body names its encoding and the rest violates it or, in the last
        // frame, names none that exists. The first literal is split before the A because a hex
        // escape takes in every hex digit that follows.
        seed("broken-text.mp3",
             fixtures::Id3v2TagFromFrames({fixtures::Id3v2Frame("TIT2",
                                                                Raw("\x01\xFF\xFE\x00\xD8"
                                                                    "A\x00\x3D\xD8"),
                                                                3),
                                           fixtures::Id3v2Frame("TPE1", Raw("\x03\xFF\xC0\x80 ok \xED\xA0\x80"), 3),
                                           fixtures::Id3v2Frame("TALB", Raw("\x00\x80\x81\x9F\xA0 latin"), 3),
                                           fixtures::Id3v2Frame("TIT3", Raw("\x07nonsense encoding"), 3)},
                                          3) +
                 cbr);
        seed("vorbis-tagged.ogg",
             fixtures::Id3v2Tag({"Ogg", "", "Tagged", ""}, 3) + ogg + fixtures::Id3v1Tag({"Ogg v1", "", "", ""}));

        // Damaged streams.
        seed("junk-before-frames.mp3", std::string(300, '\xFF') + "junk" + cbr);
        // The cut ignores frame boundaries, and the Info frame in front still describes the whole
        // stream.
        seed("truncated.mp3", cbr.substr(0, cbr.size() / 3 + 7));
        // This seed and the two after it hold no audio, the case in which the corpus test accepts
        // a refusal.
        seed("empty.bin", "");
        seed("id3v2-header-only.bin", fixtures::Id3v2TagFromFrames({}, 4));
        seed("id3v1-only.bin", fixtures::Id3v1Tag({"Nothing else", "", "", ""}));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
