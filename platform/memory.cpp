/*
 * Counts bytes against a budget without allocating anything: reserve and release move one shared
 * total, and the free figures are worked out from it and the budget at the call.
 */
#include "platform/memory.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::memory {
namespace {

constexpr std::uint32_t kDefaultBudget = 600000;

struct State {
    bool init = false;
    std::uint32_t budget = kDefaultBudget;
    std::uint32_t used = 0;
};

// The environment is read on the first access alone, so a later setBudget is not undone. Text
// after the digits, or a value above 0xFFFFFFFF, leaves the default.
State& state() {
    static State s;
    if (!s.init) {
        s.init = true;
        if (const char* v = std::getenv("TARVO_CONVMEM")) {
            char* end = nullptr;
            unsigned long b = std::strtoul(v, &end, 10);
            if (end != v && *end == '\0' && b <= 0xFFFFFFFFul) s.budget = static_cast<std::uint32_t>(b);
        }
    }
    return s;
}

}  // namespace

std::uint32_t budget() { return state().budget; }

void setBudget(std::uint32_t bytes) { state().budget = bytes; }

std::uint32_t freeBytes() {
    const State& s = state();
    // setBudget may go below what is already used; this gives 0 then, not an unsigned wrap.
    return s.budget > s.used ? s.budget - s.used : 0;
}

std::uint32_t largestFreeBlock() { return freeBytes(); }

bool reserve(std::uint32_t bytes) {
    if (bytes > freeBytes()) return false;
    state().used += bytes;
    return true;
}

void release(std::uint32_t bytes) {
    State& s = state();
    s.used = bytes > s.used ? 0 : s.used - bytes;
}

void keepHeapLean() {
#if defined(__GLIBC__)
    // A heap per thread keeps what each thread freed; a moving threshold
    // keeps large freed blocks inside the heap.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace platform::memory
