/*
 * Keeps the screen under a window until the window closes. Saving first makes sure enough memory
 * is free, swapping the LineDefs out if needed, then grabs the area as one piece in memory or as
 * four pieces written to a file. Restoring puts the pieces back in the same order, releases the
 * reserved memory, and brings the LineDefs and the dialog state back.
 */
#include "editor/map/background_save.h"

#include <cstring>

#include "editor/map/em_map.h"
#include "editor/map/map_host.h"
#include "platform/memory.h"

namespace em_map {

BackgroundSaver& backgroundSaver() {
    static BackgroundSaver b;
    return b;
}

bool BackgroundSaver::save(Kind kind, int mapCentreX) {
    if (!saved_) {
        if (hooks.saveDialogState) hooks.saveDialogState();
        if (platform::memory::largestFreeBlock() < kMinimumFree) store().swapLineDefsOut();
    }
    // Measured again after the swap; if memory is still short, the LineDefs return before the
    // refusal, so the map stays usable.
    if (platform::memory::largestFreeBlock() < kMinimumFree) {
        store().swapLineDefsIn();
        saved_ = false;
        return false;
    }
    pieces_.clear();
    auto grab = [&](int x1, int y1, int x2, int y2) {
        Piece p;
        p.x = x1;
        p.y = y1;
        p.image = hooks.getImage ? hooks.getImage(x1, y1, x2, y2) : std::vector<std::uint8_t>{};
        p.size = static_cast<std::uint32_t>(p.image.size());
        return p;
    };
    // The calculator's smaller area is kept in memory whatever is free; help goes to the file when
    // the largest block is from 16384 to 65535 bytes.
    if (kind == Calculator || platform::memory::largestFreeBlock() >= kHelpInMemory) {
        const Piece p = kind == Calculator ? grab(mapCentreX - 100, 165, mapCentreX + 100, 315)
                                           : grab(mapCentreX - 200, 90, mapCentreX + 200, 390);
        // A refused reservation is noted as 0, so restoring releases nothing.
        reserved_ = platform::memory::reserve(p.size) ? p.size : 0;
        pieces_.push_back(p);
        place_ = Place::Memory;
    } else {
        // Four quarters of 200 by 150 through one buffer, one after another.
        if (!file_.isOpen()) {
            if (file_.open(fileName, platform::dosfs::OpenMode::Create) != 0) fatalExit("Error in map/memory-swap file.");
        } else if (file_.seek(0) != 0) {
            fatalExit("Error in map/memory-swap file.");
        }
        const int left = mapCentreX - 200, top = 240 - 150;
        const int xs[4] = {left, left + 200, left, left + 200};
        const int ys[4] = {top, top, top + 150, top + 150};
        for (int q = 0; q < 4; ++q) {
            // Both corners are included, so adding 199 and 149 gives 200 by 150 pixels.
            Piece p = grab(xs[q], ys[q], xs[q] + 199, ys[q] + 149);
            std::vector<std::byte> b(p.image.size());
            if (!b.empty()) std::memcpy(b.data(), p.image.data(), b.size());
            if (file_.write(b) != 0) fatalExit("Error writing to map/memory-swap file.");
            // The pixels are dropped but the size stays, since restoring needs it to know how many
            // bytes to read for this piece.
            p.image.clear();
            pieces_.push_back(p);
        }
        file_.seek(0);
        place_ = Place::File;
    }
    saved_ = true;
    return true;
}

void BackgroundSaver::restore() {
    if (!saved_) return;
    if (place_ == Place::File && file_.seek(0) != 0) fatalExit("Error in map/memory-swap file.");
    // The file holds no positions or lengths of its own, so the pieces must be read in the order
    // they were written.
    for (Piece& p : pieces_) {
        if (place_ == Place::File) {
            std::vector<std::byte> b(p.size);
            if (!file_.readExact(b)) fatalExit("Error in map/memory-swap file.");
            p.image.resize(p.size);
            if (p.size) std::memcpy(p.image.data(), b.data(), p.size);
        }
        if (hooks.putImage) hooks.putImage(p.x, p.y, p.image);
    }
    pieces_.clear();
    if (reserved_) platform::memory::release(reserved_);
    reserved_ = 0;
    store().swapLineDefsIn();
    if (hooks.restoreDialogState) hooks.restoreDialogState();
    saved_ = false;
    place_ = Place::None;
}

void BackgroundSaver::closeAndDelete() {
    if (file_.isOpen()) {
        file_.close();
        platform::dosfs::removeFile(fileName);
    }
}

}  // namespace em_map
