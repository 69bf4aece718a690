#pragma once
// What a build or a reset came to. Errors are values: they say what failed
// and why, and a front end decides how to show them.
#include <cstddef>
#include <optional>
#include <string>

namespace harvola {

struct JobError {
    enum class Kind {
        InvalidOption,  // a setting the job refuses (size limit, code page)
        NoGameFolder,   // no game folder given, or none there
        FileFailure,    // a file operation failed part-way
        SystemRefused,  // the system refused what the job needed: memory, above all
        Busy,           // another build or reset is writing the same music folder
        Refused,        // the job would have had to act through a link
        Interrupted,    // a stop was requested (SIGINT, SIGTERM)
        TracksLeftOut,  // the build finished, but some tracks could not be read or copied
    };
    Kind kind;
    std::string message;  // for the user: what failed and why
    std::string path;     // the file or folder it concerns, when there is one
    bool inStatusLines = false;  // the message was already logged as a status line
};

// The tracks a finished build left out of its playlist, by reason.
struct LeftOutCounts {
    size_t tooLarge = 0;
    size_t vbr = 0;         // VBR encoded, not allowed
    size_t noAudio = 0;
    size_t failed = 0;      // could not be read, converted or copied

    [[nodiscard]] bool Any() const { return tooLarge + vbr + noAudio + failed > 0; }
};

struct JobResult {
    // Whether a failure's message is among the status lines already.
    enum class Logged { NotYet, InStatusLines };

    std::optional<JobError> error;  // empty: the job did all it set out to do
    LeftOutCounts leftOut = {};     // of a build that came to its end

    [[nodiscard]] bool Succeeded() const { return !error; }
    [[nodiscard]] static JobResult Done() { return {}; }
    [[nodiscard]] static JobResult Failed(JobError::Kind kind, std::string message, std::string path = {},
                                          Logged logged = Logged::NotYet) {
        return {JobError{kind, std::move(message), std::move(path), logged == Logged::InStatusLines}};
    }
};

}  // namespace harvola
