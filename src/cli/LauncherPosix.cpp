// harvola-build as the system starts it: a program of the C library alone,
// running within a millisecond. It holds the stop signals back, loads the
// program proper (harvola-build.so, with Qt and the libraries it needs,
// which takes milliseconds) and runs it; the program takes the
// signals over and lets them through, so one that came meanwhile is a stop
// request like any other.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/Interruption.h"

namespace {

// Beside this program (the build tree), else where it is installed
// (HARVOLA_PROGRAM_DIR). No search path is set, so no other file can stand
// in for it.
void* LoadProgram() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
        if (char* slash = std::strrchr(self, '/')) {
            char beside[PATH_MAX];
            *slash = '\0';
            if (std::snprintf(beside, sizeof beside, "%s/harvola-build.so", self) < static_cast<int>(sizeof beside) &&
                access(beside, F_OK) == 0) {
                return dlopen(beside, RTLD_NOW | RTLD_LOCAL);
            }
        }
    }
    return dlopen(HARVOLA_PROGRAM_DIR "/harvola-build.so", RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

int main(int argc, char* argv[]) {
    harvola::platform::HoldInterruptSignals();
    harvola::platform::FailWritesInsteadOfSignals();
    void* program = LoadProgram();
    void* entry = program ? dlsym(program, "HarvolaBuildMain") : nullptr;
    if (entry == nullptr) {
        std::fprintf(stderr, "harvola-build: cannot load the program: %s\n", dlerror());
        return 127;
    }
    int (*run)(int, char**) = nullptr;
    std::memcpy(&run, &entry, sizeof run);
    return run(argc, argv);
}
