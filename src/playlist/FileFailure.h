#pragma once
// The one boundary between the code that throws platform::FileError (a
// failed read, write or close ends what it was doing) and the front ends,
// which take failures as values: the window shows one in an error box
// (PlaylistSession), harvola-build on standard error.
#include <optional>
#include <utility>

#include "platform/FileError.h"
#include "playlist/JobResult.h"

namespace harvola {

// The failure as the user is told it: the error's message and its file.
inline JobError FileFailure(const platform::FileError& error) {
    return JobError{JobError::Kind::FileFailure, error.what(), error.Path()};
}

// Runs work to its end; a FileError that escapes it ends it and comes back.
template <typename Work>
std::optional<JobError> CatchFileFailure(Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (const platform::FileError& error) {
        return FileFailure(error);
    }
    return std::nullopt;
}

}  // namespace harvola
