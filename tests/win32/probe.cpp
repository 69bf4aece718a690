// Looks into a running Harvola window from outside, for the window tests:
//
//   harvola-probe wait-window CAPTION SECONDS   frame rectangle "left top right bottom"
//   harvola-probe rect CAPTION ID               a control's rectangle on the screen
//   harvola-probe lines CAPTION ID              the lines of list box ID, one a line (UTF-8)
//   harvola-probe text CAPTION ID               a control's text
//   harvola-probe wait-lines CAPTION ID COUNT SECONDS   waits until list box ID holds COUNT lines
//   harvola-probe wait-line CAPTION ID TEXT SECONDS     waits until a line of list box ID is TEXT
//   harvola-probe wait-closed CAPTION SECONDS            waits until the window is gone
//   harvola-probe paint CAPTION                          repaints the window and waits until it has
//
// The window is the top-level dialog (class #32770) with exactly CAPTION, on
// the desktop named by HARVOLA_PROBE_DESKTOP (as in explorer /desktop=NAME),
// else on the probe's own.
// Exit status 0 on success, 1 when the window or condition did not appear.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr,
                        nullptr);
    return result;
}

std::wstring Wide(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
    result.resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
    return result;
}

// Moves onto the named desktop once it exists; until then nothing is found.
bool OnDesktop() {
    static bool entered = false;
    const char* name = std::getenv("HARVOLA_PROBE_DESKTOP");
    if (entered || !name || !*name) return true;
    if (HDESK desktop = OpenDesktopA(name, 0, FALSE, GENERIC_ALL)) entered = SetThreadDesktop(desktop) != FALSE;
    return entered;
}

HWND FindDialog(const std::wstring& caption) {
    return OnDesktop() ? FindWindowW(L"#32770", caption.c_str()) : nullptr;
}

std::wstring ListLine(HWND list, int index) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == LB_ERR ? 0 : static_cast<size_t>(copied));
    return text;
}

void PrintRect(const RECT& rect) {
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
}

int Usage() {
    std::fprintf(stderr, "usage: harvola-probe COMMAND CAPTION ... (see probe.cpp)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    const std::wstring caption = Wide(argv[2]);

    if (command == "wait-window" && argc == 4) {
        const DWORD deadline = GetTickCount() + static_cast<DWORD>(std::atoi(argv[3]) * 1000);
        for (;;) {
            HWND dialog = FindDialog(caption);
            if (dialog && IsWindowVisible(dialog)) {
                RECT frame{};
                GetWindowRect(dialog, &frame);
                PrintRect(frame);
                return 0;
            }
            if (static_cast<LONG>(GetTickCount() - deadline) > 0) return 1;
            Sleep(50);
        }
    }

    if (command == "wait-closed" && argc == 4) {
        const DWORD deadline = GetTickCount() + static_cast<DWORD>(std::atoi(argv[3]) * 1000);
        while (FindDialog(caption)) {
            if (static_cast<LONG>(GetTickCount() - deadline) > 0) return 1;
            Sleep(50);
        }
        return 0;
    }

    HWND dialog = FindDialog(caption);
    if (dialog && command == "paint" && argc == 3) {
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        // Answered only once the window's thread is back in its message loop.
        DWORD_PTR ignored = 0;
        return SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &ignored) ? 0 : 1;
    }
    if (!dialog || argc < 4) return dialog ? Usage() : 1;
    HWND control = GetDlgItem(dialog, std::atoi(argv[3]));
    if (!control) return 1;

    if (command == "rect" && argc == 4) {
        RECT rect{};
        GetWindowRect(control, &rect);
        PrintRect(rect);
        return 0;
    }
    if (command == "text" && argc == 4) {
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
        std::printf("%s\n", Utf8(text).c_str());
        return 0;
    }
    if (command == "lines" && argc == 4) {
        const auto count = static_cast<int>(SendMessageW(control, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) std::printf("%s\n", Utf8(ListLine(control, i)).c_str());
        return 0;
    }
    if (command == "wait-lines" && argc == 6) {
        const int wanted = std::atoi(argv[4]);
        const DWORD deadline = GetTickCount() + static_cast<DWORD>(std::atoi(argv[5]) * 1000);
        while (static_cast<int>(SendMessageW(control, LB_GETCOUNT, 0, 0)) < wanted) {
            if (static_cast<LONG>(GetTickCount() - deadline) > 0) return 1;
            Sleep(50);
        }
        return 0;
    }
    if (command == "wait-line" && argc == 6) {
        const std::wstring wanted = Wide(argv[4]);
        const DWORD deadline = GetTickCount() + static_cast<DWORD>(std::atoi(argv[5]) * 1000);
        for (;;) {
            const auto count = static_cast<int>(SendMessageW(control, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                if (ListLine(control, i) == wanted) return 0;
            }
            if (static_cast<LONG>(GetTickCount() - deadline) > 0) return 1;
            Sleep(50);
        }
    }
    return Usage();
}
