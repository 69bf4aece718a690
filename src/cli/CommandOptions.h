/*
 * Describes the command line as constant data. ScanArguments walks kOptions to declare the options
 * to CLI11 and files the values it finds under longName; ParseBuildCommand then asks for them by
 * the named constants. A new option therefore needs both a constant here and an entry in kOptions,
 * or the parser reports it as unknown.
 */
#pragma once
// harvola-build's options, once: the parser is set up from this table and
// the help text is laid out from it, so the two cannot drift apart.
#include <array>
#include <string_view>

namespace harvola::cli {

// The views own nothing, so they must point at text that lasts as long as the program, as string
// literals do.
struct CommandOption {
    // ScanArguments also uses it to split joined letters: in "-xh" the "h" is known, so just "x"
    // is reported as unknown.
    std::string_view shortName;    // one letter, or empty
    std::string_view longName;     // without the dashes
    // Decides how the option is parsed: empty declares a CLI11 flag, for which "--shuffle=1" is an
    // error; otherwise a value is required.
    std::string_view valueName;    // empty for a switch that takes no value
    std::string_view description;  // one paragraph; the help wraps it
};

inline constexpr CommandOption kHelpOption{"h", "help", "", "Show this help."};
inline constexpr CommandOption kGameFolderOption{
    "", "game-folder", "DIR", "The ZAQ installation folder (default: the one the window remembers)."};
inline constexpr CommandOption kTypeOption{"", "type", "TYPE", "Playlist type: gameplay or login (default: gameplay)."};
// The limits and the default are repeated here as text and must agree with MaxSizeRule.h and
// kDefaultMaxSize.
inline constexpr CommandOption kMaxSizeOption{"", "max-size-mb", "N",
                                           "Leave out files larger than N MB, 1 to 512 (default: 10)."};
inline constexpr CommandOption kAllowVbrOption{"", "allow-vbr", "", "Accept variable-bit-rate files."};
inline constexpr CommandOption kUseFileNamesOption{"", "use-file-names", "",
                                                "Title playlist entries by file name instead of tags."};
inline constexpr CommandOption kConvertOption{
    "", "convert", "",
    "Also take FLAC, WAV, AIFF, M4A, AAC, Opus and WMA files, and make CBR MP3s of what the game cannot play "
    "(those, Ogg files that are not Vorbis, VBR MP3s unless --allow-vbr is given) and of files over the size limit "
    "that fit at a lower bit rate. Converted files are kept in the user's cache folder for the next build."};
inline constexpr CommandOption kEvenLoudnessOption{
    "", "even-loudness", "",
    "Bring every track to one loudness, each as far as its peaks allow: MP3 copies in steps of 1.5 dB that lose "
    "nothing, converted files by their exact gain. Ogg Vorbis files more than 1 dB off are converted for it with "
    "--convert, else left as they are."};
// The default named here must match kDefaultLoudnessTarget.
inline constexpr CommandOption kLoudnessTargetOption{
    "", "loudness-target", "LUFS", "The loudness --even-loudness brings tracks to, -30 to -10 (default: -18)."};
inline constexpr CommandOption kShuffleOption{"", "shuffle", "", "Put the tracks into random order first."};
inline constexpr CommandOption kSaveLogOption{"", "save-log", "",
                                           "Append the status lines to hvq.log in the current folder."};
inline constexpr CommandOption kDebugOption{"", "debug", "", "Show the debug lines too."};
// Its description tells each system's default, DefaultPlaylistCodePage()'s
// (CodePageOptionPosix.cpp, CodePageOptionWin.cpp).
extern const CommandOption kCodePageOption;
// Cannot be combined with paths: ParseBuildCommand refuses the pair.
inline constexpr CommandOption kResetOption{"", "reset", "", "Empty the music folder instead of building."};

// In the order the help lists them.
inline constexpr std::array<const CommandOption*, 14> kOptions = {
    &kHelpOption,        &kGameFolderOption,     &kTypeOption,    &kMaxSizeOption,  &kAllowVbrOption,
    &kUseFileNamesOption, &kConvertOption,       &kEvenLoudnessOption, &kLoudnessTargetOption, &kShuffleOption,
    &kSaveLogOption,     &kDebugOption,          &kCodePageOption, &kResetOption};

inline constexpr std::string_view kProgramDescription =
    "Builds a ZAQ playlist from MP3 and Ogg files and folders, as the Harvola window does.";
// Has no leading dashes, which makes CLI11 treat it as positional, so ScanArguments collects the
// paths under it.
inline constexpr std::string_view kPathsName = "PATH";
inline constexpr std::string_view kPathsSyntax = "PATH...";
inline constexpr std::string_view kPathsDescription = "Files and folders to collect, in order.";

// The defaults are text because they stand in for a missing value and go through the same reading
// and checks as a typed one: "10" becomes 10 in WholeNumber, "-18" becomes -18.0 in
// LoudnessNumber.
inline constexpr std::string_view kDefaultType = "gameplay";
inline constexpr std::string_view kDefaultMaxSize = "10";
inline constexpr std::string_view kDefaultLoudnessTarget = "-18";

}  // namespace harvola::cli
