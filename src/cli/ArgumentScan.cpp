#include "cli/ArgumentScan.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <utility>

namespace harvola::cli {

namespace {

// What CLI11 records for a use of a switch without "=value"; any other value
// was written after an '=', which a switch does not take.
constexpr std::string_view kBareSwitch = "\x01";
constexpr std::string_view kEndOfOptions = "--";

bool IsSwitch(const CommandOption& option) { return option.valueName.empty(); }

// "-h{\x01},--help{\x01}" or "--type": CLI11's names, with a switch's value
// for a bare use in braces.
std::string Declaration(const CommandOption& option) {
    const std::string bare = IsSwitch(option) ? "{" + std::string(kBareSwitch) + "}" : "";
    std::string names;
    if (!option.shortName.empty()) names += "-" + std::string(option.shortName) + bare + ",";
    return names + "--" + std::string(option.longName) + bare;
}

bool IsKnownShortName(std::string_view name) {
    return std::any_of(kOptions.begin(), kOptions.end(),
                       [name](const CommandOption* option) { return option->shortName == name && !name.empty(); });
}

// The unknown option names in a word CLI11 left over: "--name=value" holds
// one; "-abc" holds one per character, a known one-letter option excepted.
void AddUnknownNames(const std::string& word, std::vector<std::string>& names) {
    if (word.starts_with("--")) {
        const size_t end = std::min(word.find('='), word.size());
        names.push_back(word.substr(2, end - 2));
        return;
    }
    for (size_t start = 1; start < word.size();) {
        size_t end = start + 1;
        while (end < word.size() && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80) ++end;  // UTF-8 tail
        std::string name = word.substr(start, end - start);
        if (!IsKnownShortName(name)) names.push_back(std::move(name));
        start = end;
    }
}

std::string UnknownOptionsError(const std::vector<std::string>& names) {
    if (names.size() == 1) return "Unknown option '" + names.front() + "'.";
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return "Unknown options: " + list + ".";
}

bool EndOfOptionsSeen(const CLI::App& app) {
    const std::vector<std::string> leftOver = app.remaining();
    return std::find(leftOver.begin(), leftOver.end(), kEndOfOptions) != leftOver.end();
}

}  // namespace

std::string ScannedArguments::LastValue(const CommandOption& option, std::string_view fallback) const {
    auto found = given.find(option.longName);
    return found == given.end() ? std::string(fallback) : found->second.back();
}

namespace {

using DeclaredOptions = std::vector<std::pair<const CommandOption*, CLI::Option*>>;

// Every option of the table, and the paths, declared on app.
DeclaredOptions DeclareOptions(CLI::App& app, std::vector<std::string>& paths) {
    app.set_help_flag();  // -h and --help are in the table; the caller answers them
    // Options start with "-" on every system: "/music" is a path, also where
    // CLI11 would take it for "/m /u /s /i /c" (its default on Windows).
    app.allow_windows_style_options(false);
    app.allow_extras();   // unknown options are left over and reported together below
    DeclaredOptions options;
    for (const CommandOption* declared : kOptions) {
        CLI::Option* option = IsSwitch(*declared) ? app.add_flag(Declaration(*declared)) : app.add_option(Declaration(*declared));
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        options.emplace_back(declared, option);
    }
    // CLI11 would take "-5.mp3" or "---x" for a path; before "--" such a word
    // is refused as a path and so left over as unknown options.
    app.validate_positionals();
    app.add_option(std::string(kPathsName), paths)
        ->check(CLI::Validator(
            [&app](std::string& word) -> std::string {
                const bool optionLike = word.size() > 1 && word.front() == '-';
                return optionLike && !EndOfOptionsSeen(app) ? "an option, not a path" : "";
            },
            "", "PATH"));
    return options;
}

// A switch given a value: the last such use is the one reported.
std::optional<std::string> SwitchGivenAValue(const CLI::App& app, const DeclaredOptions& options) {
    std::optional<std::string> error;
    std::map<const CLI::Option*, size_t> uses;
    for (const CLI::Option* used : app.parse_order()) {
        const size_t use = uses[used]++;
        for (const auto& [declared, option] : options) {
            if (option == used && IsSwitch(*declared) && option->results().at(use) != kBareSwitch) {
                error = "Unexpected value after '--" + std::string(declared->longName) + "'.";
            }
        }
    }
    return error;
}

}  // namespace

ScannedArguments ScanArguments(const std::vector<std::string>& words) {
    ScannedArguments scanned;
    CLI::App app;
    const DeclaredOptions options = DeclareOptions(app, scanned.paths);
    std::vector<std::string> lastFirst(words.rbegin(), words.rend());  // CLI11 takes the words from the back
    try {
        app.parse(lastFirst);
    } catch (const CLI::ArgumentMismatch&) {
        // Only an option that ends the line runs out of words for its value.
        scanned.error = "Missing value after '" + words.back() + "'.";
        return scanned;
    } catch (const CLI::ParseError& error) {
        scanned.error = error.what();
        return scanned;
    }
    scanned.error = SwitchGivenAValue(app, options);
    if (scanned.error) return scanned;

    std::vector<std::string> unknown;
    for (const std::string& word : app.remaining()) {
        if (word != kEndOfOptions) AddUnknownNames(word, unknown);
    }
    if (!unknown.empty()) {
        scanned.error = UnknownOptionsError(unknown);
        return scanned;
    }
    for (const auto& [declared, option] : options) {
        if (option->count() == 0) continue;
        scanned.given[declared->longName] = IsSwitch(*declared) ? std::vector<std::string>(option->count()) : option->results();
    }
    return scanned;
}

}  // namespace harvola::cli
