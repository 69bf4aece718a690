/*
 * Finds the program's folder through /proc, builds module paths from it, and looks up one symbol
 * in a loaded module, turning the loader's failures into errors.
 */
#include "platform/SharedModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

namespace harvola::platform {

std::string ProgramFolder() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long target short without saying so, so a full buffer counts as failure.
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return {};
    std::string program(path.data(), static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

std::string ProgramModulePath(const std::string& file) {
    const std::string bin = ProgramFolder();
    // Drops the last component of the program's folder: "/usr/bin" becomes "/usr".
    return bin.substr(0, bin.rfind('/')) + "/" HARVOLA_MODULE_DIR "/" + file;
}

Result<void*> LoadModuleSymbol(const std::string& path, const char* symbol) {
    // RTLD_LOCAL: the module's libraries stay its own and resolve nothing of ours.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // dlerror clears its message as it returns it, so it is called once and kept.
        const char* error = dlerror();
        return Fail(Error::Kind::Other, error != nullptr ? error : "it cannot be loaded");
    }
    dlerror();
    void* address = dlsym(module, symbol);
    if (address == nullptr) return Fail(Error::Kind::NotFound, path + " has no " + symbol);
    return address;
}

}  // namespace harvola::platform
