#pragma once
// A failed file operation that ends the running handler. The handler
// boundary (window or command line) shows what() to the user.
#include <stdexcept>
#include <string>

namespace harvola::platform {

class FileError : public std::runtime_error {
public:
    FileError(std::string message, std::string path, std::string reason = {})
        : std::runtime_error(std::move(message)), path_(std::move(path)), reason_(std::move(reason)) {}
    [[nodiscard]] const std::string& Path() const { return path_; }
    // The system's own words for the failure ("No space left on device"),
    // for a message that names the file itself; empty when there are none.
    [[nodiscard]] const std::string& Reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// Text of the system's description of an errno value.
[[nodiscard]] std::string ErrorText(int errorNumber);

}  // namespace harvola::platform
