// harvola-build as the system starts it: a program of the C library alone,
// running within a millisecond. It holds the stop signals back, loads the
// program proper (harvola-build.so, with Qt, FFmpeg and the libraries they
// need, which takes tens of milliseconds) and runs it; the program takes the
// signals over and lets them through, so one that came meanwhile is a stop
// request like any other.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "platform/Interruption.h"

int main(int argc, char* argv[]) {
    harvola::platform::HoldInterruptSignals();
    harvola::platform::FailWritesInsteadOfSignals();
    // Found through the RUNPATH: beside this program, or in lib/harvola.
    void* program = dlopen("harvola-build.so", RTLD_NOW | RTLD_LOCAL);
    void* entry = program ? dlsym(program, "HarvolaBuildMain") : nullptr;
    if (entry == nullptr) {
        std::fprintf(stderr, "harvola-build: cannot load the program: %s\n", dlerror());
        return 127;
    }
    int (*run)(int, char**) = nullptr;
    std::memcpy(&run, &entry, sizeof run);
    return run(argc, argv);
}
