// SPDX-License-Identifier: MIT
// The address-space reserve given back by the new-handler, the default stack of new threads,
// and the address space left under a limit.
#include "model/memory_shortage.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <new>

namespace karvo::model {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The reserve: one anonymous mapping without access, so that it costs address space only, no
// memory. The new-handler may run on any thread; the mapping changes hands by one exchange.
// A new-handler can reach no object, so this is a mutable static of the process.
std::atomic<void*> g_reserve{nullptr};

void* mapReserve() {
    void* p = ::mmap(nullptr, kMemoryReserveBytes, PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// An allocation of operator new failed: the reserve goes, so that what unwinds and reports the
// failure can allocate, and the failure is thrown, once the reserve is gone every time.
void giveReserveBack() {
    void* reserve = g_reserve.exchange(nullptr);
    if (reserve != nullptr) ::munmap(reserve, kMemoryReserveBytes);
    throw std::bad_alloc();
}

}  // namespace

void prepareForMemoryShortage() {
    // A sanitizer's frames are several times larger: its builds keep the system's stacks.
    if (!kSanitized) {
        pthread_attr_t attr;
        if (::pthread_attr_init(&attr) == 0) {
            if (::pthread_attr_setstacksize(&attr, kThreadStackBytes) == 0)
                ::pthread_setattr_default_np(&attr);
            ::pthread_attr_destroy(&attr);
        }
    }
    renewMemoryReserve();
    std::set_new_handler(giveReserveBack);
}

void renewMemoryReserve() {
    if (g_reserve.load() != nullptr) return;
    void* reserve = mapReserve();
    void* none = nullptr;
    if (reserve != nullptr && !g_reserve.compare_exchange_strong(none, reserve))
        ::munmap(reserve, kMemoryReserveBytes);
}

std::optional<std::size_t> addressSpaceLeft() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return {};
    // The first number of statm is the process's whole mapped size, in pages.
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (statm == nullptr) return std::size_t{0};
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    if (!read) return std::size_t{0};
    const unsigned long long used =
        pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
    if (used >= limit.rlim_cur) return std::size_t{0};
    return static_cast<std::size_t>(limit.rlim_cur - used);
}

}  // namespace karvo::model
