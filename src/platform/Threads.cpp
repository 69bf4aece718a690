#include "platform/Threads.h"

#include <cerrno>
#include <new>
#include <system_error>

#if defined(__GLIBC__)
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#endif

namespace harvola::platform {

namespace {

// glibc sizes every thread's stack by the stack limit the program started
// with; a small limit would give the workers too little. Under a limit on
// the address space (ulimit -v) what is only reserved counts as much as what
// is used: each thread then gets the least stack, and all share one heap
// where glibc would reserve 64 MiB of address space for each thread's own.
void FitThreadsToTheLimits() {
#if defined(__GLIBC__)
    struct rlimit addressSpace {};
    const bool spaceLimited = getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY;
    if (spaceLimited) mallopt(M_ARENA_MAX, 1);
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) != 0) return;
    size_t size = 0;
    if (pthread_attr_getstacksize(&defaults, &size) == 0 && (size < kLeastThreadStack || spaceLimited) &&
        pthread_attr_setstacksize(&defaults, kLeastThreadStack) == 0) {
        pthread_setattr_default_np(&defaults);
    }
    pthread_attr_destroy(&defaults);
#endif
}

}  // namespace

Result<std::thread> StartThread(std::function<void()> body) {
    static const bool fitted = (FitThreadsToTheLimits(), true);  // once, before the first thread
    (void)fitted;
    try {
        return std::thread(std::move(body));
    } catch (const std::system_error& error) {
        return Fail(error.code() == std::errc::resource_unavailable_try_again ? Error::Kind::TooMany
                                                                              : Error::Kind::Other,
                    error.code().message());
    } catch (const std::bad_alloc&) {
        return Fail(Error::Kind::NoSpace, std::error_code(ENOMEM, std::generic_category()).message());
    }
}

}  // namespace harvola::platform
