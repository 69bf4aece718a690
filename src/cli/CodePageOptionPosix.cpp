/*
 * Defines kCodePageOption for systems where Wine runs the game; the header's extern declaration
 * gives it external linkage.
 */
#include "cli/CommandOptions.h"

namespace harvola::cli {

constexpr CommandOption kCodePageOption{
    "", "code-page", "NAME",
    "Code page of the playlist (default: the ANSI code page Wine gives the game in this locale, or WINDOWS-1252 "
    "where the game cannot read that page)."};

}  // namespace harvola::cli
