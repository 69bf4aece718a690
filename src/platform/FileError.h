#pragma once
// A failed file operation that ends the running handler. The handler
// boundary (window or command line) shows what() to the user.
#include <stdexcept>
#include <string>

namespace platform {

class FileError : public std::runtime_error {
public:
    FileError(std::string message, std::string path)
        : std::runtime_error(std::move(message)), path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Text of the system's description of an errno value.
std::string ErrorText(int errorNumber);

}  // namespace platform
