#pragma once
// The one boundary between the code that throws (platform::FileError: a
// failed read, write or close ends what it was doing; and what the system
// refuses, memory above all) and the front ends, which take failures as
// values: the window shows one in an error box (PlaylistSession),
// harvola-build on standard error, exiting non-zero. Nothing passes it, so
// no failure ends the program.
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/FileError.h"
#include "playlist/JobResult.h"

namespace harvola {

inline constexpr const char* kOutOfMemory =
    "Harvola ran out of memory and stopped what it was doing: the system, or a limit set on Harvola, refused it "
    "more. Close other programs or raise the limit, then try again.";

// The failure as the user is told it: the error's message and its file.
[[nodiscard]] inline JobError FileFailure(const platform::FileError& error) {
    return JobError{JobError::Kind::FileFailure, error.what(), error.Path()};
}

// Runs work to its end; a FileError that escapes it ends it and comes back
// as the failure for the user. Everything else passes on.
template <typename Work>
[[nodiscard]] std::optional<JobError> CatchFileError(Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (const platform::FileError& error) {
        return FileFailure(error);
    }
    return std::nullopt;
}

// What the system refused, in words a player follows.
[[nodiscard]] inline JobError SystemRefusal(const std::string& what) {
    return JobError{JobError::Kind::SystemRefused,
                    "The system refused Harvola something it needed (" + what +
                        "), so it stopped what it was doing. Close other programs or raise the limits set on "
                        "Harvola, then try again.",
                    {}};
}

// Runs work to its end; a failure that escapes it ends it and comes back.
template <typename Work>
[[nodiscard]] std::optional<JobError> CatchFileFailure(Work&& work) {
    try {
        return CatchFileError(std::forward<Work>(work));
    } catch (const std::bad_alloc&) {
        return JobError{JobError::Kind::SystemRefused, kOutOfMemory, {}};
    } catch (const std::system_error& error) {
        return SystemRefusal(error.code().message());
    } catch (const std::exception& error) {
        return SystemRefusal(error.what());
    } catch (...) {
        return SystemRefusal("an unknown error");
    }
}

}  // namespace harvola
