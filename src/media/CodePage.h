#pragma once
// Converts the program's UTF-8 text to the single-byte code page the game
// reads its playlist in. Characters the code page lacks, and bytes that are
// not valid UTF-8, become "?".
#include <memory>
#include <string>

class CodePage {
public:
    static constexpr const char* kGameCodePage = "WINDOWS-1252";

    // Throws std::invalid_argument when the system knows no such code page.
    explicit CodePage(const std::string& name = kGameCodePage);
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    std::string Encode(const std::string& utf8);

private:
    struct Converter;
    std::unique_ptr<Converter> converter_;
    bool asciiUnchanged_ = false;  // ASCII text passes through as it is
};
