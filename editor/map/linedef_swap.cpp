// Moving every LineDef page out of conventional memory for the length of one
// memory-hungry window, to extended memory or to the swap file, and back.
#include <cstring>

#include "editor/map/em_map.h"
#include "editor/map/map_host.h"
#include "editor/map/xms_state.h"
#include "platform/memory.h"
#include "platform/xms.h"

namespace em_map {

// The name is kept even when the open fails, so a later swapLineDefsOut tries the same one again.
// Returns 0 on success.
int Store::openSwapFile(const std::string& name) {
    swapFile_.close();
    swapFileName_ = name;
    return swapFile_.open(name, platform::dosfs::OpenMode::Create);
}

void Store::closeSwapFile(bool removeFile) {
    // Pages still swapped out come back first; closing the file before that would lose the ones
    // written to it.
    if (swapped_) swapLineDefsIn();
    const bool wasOpen = swapFile_.isOpen();
    swapFile_.close();
    if (removeFile && wasOpen && !swapFileName_.empty()) platform::dosfs::removeFile(swapFileName_);
}

// Until swapLineDefsIn runs, the pages moved here are gone from lines_, so no LineDef on them may
// be touched. A second call in a row does nothing.
void Store::swapLineDefsOut() {
    if (swapped_ || swapDisabled_) return;
    if (!swapFile_.isOpen() && openSwapFile(swapFileName_.empty() ? "MAPDSWAP.$$$" : swapFileName_) != 0)
        fatalExit("Error in map/memory-swap file.");
    if (swapFile_.seek(0) != 0) fatalExit("Error in map/memory-swap file.");
    std::array<std::byte, kLineDefPageBytes> buf{};
    swapFilePages_ = 0;
    // Inclusive: when count is an exact multiple of kLineDefsPerPage, last names the page after
    // the final full one, which has() passes over if it was not allocated.
    const int last = lines_.count / kLineDefsPerPage;
    for (int p = 0; p <= last && p < kLargePageTable; ++p) {
        if (!lines_.has(p)) continue;
        for (int s = 0; s < kLineDefsPerPage; ++s)
            encode(buf.data() + static_cast<std::size_t>(s) * kLineDefBytes, (*lines_.pages[p])[s]);
        SwappedPage sp;
        sp.present = true;
        if (xms::available()) {
            std::uint8_t err = 0;
            // A zero handle is not fatal: the error is noted and this page goes to the swap file
            // instead.
            const std::uint16_t h = platform::xms::allocate(2, err);
            if (h != 0) {
                platform::xms::MoveRecord r{};
                r.length = kLineDefPageBytes;
                // Handle 0 stands for conventional memory, and the offset is then buf's address;
                // swapLineDefsIn does the same for its destination.
                r.sourceHandle = 0;
                r.sourceOffset = reinterpret_cast<std::uintptr_t>(buf.data());
                r.destHandle = h;
                r.destOffset = 0;
                const std::uint8_t merr = platform::xms::move(r);
                if (merr != 0) {
                    xms::setLastError(merr);
                    platform::xms::release(h);
                    fatalExit("XMS:" + xms::errorText(merr));
                }
                sp.xms = true;
                sp.handle = h;
            } else {
                xms::setLastError(err);
            }
        }
        if (!sp.xms) {
            // Pages follow one another with no page number written. If pages 0 and 2 go to the
            // file and 1 to extended memory, the file holds 0, then 2, so swapLineDefsIn has to
            // read in the same rising order.
            if (swapFile_.write(buf) != 0) fatalExit("Error writing to map/memory-swap file.");
            ++swapFilePages_;
        }
        swappedPages_[p] = sp;
        lines_.pages[p].reset();
        platform::memory::release(kLineDefPageBytes);
    }
    swapped_ = true;
}

void Store::swapLineDefsIn() {
    if (!swapped_) return;
    if (swapFilePages_ > 0 && swapFile_.seek(0) != 0) fatalExit("Error in map/memory-swap file.");
    std::array<std::byte, kLineDefPageBytes> buf{};
    for (int p = 0; p < kLargePageTable; ++p) {
        SwappedPage& sp = swappedPages_[p];
        if (!sp.present) continue;
        // Takes back the bytes that swapLineDefsOut released, before the page is allocated again.
        if (!platform::memory::reserve(kLineDefPageBytes)) fatalExit("Out of memory.");
        if (sp.xms) {
            platform::xms::MoveRecord r{};
            r.length = kLineDefPageBytes;
            r.sourceHandle = sp.handle;
            r.sourceOffset = 0;
            r.destHandle = 0;
            r.destOffset = reinterpret_cast<std::uintptr_t>(buf.data());
            const std::uint8_t merr = platform::xms::move(r);
            // Released before merr is looked at, so the block is given back on a failed move too.
            platform::xms::release(sp.handle);
            if (merr != 0) {
                xms::setLastError(merr);
                fatalExit("XMS:" + xms::errorText(merr));
            }
        } else if (!swapFile_.readExact(buf)) {
            fatalExit("Error in map/memory-swap file.");
        }
        lines_.pages[p] = std::make_unique<decltype(lines_)::Page>();
        for (int s = 0; s < kLineDefsPerPage; ++s)
            decode(buf.data() + static_cast<std::size_t>(s) * kLineDefBytes, (*lines_.pages[p])[s]);
        sp = SwappedPage{};
    }
    swapFilePages_ = 0;
    swapped_ = false;
}

}  // namespace em_map
