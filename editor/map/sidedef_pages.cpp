/*
 * Keeps the map's SideDefs in pages that live either in an extended-memory block or on the heap,
 * and hides the difference behind record and page access. A record index is split into a page and
 * an offset, and the page's flags then choose the path. Heap pages are copied directly, while
 * extended ones pass through the single shared cache, which loadCache() fills and moveOrDie()
 * writes back. Every write to an extended page goes to its block at once, so the cache can be
 * overwritten at any time without saving it first.
 */
#include "editor/map/sidedef_pages.h"

#include <cstring>

#include "editor/map/map_host.h"
#include "editor/map/xms_state.h"
#include "platform/memory.h"
#include "platform/xms.h"

namespace em_map {

SideDefPages::~SideDefPages() { releaseAll(); }

bool SideDefPages::allocate(int k) {
    if (k < 0 || k >= kPages) return false;
    Page& p = pages_[k];
    if (p.present) return true;
    if (xms::available()) {
        std::uint8_t err = 0;
        std::uint16_t h = platform::xms::allocate(2, err);
        if (h != 0) {
            p.present = true;
            p.xms = true;
            p.handle = h;
            // The new block does not hold what the cache may still have under this number.
            if (cachePage_ == k) cachePage_ = kNoPage;
            return true;
        }
        xms::setLastError(err);
    }
    // The budget is charged before the heap is used, and release() gives back the same kPageBytes.
    // A new heap page starts zeroed, so its records do not read as deleted.
    if (!platform::memory::reserve(static_cast<std::uint32_t>(kPageBytes))) return false;
    p.mem = std::make_unique<std::byte[]>(kPageBytes);
    p.present = true;
    p.xms = false;
    return true;
}

void SideDefPages::release(int k) {
    if (!exists(k)) return;
    Page& p = pages_[k];
    if (p.xms) {
        std::uint8_t err = platform::xms::release(p.handle);
        if (err != 0) xms::setLastError(err);
    } else {
        p.mem.reset();
        platform::memory::release(static_cast<std::uint32_t>(kPageBytes));
    }
    p = Page{};
    // A later page k gets a new block: the copy in the cache is no longer its content.
    if (cachePage_ == k) cachePage_ = kNoPage;
}

void SideDefPages::releaseAll() {
    for (int k = 0; k < kPages; ++k) release(k);
    cachePage_ = kNoPage;
}

int SideDefPages::extendedPages() const {
    int n = 0;
    for (const Page& p : pages_) n += (p.present && p.xms) ? 1 : 0;
    return n;
}

// Handle 0 stands for conventional memory, where the offset is the address of the cache itself.
void SideDefPages::moveOrDie(bool toBlock, int k) {
    platform::xms::MoveRecord r{};
    r.length = static_cast<std::uint32_t>(kPageBytes);
    if (toBlock) {
        r.sourceHandle = 0;
        r.sourceOffset = reinterpret_cast<std::uintptr_t>(cache_.data());
        r.destHandle = pages_[k].handle;
        r.destOffset = 0;
    } else {
        r.sourceHandle = pages_[k].handle;
        r.sourceOffset = 0;
        r.destHandle = 0;
        r.destOffset = reinterpret_cast<std::uintptr_t>(cache_.data());
    }
    ++moves_;
    std::uint8_t err = platform::xms::move(r);
    if (err != 0) {
        xms::setLastError(err);
        // The move may have stopped halfway, so the cache must not count as any page if
        // fatalExit() leaves by an exception.
        cachePage_ = kNoPage;
        fatalExit("XMS:" + xms::errorText(err));
    }
}

bool SideDefPages::loadCache(int k) {
    if (cachePage_ == k) return true;
    moveOrDie(false, k);
    cachePage_ = k;
    return true;
}

// Record 130 is on page 2 at offset 60 (130 % 64 = 2, times 30). A last byte of 255 marks a
// deleted record, which is returned as 30 bytes of 255 whatever else its slot holds; readExact()
// skips that test.
void SideDefPages::read(int i, std::byte* out) {
    const int k = i / kPerPage;
    const std::size_t at = static_cast<std::size_t>(i % kPerPage) * kRecordBytes;
    const std::byte* src = nullptr;
    // The sign needs its own test: -1 / 64 is 0 in C++, so exists(k) alone would accept page 0.
    if (i >= 0 && exists(k)) {
        if (pages_[k].xms) {
            loadCache(k);
            src = cache_.data() + at;
        } else {
            src = pages_[k].mem.get() + at;
        }
    }
    if (src == nullptr || src[kRecordBytes - 1] == std::byte{255}) {
        std::memset(out, 255, kRecordBytes);
        return;
    }
    std::memcpy(out, src, kRecordBytes);
}

void SideDefPages::readExact(int i, std::byte* out) {
    const int k = i / kPerPage;
    const std::size_t at = static_cast<std::size_t>(i % kPerPage) * kRecordBytes;
    if (i < 0 || !exists(k)) {
        std::memset(out, 255, kRecordBytes);
        return;
    }
    if (pages_[k].xms) {
        loadCache(k);
        std::memcpy(out, cache_.data() + at, kRecordBytes);
    } else {
        std::memcpy(out, pages_[k].mem.get() + at, kRecordBytes);
    }
}

void SideDefPages::write(int i, const std::byte* in) {
    const int k = i / kPerPage;
    if (i < 0 || !exists(k)) return;
    const std::size_t at = static_cast<std::size_t>(i % kPerPage) * kRecordBytes;
    if (pages_[k].xms) {
        // The whole page is moved back, so the other 63 records must be in the cache before this
        // one is changed.
        loadCache(k);
        std::memcpy(cache_.data() + at, in, kRecordBytes);
        moveOrDie(true, k);
    } else {
        std::memcpy(pages_[k].mem.get() + at, in, kRecordBytes);
    }
}

void SideDefPages::readPage(int k, std::byte* out) {
    if (!exists(k)) {
        std::memset(out, 255, kPageBytes);
        return;
    }
    if (pages_[k].xms) {
        loadCache(k);
        std::memcpy(out, cache_.data(), kPageBytes);
    } else {
        std::memcpy(out, pages_[k].mem.get(), kPageBytes);
    }
}

void SideDefPages::writePage(int k, const std::byte* in) {
    if (!exists(k)) return;
    if (pages_[k].xms) {
        // All 1920 bytes are replaced, so the old page need not be loaded first.
        std::memcpy(cache_.data(), in, kPageBytes);
        cachePage_ = k;
        moveOrDie(true, k);
    } else {
        std::memcpy(pages_[k].mem.get(), in, kPageBytes);
    }
}

}  // namespace em_map
