#pragma once
// What a build or a reset came to. Errors are values: they say what failed
// and why, and a front end decides how to show them.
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

struct JobResult {
    std::optional<JobError> error;  // empty: the job did all it set out to do

    bool Succeeded() const { return !error; }
    static JobResult Done() { return {}; }
    static JobResult Failed(JobError::Kind kind, std::string message, std::string path = {},
                            bool inStatusLines = false) {
        return {JobError{kind, std::move(message), std::move(path), inStatusLines}};
    }
};

}  // namespace harvola
