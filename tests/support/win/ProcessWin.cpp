// RunProgram on Windows: CreateProcessW, output caught in files.
#include "support/Process.h"

#include <filesystem>

#include "support/Fixtures.h"
#include "support/win/ChildProcess.h"

namespace fixtures {

// Blocks until the program ends. Refused options, a failed start and a timeout all come back as
// text in err, with the status left at its default.
ProcessOutcome RunProgram(const std::string& exe, const std::vector<std::string>& args,
                          const std::string& /*configHome: the registry holds the settings*/,
                          const std::string& workDir, const std::string& outDir, const RunOptions& options) {
    ProcessOutcome outcome;
    // Checked before anything is started, so a refused run creates no output files.
    if (options.unprivileged || options.fileSizeLimit != kNoFileSizeLimit || !options.environment.empty()) {
        outcome.err = "RunProgram: no user \"nobody\", file size limit or environment of its own on Windows";
        return outcome;
    }
    const std::string outPath = outDir + "/stdout.txt", errPath = outDir + "/stderr.txt";
    win::Child child = win::StartChild(exe, args, workDir, outPath, errPath);
    if (child.process == nullptr) {
        outcome.err = child.why;
        return outcome;
    }
    // A program that never ends fails its test instead of holding up the rest.
    constexpr DWORD kPatience = 300 * 1000;
    // The wait is in milliseconds: 300 * 1000 is the 300 s named in the message below.
    if (WaitForSingleObject(child.process, kPatience) != WAIT_OBJECT_0) {
        TerminateProcess(child.process, 137);
        // TerminateProcess only begins the ending; this wait lasts until the process is really
        // gone.
        WaitForSingleObject(child.process, INFINITE);
        CloseHandle(child.process);
        outcome.err = exe + " did not end within 300 s and was stopped";
        return outcome;
    }
    outcome.status = win::ExitStatus(child.process);
    CloseHandle(child.process);
    outcome.out = TextWithLf(ReadBytes(outPath));
    outcome.err = TextWithLf(ReadBytes(errPath));
    return outcome;
}

std::string BesideTestProgram(const std::string& name) {
    std::wstring self(MAX_PATH, L'\0');
    DWORD length = 0;
    // A result equal to the buffer size means the path was cut off, so the buffer doubles (260,
    // 520, 1040) until it fits. A failure returns 0, which also ends the loop and leaves just the
    // bare name.
    while ((length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) == self.size()) {
        self.resize(self.size() * 2);
    }
    self.resize(length);
    // Goes through u8string so that the narrow string holds UTF-8 whatever the system's code page.
    const std::u8string path = (std::filesystem::path(self).parent_path() / name).u8string();
    return std::string(path.begin(), path.end());
}

}  // namespace fixtures
