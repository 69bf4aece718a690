/*
 * Turns the words of the command line into a BuildCommand, or into an exit code with text to
 * print. ScanArguments first sorts the words into options and paths; the values are then read and
 * checked one after another, and the first bad one ends the work with a usage error. Nothing is
 * built or emptied here: the caller acts on the command when there is one. Words the user did not
 * give are filled in from the defaults in the option table, from the remembered game folder and
 * from the default code page.
 */
#include "cli/BuildCommand.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "cli/ArgumentScan.h"
#include "cli/CommandOptions.h"
#include "cli/HelpText.h"
#include "log/VisibleText.h"
#include "media/CodePage.h"
#include "platform/FileSystem.h"

namespace harvola::cli {

namespace {

// The music folder is made outermost-first from an absolute path: the folder
// is made absolute, without "." or ".." parts, doubled or trailing
// separators. Its bytes are otherwise kept, valid UTF-8 or not.
std::string AbsoluteFolder(const std::string& folder) { return platform::NormalAbsolutePath(folder); }

// A whole number with blanks around it and one sign allowed, nothing else.
std::optional<int> WholeNumber(std::string_view text) {
    // Traced for " +10 ": the blanks go, then the sign, and "10" is read as 10. Empty or blank
    // text gives nullopt.
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    const bool negative = text.front() == '-';
    if (text.front() == '+' || negative) text.remove_prefix(1);
    // from_chars accepts a minus itself, so without this check "--5" would lose one sign, be read
    // as -5 and be negated to 5.
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be reached too, or "10MB" would pass as 10. Digits beyond long long are
    // reported by from_chars as an error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) value = -value;
    // The wider type makes this comparison possible before the cast, so 3000000000 is refused
    // rather than wrapped.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

// A decimal number such as "-18" or "-23.5", blanks around it allowed.
std::optional<double> LoudnessNumber(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    double value = 0;
    // The fixed format takes no exponent, so "1e1" stops at the "e" and is refused by the end
    // check. "inf" and "nan" do parse, which is why isfinite is asked. A leading plus is refused,
    // unlike in WholeNumber.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Changes A to Z and nothing else, whatever the locale, so bytes of UTF-8 text pass through
// untouched.
std::string AsciiLowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

ParsedCommand ParseBuildCommand(const std::vector<std::string>& arguments,
                                const std::function<std::string()>& storedGameFolder) {
    const std::string program = arguments.empty() ? "harvola-build" : arguments.front();
    // An error may quote a word of the command line, which may hold control characters.
    auto usage = [&program](const std::string& error) {
        // Exit code 2 marks a refused command line; help that was asked for returns 0.
        return ParsedCommand{std::nullopt, 2, VisibleText(error) + "\n\n" + cli::HelpText(program)};
    };
    const std::vector<std::string> words(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
    cli::ScannedArguments scanned = cli::ScanArguments(words);
    if (scanned.error) return usage(*scanned.error);
    // Comes after the scan error but before the values are checked: "--help --type x" shows the
    // help, while an unknown option beside --help is still an error.
    if (scanned.IsSet(cli::kHelpOption)) return {std::nullopt, 0, cli::HelpText(program)};

    BuildCommand command;
    command.reset = scanned.IsSet(cli::kResetOption);
    const std::string folder = scanned.IsSet(cli::kGameFolderOption) ? scanned.LastValue(cli::kGameFolderOption, "")
                                                                      : storedGameFolder();
    // An empty folder, from either source, is not made absolute and leaves gameFolder as
    // BuildOptions set it.
    if (!folder.empty()) command.options.gameFolder = AbsoluteFolder(folder);

    // "Login" and "LOGIN" are accepted like "login"; the error quotes the word in lower case.
    const std::string typeName = AsciiLowerCase(scanned.LastValue(cli::kTypeOption, cli::kDefaultType));
    if (typeName != "gameplay" && typeName != "login") return usage("Unknown playlist type: " + typeName);
    command.options.type = typeName == "gameplay" ? PlaylistType::Gameplay : PlaylistType::LoginScreen;

    const std::optional<int> size = WholeNumber(scanned.LastValue(cli::kMaxSizeOption, cli::kDefaultMaxSize));
    // MaxSizeError holds a message when the size is refused, so 0 and 513 end here. It is asked
    // only once a number was read.
    if (!size || MaxSizeError(*size)) return usage("--max-size-mb takes a whole number from 1 to 512.");
    command.options.maxSizeMb = *size;

    command.options.allowVbr = scanned.IsSet(cli::kAllowVbrOption);
    command.options.useFileNames = scanned.IsSet(cli::kUseFileNamesOption);
    command.options.convert = scanned.IsSet(cli::kConvertOption);
    command.options.evenLoudness = scanned.IsSet(cli::kEvenLoudnessOption);
    const std::optional<double> target =
        LoudnessNumber(scanned.LastValue(cli::kLoudnessTargetOption, cli::kDefaultLoudnessTarget));
    // The limits in the message are plain text, so they must change together with this range
    // check.
    if (!target || !IsLoudnessTargetInRange(*target)) {
        return usage("--loudness-target takes a loudness in LUFS from -30 to -10.");
    }
    command.options.loudnessTarget = *target;
    command.shuffle = scanned.IsSet(cli::kShuffleOption);
    command.options.log.m_bSaveLog = scanned.IsSet(cli::kSaveLogOption) ? 1 : 0;
    command.options.log.m_bDebug = scanned.IsSet(cli::kDebugOption) ? 1 : 0;
    // The default is worked out only when no name is given. A given name is passed on without
    // being checked here, and the reason records where the choice came from.
    if (scanned.IsSet(cli::kCodePageOption)) {
        command.options.codePage = scanned.LastValue(cli::kCodePageOption, "");
        command.options.codePageReason = "from --code-page";
    } else {
        const CodePageChoice choice = DefaultPlaylistCodePage();
        command.options.codePage = choice.name;
        command.options.codePageReason = choice.reason;
    }
    command.paths = std::move(scanned.paths);
    // Tested after the values, so a bad --type is reported before a stray path. Refusing the paths
    // keeps a mistyped build from emptying the folder instead.
    if (command.reset && !command.paths.empty()) return usage("--reset takes no PATH.");
    // A build of nothing would empty the playlist: that is what --reset is for.
    if (!command.reset && command.paths.empty()) {
        return usage("No PATH given: name the MP3 and Ogg files or folders to build from, or use --reset to empty "
                     "the music folder.");
    }
    return {command, 0, {}};
}

}  // namespace harvola::cli
