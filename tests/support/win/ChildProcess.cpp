#include "support/win/ChildProcess.h"

#include <filesystem>

#include "platform/win/WideText.h"

using namespace harvola;

namespace fixtures::win {

namespace {

namespace fs = std::filesystem;
using platform::win::Widen;

// An argument after the program name, quoted when it must be: backslashes
// are literal unless they come before a quote, where each is doubled and the
// quote escaped; the closing quote doubles the backslashes before it.
std::wstring QuotedArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(2 * backslashes + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// A handle the child inherits as its standard output or error.
HANDLE InheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::wstring CommandLine(const std::vector<std::string>& argv) {
    std::wstring line;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::wstring arg = Widen(argv[i]);
        if (i == 0) {
            // The program name ends at the next blank, or at the closing quote.
            line += arg.find_first_of(L" \t") == std::wstring::npos && !arg.empty() ? arg : L"\"" + arg + L"\"";
        } else {
            line += L" " + QuotedArgument(arg);
        }
    }
    return line;
}

std::wstring ProgramFile(const std::string& exe, const std::string& workDir) {
    fs::path file(Widen(exe));
    if (file.is_relative()) file = fs::path(Widen(workDir)) / file;
    if (!file.has_extension()) file += L".exe";
    return file.lexically_normal().wstring();
}

Child StartChild(const std::string& exe, const std::vector<std::string>& args, const std::string& workDir,
                 const std::string& outPath, const std::string& errPath) {
    Child child;
    HANDLE out = InheritableFile(outPath);
    HANDLE err = InheritableFile(errPath);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                            nullptr);
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE || in == INVALID_HANDLE_VALUE) {
        child.why = "cannot open the output files " + outPath + " and " + errPath;
    } else {
        std::vector<std::string> argv = {exe};
        argv.insert(argv.end(), args.begin(), args.end());
        std::wstring line = CommandLine(argv);
        const std::wstring program = ProgramFile(exe, workDir);
        const std::wstring folder = Widen(workDir);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = in;
        start.hStdOutput = out;
        start.hStdError = err;
        PROCESS_INFORMATION info{};
        // The files are closed again at once below, so no later child
        // inherits them.
        // Wine now and then refuses a start with ERROR_INTERNAL_ERROR while
        // many programs come and go; the same call succeeds a moment later.
        bool started = false;
        for (int attempt = 0; attempt < 5 && !started; ++attempt) {
            if (attempt > 0) Sleep(100);
            started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                     folder.c_str(), &start, &info);
            if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
        }
        if (started) {
            CloseHandle(info.hThread);
            child.process = info.hProcess;
            child.processId = info.dwProcessId;
        } else {
            child.why = "cannot start " + exe + ": " + platform::win::LastErrorText();
        }
    }
    for (HANDLE h : {out, err, in}) {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    return child;
}

int ExitStatus(HANDLE process) {
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) return -1;
    return static_cast<int>(code);
}

}  // namespace fixtures::win
