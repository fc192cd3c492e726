/*
 * Keeps extended memory as ordinary heap blocks, named by 16-bit handles and counted against a
 * capacity in KB. allocate() and release() keep usedKB in step with the blocks, and move() checks
 * both ends before it copies a byte. Everything goes through state(), whose first call reads the
 * environment and builds the handle table.
 */
#include "platform/xms.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::xms {
namespace {

constexpr std::uint32_t kDefaultKB = 65536;
constexpr std::size_t kHandles = 4096;

struct State {
    bool init = false;
    std::uint32_t capacityKB = kDefaultKB;
    std::uint32_t usedKB = 0;
    // Slot h-1 holds handle h; an empty pointer is a free handle.
    std::vector<std::unique_ptr<std::vector<std::byte>>> blocks;
};

State& state() {
    static State s;
    if (!s.init) {
        s.init = true;
        if (const char* v = std::getenv("TARVO_XMS_KB")) {
            char* end = nullptr;
            unsigned long kb = std::strtoul(v, &end, 10);
            // The whole text must be a number: "64k" or an empty value keeps the default. 4194303
            // KB is the largest size whose byte count fits 32 bits, and 0 is accepted and switches
            // the driver off.
            if (end != v && *end == '\0' && kb <= 4194303ul) s.capacityKB = static_cast<std::uint32_t>(kb);
        }
        s.blocks.resize(kHandles);
    }
    return s;
}

// Null for handle 0, a number beyond the table and a free slot alike, so callers need one test.
std::vector<std::byte>* block(std::uint16_t h) {
    State& s = state();
    if (h == 0 || h > s.blocks.size()) return nullptr;
    return s.blocks[h - 1].get();
}

}  // namespace

bool present() { return state().capacityKB != 0; }

// Frees every block, so handles given out earlier become invalid. Fetching state() first means the
// environment has been read and cannot replace kb later.
void setCapacityKB(std::uint32_t kb) {
    State& s = state();
    s.blocks.clear();
    s.blocks.resize(kHandles);
    s.usedKB = 0;
    s.capacityKB = kb;
}

std::uint32_t freeKB() {
    State& s = state();
    return s.capacityKB > s.usedKB ? s.capacityKB - s.usedKB : 0;
}

std::uint32_t largestFreeKB() { return freeKB(); }

std::uint16_t allocate(std::uint32_t kb, std::uint8_t& error) {
    State& s = state();
    if (!present()) {
        error = kNotImplemented;
        return 0;
    }
    if (kb > freeKB()) {
        error = kOutOfMemory;
        return 0;
    }
    for (std::size_t i = 0; i < s.blocks.size(); ++i) {
        // The lowest free slot wins, so released numbers are used again. A request for 0 KB also
        // takes a slot, with an empty block.
        if (!s.blocks[i]) {
            s.blocks[i] = std::make_unique<std::vector<std::byte>>(static_cast<std::size_t>(kb) * 1024);
            // Counted after the block exists, so an allocation that throws leaves usedKB right.
            s.usedKB += kb;
            error = kOk;
            return static_cast<std::uint16_t>(i + 1);
        }
    }
    error = kOutOfHandles;
    return 0;
}

std::uint8_t release(std::uint16_t handle) {
    if (!present()) return kNotImplemented;
    std::vector<std::byte>* b = block(handle);
    if (!b) return kInvalidHandle;
    State& s = state();
    // The size must be read before the reset below destroys the block.
    s.usedKB -= static_cast<std::uint32_t>(b->size() / 1024);
    s.blocks[handle - 1].reset();
    return kOk;
}

std::uint8_t move(const MoveRecord& r) {
    if (!present()) return kNotImplemented;
    if (r.length & 1) return kInvalidLength;
    std::byte* src = nullptr;
    std::byte* dst = nullptr;
    if (r.sourceHandle == 0) {
        if (r.sourceOffset == 0 && r.length != 0) return kInvalidSourceOffset;
        src = reinterpret_cast<std::byte*>(r.sourceOffset);
    } else {
        std::vector<std::byte>* b = block(r.sourceHandle);
        if (!b) return kInvalidSourceHandle;
        if (r.sourceOffset > b->size()) return kInvalidSourceOffset;
        // The offset test above keeps this subtraction from wrapping. In a 1024-byte block, offset
        // 1024 passes that test but leaves room for length 0 only.
        if (r.length > b->size() - r.sourceOffset) return kInvalidLength;
        src = b->data() + r.sourceOffset;
    }
    if (r.destHandle == 0) {
        if (r.destOffset == 0 && r.length != 0) return kInvalidDestOffset;
        dst = reinterpret_cast<std::byte*>(r.destOffset);
    } else {
        std::vector<std::byte>* b = block(r.destHandle);
        if (!b) return kInvalidDestHandle;
        if (r.destOffset > b->size()) return kInvalidDestOffset;
        if (r.length > b->size() - r.destOffset) return kInvalidLength;
        dst = b->data() + r.destOffset;
    }
    // Both ends may lie in the same block and overlap, which memmove() allows.
    if (r.length != 0) std::memmove(dst, src, r.length);
    return kOk;
}

}  // namespace platform::xms
