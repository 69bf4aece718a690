/*
 * Defines kCodePageOption for Windows, with a help text that names the system's own code page.
 */
#include "cli/CommandOptions.h"

namespace harvola::cli {

constexpr CommandOption kCodePageOption{
    "", "code-page", "NAME",
    "Code page of the playlist (default: the system's ANSI code page, or WINDOWS-1252 where the game cannot read "
    "that page)."};

}  // namespace harvola::cli
