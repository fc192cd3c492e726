/*
 * Holds a map's things, linedefs, side defs, vertices and sectors in fixed-size pages, and adds,
 * deletes, compacts, loads and saves them. Writers call touch before changing a slot, so that an
 * open change frame keeps the old value. Deleted side defs, vertices and sectors stay in place
 * under a marker and are counted as free, which keeps other records' references valid until a
 * compacting pass renumbers them; things and linedefs are instead replaced by the last record.
 * Each linedef page has a twin page of display records derived from vertices, side defs and
 * sectors. Linedef pages may be swapped out, so passes that change linedefs bring them in first.
 */
#include "editor/map/em_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/document/document.h"
#include "editor/map/map_host.h"
#include "platform/memory.h"
#include "platform/xms.h"

namespace em_map {
namespace {

const char* limitMessage(Kind kind) {
    switch (kind) {
        case Kind::Things: return "*** INTERNAL ERROR: Exceeded maximum THINGS.";
        case Kind::LineDefs: return "*** INTERNAL ERROR: Exceeded maximum LINEDEFS.";
        case Kind::SideDefs: return "*** INTERNAL ERROR: Exceeded maximum SIDEDEFS.";
        case Kind::Vertices: return "*** INTERNAL ERROR: Exceeded maximum VERTEXES.";
        case Kind::Sectors: return "*** INTERNAL ERROR: Exceeded maximum SECTORS.";
    }
    return "";
}

std::uint32_t pageBytes(Kind kind) {
    switch (kind) {
        case Kind::Things: return kThingPageBytes;
        case Kind::LineDefs: return kLineDefPageBytes;
        case Kind::SideDefs: return static_cast<std::uint32_t>(SideDefPages::kPageBytes);
        case Kind::Vertices: return kVertexPageBytes;
        case Kind::Sectors: return kSectorPageBytes;
    }
    return 0;
}

std::int16_t clamp16(double v) {
    double r = std::nearbyint(v);  // halves to the even neighbour
    if (r < -32768.0) r = -32768.0;
    if (r > 32767.0) r = 32767.0;
    return static_cast<std::int16_t>(r);
}

bool sectorDeleted(const Sector& s) { return s.light == kDeletedLight; }
// Only x is tested, so a vertex with this x counts as deleted whatever its y is.
bool vertexDeleted(const Vertex& v) { return v.x == kDeletedCoord; }

}  // namespace

Store::Store() = default;

// reset must come first: it releases the pages and any extended memory handles while the swap
// bookkeeping is still there.
Store::~Store() {
    reset();
    closeSwapFile(false);
}

Store& store() { return doc::current().store(); }

MapState& mapState() { return doc::current().mapState(); }

int Store::perPage(Kind kind) const {
    switch (kind) {
        case Kind::Things: return kThingsPerPage;
        case Kind::LineDefs: return kLineDefsPerPage;
        case Kind::SideDefs: return kSideDefsPerPage;
        case Kind::Vertices: return kVerticesPerPage;
        case Kind::Sectors: return kSectorsPerPage;
    }
    return 1;
}

// The smaller of the table in use and the number of pages that kMaxRecords + 1 records fill, so a
// larger table cannot push indexes past the record limit.
int Store::pageLimit(Kind kind) const {
    return std::min(pageTable_, (kMaxRecords + 1) / perPage(kind));
}

std::uint32_t Store::fullTableBytes() const {
    std::uint32_t total = 0;
    for (Kind kind : kAllKinds) {
        const std::uint32_t extra = kind == Kind::LineDefs ? kDisplayPageBytes : 0;
        total += static_cast<std::uint32_t>(pageLimit(kind)) * (pageBytes(kind) + extra);
    }
    return total;
}

// The new size is put in place before the counts are tested. If one kind holds more records than
// fit, the old size goes back, so a refusal leaves the store as it was.
bool Store::setPageTable(int pages) {
    if (pages != kPageTable && pages != kLargePageTable) return false;
    const int old = pageTable_;
    pageTable_ = pages;
    for (Kind kind : kAllKinds) {
        if (countOf(kind) > capacity(kind)) {
            pageTable_ = old;
            return false;
        }
    }
    return true;
}

// Returns a reference, so code that works on any kind can also set the count through it.
int& Store::countOf(Kind kind) {
    switch (kind) {
        case Kind::Things: return things_.count;
        case Kind::LineDefs: return lines_.count;
        case Kind::SideDefs: return sideCount_;
        case Kind::Vertices: return vertices_.count;
        case Kind::Sectors: return sectors_.count;
    }
    return things_.count;
}

// ---- pages ---------------------------------------------------------------

bool Store::newPage(Kind kind, int k, const char* opName) {
    if (k >= pageLimit(kind)) fatalExit(limitMessage(kind));
    if (kind == Kind::SideDefs) {
        if (sides_.exists(k)) return true;
        if (!sides_.allocate(k)) fatalExit("Out of memory.");
        return true;
    }
    bool present = false;
    switch (kind) {
        case Kind::Things: present = things_.has(k); break;
        case Kind::LineDefs: present = lines_.has(k); break;
        case Kind::Vertices: present = vertices_.has(k); break;
        case Kind::Sectors: present = sectors_.has(k); break;
        default: break;
    }
    if (present) return true;
    // Linedefs are measured against their own constant because their page brings a display page
    // with it. The message gives the shortfall: a need of 1000 with 900 free reports 100 bytes.
    const std::uint32_t need = kind == Kind::LineDefs ? kLineDefCheckBytes : pageBytes(kind);
    const std::uint32_t freeNow = platform::memory::freeBytes();
    if (freeNow < need) {
        fatalExit("Insufficient memory in [" + std::string(opName) + "] by " +
                  std::to_string(need - freeNow) + " bytes.");
    }
    if (!platform::memory::reserve(pageBytes(kind))) fatalExit("Out of memory.");
    switch (kind) {
        case Kind::Things: things_.pages[k] = std::make_unique<decltype(things_)::Page>(); break;
        case Kind::LineDefs:
            if (!platform::memory::reserve(kDisplayPageBytes)) {
                // The linedef page was already reserved, so its bytes are handed back to keep the
                // memory count balanced.
                platform::memory::release(pageBytes(kind));
                fatalExit("Out of memory.");
            }
            lines_.pages[k] = std::make_unique<decltype(lines_)::Page>();
            display_.pages[k] = std::make_unique<decltype(display_)::Page>();
            break;
        case Kind::Vertices: vertices_.pages[k] = std::make_unique<decltype(vertices_)::Page>(); break;
        case Kind::Sectors: sectors_.pages[k] = std::make_unique<decltype(sectors_)::Page>(); break;
        default: break;
    }
    return true;
}

// A page for the loader: no fatal exit on low memory, the load is aborted.
bool Store::loadPage(Kind kind, int k) {
    // Stops while kLoadReserve bytes are still free. Unlike newPage this does not look for an
    // existing page, which is why loadLump releases the kind's pages before it calls here.
    if (platform::memory::freeBytes() <= kLoadReserve) return false;
    if (kind == Kind::SideDefs) return sides_.allocate(k);
    if (!platform::memory::reserve(pageBytes(kind))) return false;
    switch (kind) {
        case Kind::Things: things_.pages[k] = std::make_unique<decltype(things_)::Page>(); break;
        case Kind::LineDefs:
            if (!platform::memory::reserve(kDisplayPageBytes)) {
                platform::memory::release(pageBytes(kind));
                return false;
            }
            lines_.pages[k] = std::make_unique<decltype(lines_)::Page>();
            display_.pages[k] = std::make_unique<decltype(display_)::Page>();
            break;
        case Kind::Vertices: vertices_.pages[k] = std::make_unique<decltype(vertices_)::Page>(); break;
        case Kind::Sectors: sectors_.pages[k] = std::make_unique<decltype(sectors_)::Page>(); break;
        default: break;
    }
    return true;
}

// Frees the page and hands its bytes back to the memory count. Things, linedefs, vertices and
// sectors check for presence first, so callers can sweep the whole table without knowing which
// pages exist.
void Store::releasePage(Kind kind, int k) {
    auto drop = [&](auto& arr) {
        if (arr.has(k)) {
            arr.pages[k].reset();
            platform::memory::release(pageBytes(kind));
        }
    };
    switch (kind) {
        case Kind::Things: drop(things_); break;
        case Kind::LineDefs:
            // For a swapped page only the display page's bytes are returned here; its swap entry
            // is cleared so that the handle is not released twice.
            if (swapped_ && swappedPages_[k].present) {
                // The page's copy lives in extended memory or the swap file.
                if (swappedPages_[k].xms) platform::xms::release(swappedPages_[k].handle);
                swappedPages_[k] = SwappedPage{};
                platform::memory::release(kDisplayPageBytes);
                display_.pages[k].reset();
                break;
            }
            if (lines_.has(k)) {
                lines_.pages[k].reset();
                platform::memory::release(kLineDefPageBytes);
            }
            if (display_.has(k)) {
                display_.pages[k].reset();
                platform::memory::release(kDisplayPageBytes);
            }
            break;
        case Kind::SideDefs: sides_.release(k); break;
        case Kind::Vertices: drop(vertices_); break;
        case Kind::Sectors: drop(sectors_); break;
    }
}

// Keeps the pages that hold records (and page 0); releases the others.
void Store::releasePagesAbove(Kind kind, int keep) {
    // Runs to the large table's end whichever size is in use, so no page is left behind after a
    // change of table size.
    for (int k = keep + 1; k < kLargePageTable; ++k) releasePage(kind, k);
}

// Creates the page that holds index count. afterAppend has often made it already, but deleting
// things or linedefs can release it when the last remaining record fills its page.
void Store::ensureAppendPage(Kind kind) {
    const int k = countOf(kind) / perPage(kind);
    static const char* const ops[] = {"AddThing", "AddLineDef", "AddSideDef", "AddVertex", "AddSector"};
    newPage(kind, k, ops[static_cast<int>(kind)]);
}

// Call after the record is written and before anything else reads the count. If the record took
// the last place of its page, the next page is created at once. With four records to a page and a
// count of 3, the slot is 4, so page 1 is made and the count becomes 4.
void Store::afterAppend(Kind kind) {
    const int p = perPage(kind);
    int& count = countOf(kind);
    const int slot = count % p + 1;
    if (slot == p) {
        static const char* const ops[] = {"AddThing", "AddLineDef", "AddSideDef", "AddVertex", "AddSector"};
        newPage(kind, count / p + 1, ops[static_cast<int>(kind)]);
    }
    count += 1;
}

void Store::checkWrite(const char* op, const char* countName, int i, int count) const {
    if (!checks_) return;
    // An index equal to the count passes, so the delete methods test the range again themselves.
    if (i > count || i < 0) {
        fatalExit(std::string("DEBUG:em_map.") + op + "(" + std::to_string(i) + "), " + countName + "=" +
                  std::to_string(count));
    }
}

// ---- records -------------------------------------------------------------

Thing Store::getThing(int i) const {
    const Thing* r = things_.at(i);
    return r ? *r : Thing{};
}
LineDef Store::getLineDef(int i) const {
    const LineDef* r = lines_.at(i);
    return r ? *r : LineDef{};
}
Vertex Store::getVertex(int i) const {
    const Vertex* r = vertices_.at(i);
    return r ? *r : Vertex{};
}
Sector Store::getSector(int i) const {
    const Sector* r = sectors_.at(i);
    return r ? *r : Sector{};
}

void Store::rawSideDef(int i, std::byte* out) { sides_.read(i, out); }

SideDef Store::getSideDef(int i) {
    if (checks_ && i > sideCount_) {
        fatalExit("DEBUG:em_map.gsd(" + std::to_string(i) + "), nsd=" + std::to_string(sideCount_));
    }
    std::byte raw[kSideDefBytes];
    sides_.read(i, raw);
    SideDef s;
    decode(raw, s);
    return s;
}

// A last byte of 255 marks a deleted slot. It is the high byte of the sector number, so a side def
// stored with sector -1 also reads as deleted. Indexes out of range are reported as not live.
bool Store::sideDefLive(int i) {
    if (i < 0 || i >= sideCount_) return false;
    std::byte raw[kSideDefBytes];
    sides_.read(i, raw);
    return raw[kSideDefBytes - 1] != std::byte{255};
}

// All the put methods keep this order: check the index, let touch save the old value, then write.
// A write to a slot without a page is dropped.
void Store::putThing(int i, const Thing& r) {
    checkWrite("wth", "nth", i, things_.count);
    touch(Kind::Things, i);
    if (Thing* p = things_.at(i)) *p = r;
}
// The line's display record is not rebuilt here; computeDisplay does that.
void Store::putLineDef(int i, const LineDef& r) {
    checkWrite("wld", "nld", i, lines_.count);
    touch(Kind::LineDefs, i);
    if (LineDef* p = lines_.at(i)) *p = r;
}
// Side defs are kept as encoded bytes, so the record is encoded before it goes to the page store.
void Store::putSideDef(int i, const SideDef& r) {
    checkWrite("wsd", "nsd", i, sideCount_);
    touch(Kind::SideDefs, i);
    std::byte raw[kSideDefBytes];
    encode(raw, r);
    sides_.write(i, raw);
}
// Display records of lines that meet here, and the cached bounds, keep their values until
// computeDisplay runs for such a line.
void Store::putVertex(int i, const Vertex& r) {
    checkWrite("wvx", "nvx", i, vertices_.count);
    touch(Kind::Vertices, i);
    if (Vertex* p = vertices_.at(i)) *p = r;
}
void Store::putSector(int i, const Sector& r) {
    checkWrite("wse", "nse", i, sectors_.count);
    touch(Kind::Sectors, i);
    if (Sector* p = sectors_.at(i)) *p = r;
}

// ---- adding --------------------------------------------------------------

void Store::addThing(const Thing& r) {
    ensureAppendPage(Kind::Things);
    // The slot past the end is recorded too, so that redo can write the new record again.
    touch(Kind::Things, things_.count);
    *things_.at(things_.count) = r;
    afterAppend(Kind::Things);
}

void Store::addLineDef(const LineDef& r) {
    ensureAppendPage(Kind::LineDefs);
    const int i = lines_.count;
    touch(Kind::LineDefs, i);
    *lines_.at(i) = r;
    // Works before the count grows because the record is found by its page. The line's vertices,
    // side defs and sectors should already be in the store, as the display values are read from
    // them.
    computeDisplay(i);
    afterAppend(Kind::LineDefs);
}

// Takes the highest deleted slot if there is one, otherwise appends, and returns the index. With
// 10 vertices of which 3 and 7 are deleted, the new one gets index 7 and the count stays 10.
int Store::addVertex(std::int16_t x, std::int16_t y) {
    if (freeVertices_ > 0) {
        for (int i = vertices_.count - 1; i >= 0; --i) {
            Vertex* v = vertices_.at(i);
            if (v && vertexDeleted(*v)) {
                touch(Kind::Vertices, i);
                *v = Vertex{x, y};
                --freeVertices_;
                return i;
            }
        }
        freeVertices_ = 0;  // the count was stale: append instead
    }
    ensureAppendPage(Kind::Vertices);
    const int i = vertices_.count;
    touch(Kind::Vertices, i);
    *vertices_.at(i) = Vertex{x, y};
    afterAppend(Kind::Vertices);
    return i;
}

// Reuses the highest deleted slot as addVertex does, but a free count with no deleted slot behind
// it is fatal here and does not fall back to appending.
int Store::addSideDef(const SideDef& r) {
    std::byte raw[kSideDefBytes];
    encode(raw, r);
    if (freeSideDefs_ > 0) {
        std::byte probe[kSideDefBytes];
        for (int i = sideCount_ - 1; i >= 0; --i) {
            sides_.read(i, probe);
            if (probe[kSideDefBytes - 1] == std::byte{255}) {
                touch(Kind::SideDefs, i);
                sides_.write(i, raw);
                --freeSideDefs_;
                return i;
            }
        }
        fatalExit("SideDef allocation error [AddSideDef]");
    }
    ensureAppendPage(Kind::SideDefs);
    const int i = sideCount_;
    touch(Kind::SideDefs, i);
    sides_.write(i, raw);
    afterAppend(Kind::SideDefs);
    return i;
}

// Follows addSideDef: the highest deleted slot first, a fatal exit if the free count finds none,
// and an append only when nothing is free.
int Store::addSector(const Sector& r) {
    if (freeSectors_ > 0) {
        for (int i = sectors_.count - 1; i >= 0; --i) {
            Sector* s = sectors_.at(i);
            if (s && sectorDeleted(*s)) {
                touch(Kind::Sectors, i);
                *s = r;
                --freeSectors_;
                return i;
            }
        }
        fatalExit("Sector allocation error");
    }
    ensureAppendPage(Kind::Sectors);
    const int i = sectors_.count;
    touch(Kind::Sectors, i);
    *sectors_.at(i) = r;
    afterAppend(Kind::Sectors);
    return i;
}

// ---- deleting ------------------------------------------------------------

void Store::deleteThing(int i) {
    if (things_.count <= 1) {
        queueNotice("Delete\\Cannot delete the last THING.");
        return;
    }
    checkWrite("wth", "nth", i, things_.count);
    if (i < 0 || i >= things_.count) return;
    touch(Kind::Things, i);
    // The last slot leaves the live range, so its value must be recorded too or undo could not
    // bring it back.
    touch(Kind::Things, things_.count - 1);
    *things_.at(i) = *things_.at(things_.count - 1);
    --things_.count;
    releasePagesAbove(Kind::Things, std::max(0, (things_.count - 1) / kThingsPerPage));
}

// A deferred delete only sets start to -1 and leaves the count alone, so a caller can delete
// several lines while their indexes hold still, then call compactLineDefs. Otherwise the last line
// moves into the gap together with its display record.
void Store::deleteLineDef(int i, bool deferred) {
    swapLineDefsIn();
    if (deferred && i >= 0 && i < lines_.count) {
        LineDef* l = lines_.at(i);
        if (l && l->start != -1) {
            touch(Kind::LineDefs, i);
            l->start = -1;
            ++deferredLineDefs_;
            return;
        }
    }
    if (lines_.count == 0) {
        queueNotice("Delete\\No LINEDEFS to delete.");
        return;
    }
    checkWrite("wld", "nld", i, lines_.count);
    if (i < 0 || i >= lines_.count) return;
    const int last = lines_.count - 1;
    touch(Kind::LineDefs, i);
    touch(Kind::LineDefs, last);
    *lines_.at(i) = *lines_.at(last);
    *display_.at(i) = *display_.at(last);
    --lines_.count;
    releasePagesAbove(Kind::LineDefs, std::max(0, (lines_.count - 1) / kLineDefsPerPage));
}

void Store::compactLineDefs() {
    swapLineDefsIn();
    while (deferredLineDefs_ > 0) {
        int found = -1;
        for (int i = 0; i < lines_.count; ++i) {
            if (lines_.at(i)->start < 0) {
                found = i;
                break;
            }
        }
        if (found < 0) fatalExit("LineDef allocation error.");
        const int last = lines_.count - 1;
        touch(Kind::LineDefs, found);
        touch(Kind::LineDefs, last);
        *lines_.at(found) = *lines_.at(last);
        *display_.at(found) = *display_.at(last);
        --lines_.count;
        --deferredLineDefs_;
        // Skipped when the removed line was the last one, or when the line moved in is marked and
        // will go in a later round.
        if (found < lines_.count && lines_.at(found)->start >= 0) computeDisplay(found);
    }
    releasePagesAbove(Kind::LineDefs, std::max(0, (lines_.count - 1) / kLineDefsPerPage));
}

// Writes the marker only; the caller raises freeSideDefs_. The sector field becomes bytes 30 and
// 255, which read as -226, so it can never match a sector index.
void Store::markSideDefDeleted(int i) {
    std::byte raw[kSideDefBytes];
    std::memset(raw, 30, sizeof raw);
    raw[kSideDefBytes - 1] = std::byte{255};
    touch(Kind::SideDefs, i);
    sides_.write(i, raw);
}

void Store::deleteSideDef(int i) {
    if (sideCount_ == 0) {
        queueNotice("Delete\\No SIDEDEFS to delete.");
        return;
    }
    checkWrite("wsd", "nsd", i, sideCount_);
    if (i < 0 || i >= sideCount_) return;
    // A slot that is already deleted must not be counted as free twice.
    if (!sideDefLive(i)) return;
    markSideDefDeleted(i);
    ++freeSideDefs_;
}

void Store::deleteVertex(int i) {
    if (vertices_.count == 0) {
        queueNotice("Delete\\No VERTEXes to delete.");
        return;
    }
    checkWrite("wvx", "nvx", i, vertices_.count);
    if (i < 0 || i >= vertices_.count) return;
    // A deferred linedef has lost its start but keeps its end, so its end vertex still counts as
    // used until compactLineDefs removes the line.
    if (vertexUsed(i)) {
        queueNotice("Delete\\This VERTEX supports a LINEDEF.");
        return;
    }
    Vertex* v = vertices_.at(i);
    if (vertexDeleted(*v)) return;
    touch(Kind::Vertices, i);
    *v = Vertex{kDeletedCoord, kDeletedCoord};
    ++freeVertices_;
}

// Marks the slot and moves nothing. Side defs are not searched, so those that name this sector go
// on naming the same slot.
void Store::deleteSector(int i) {
    checkWrite("wse", "nse", i, sectors_.count);
    if (i < 0 || i >= sectors_.count) return;
    Sector* s = sectors_.at(i);
    if (sectorDeleted(*s)) return;
    touch(Kind::Sectors, i);
    *s = Sector{};
    // Has to follow the reset of the record, which would otherwise wipe the marker.
    s->light = kDeletedLight;
    ++freeSectors_;
}

// ---- passes --------------------------------------------------------------

bool Store::vertexUsed(int v) const {
    for (int i = 0; i < lines_.count; ++i) {
        const LineDef* l = lines_.at(i);
        if (l && (l->start == v || l->end == v)) return true;
    }
    return false;
}

// Cuts unused vertices off the end and marks those in the middle as deleted, so used vertices keep
// their indexes. With 6 vertices and only 0, 2 and 3 used, the count drops to 4 and vertex 1
// becomes the one free slot.
void Store::cleanVertices() {
    swapLineDefsIn();
    std::vector<bool> used(static_cast<std::size_t>(vertices_.count), false);
    for (int i = 0; i < lines_.count; ++i) {
        const LineDef* l = lines_.at(i);
        if (!l) continue;
        if (l->start >= 0 && l->start < vertices_.count) used[static_cast<std::size_t>(l->start)] = true;
        if (l->end >= 0 && l->end < vertices_.count) used[static_cast<std::size_t>(l->end)] = true;
    }
    while (vertices_.count > 0 && !used[static_cast<std::size_t>(vertices_.count - 1)]) {
        touch(Kind::Vertices, vertices_.count - 1);
        --vertices_.count;
    }
    releasePagesAbove(Kind::Vertices, vertices_.count / kVerticesPerPage);
    // Counted afresh below, since the cut may have removed slots that were already counted as
    // free.
    freeVertices_ = 0;
    for (int i = 0; i < vertices_.count; ++i) {
        if (!used[static_cast<std::size_t>(i)]) {
            if (!vertexDeleted(*vertices_.at(i))) touch(Kind::Vertices, i);
            *vertices_.at(i) = Vertex{kDeletedCoord, kDeletedCoord};
            ++freeVertices_;
        }
    }
    boundsValid_ = false;
}

// Marks unused vertices and sectors as deleted without shortening either table, so no index
// changes. The free counts grow only for slots that were not marked before.
void Store::releaseUnused() {
    swapLineDefsIn();
    std::vector<bool> used(static_cast<std::size_t>(vertices_.count), false);
    for (int i = 0; i < lines_.count; ++i) {
        const LineDef* l = lines_.at(i);
        if (l->start >= 0 && l->start < vertices_.count) used[static_cast<std::size_t>(l->start)] = true;
        if (l->end >= 0 && l->end < vertices_.count) used[static_cast<std::size_t>(l->end)] = true;
    }
    for (int i = 0; i < vertices_.count; ++i) {
        Vertex* v = vertices_.at(i);
        if (!used[static_cast<std::size_t>(i)] && !vertexDeleted(*v)) {
            touch(Kind::Vertices, i);
            *v = Vertex{kDeletedCoord, kDeletedCoord};
            ++freeVertices_;
        }
    }
    std::vector<bool> usedSec(static_cast<std::size_t>(sectors_.count), false);
    std::byte raw[kSideDefBytes];
    // A sector is in use if a live side def names it, whether or not a linedef uses that side def.
    for (int i = 0; i < sideCount_; ++i) {
        sides_.read(i, raw);
        if (raw[kSideDefBytes - 1] == std::byte{255}) continue;
        const int s = le::get16(raw + 28);
        if (s >= 0 && s < sectors_.count) usedSec[static_cast<std::size_t>(s)] = true;
    }
    for (int i = 0; i < sectors_.count; ++i) {
        Sector* s = sectors_.at(i);
        if (!usedSec[static_cast<std::size_t>(i)] && !sectorDeleted(*s)) {
            touch(Kind::Sectors, i);
            *s = Sector{};
            s->light = kDeletedLight;
            ++freeSectors_;
        }
    }
}

// Moves live sectors from the end into deleted slots, then renumbers the side defs. With sectors 0
// to 4 and 1 and 3 deleted, sector 4 goes to slot 1 and the count becomes 3. Sector order is
// therefore not kept.
void Store::compactSectors() {
    std::vector<int> newIndex(static_cast<std::size_t>(sectors_.count));
    for (int i = 0; i < sectors_.count; ++i) newIndex[static_cast<std::size_t>(i)] = i;
    int n = sectors_.count;
    int hole = 0;
    bool moved = false;
    for (;;) {
        while (n > 0 && sectorDeleted(*sectors_.at(n - 1))) --n;
        while (hole < n && !sectorDeleted(*sectors_.at(hole))) ++hole;
        if (hole >= n) break;
        touch(Kind::Sectors, hole);
        touch(Kind::Sectors, n - 1);
        *sectors_.at(hole) = *sectors_.at(n - 1);
        newIndex[static_cast<std::size_t>(n - 1)] = hole;
        moved = true;
        --n;
    }
    if (moved) {
        std::byte raw[kSideDefBytes];
        for (int i = 0; i < sideCount_; ++i) {
            sides_.read(i, raw);
            if (raw[kSideDefBytes - 1] == std::byte{255}) continue;
            const int s = le::get16(raw + 28);
            if (s >= 0 && s < sectors_.count && newIndex[static_cast<std::size_t>(s)] != s) {
                // The raw bytes still hold the old value here, so they must be recorded before the
                // new sector number is put into them.
                touchRaw(Kind::SideDefs, i, raw);
                le::put16(raw + 28, static_cast<std::int16_t>(newIndex[static_cast<std::size_t>(s)]));
                sides_.write(i, raw);
            }
        }
    }
    // Slots about to fall off the end are recorded while their pages still exist; the release
    // below would lose their old values.
    for (int i = n; i < sectors_.count; ++i) touch(Kind::Sectors, i);
    sectors_.count = n;
    freeSectors_ = 0;
    releasePagesAbove(Kind::Sectors, n / kSectorsPerPage);
}

// Fills holes from the end like compactSectors, then corrects the linedefs. Deleted slots map to
// -1: with side defs 0 to 3 and 0 deleted, newIndex ends as -1, 1, 2, 0.
void Store::compactSideDefs() {
    swapLineDefsIn();
    std::vector<int> newIndex(static_cast<std::size_t>(sideCount_), -1);
    std::vector<bool> live(static_cast<std::size_t>(sideCount_));
    for (int i = 0; i < sideCount_; ++i) {
        live[static_cast<std::size_t>(i)] = sideDefLive(i);
        if (live[static_cast<std::size_t>(i)]) newIndex[static_cast<std::size_t>(i)] = i;
    }
    int n = sideCount_;
    int hole = 0;
    bool changed = false;
    std::byte raw[kSideDefBytes];
    for (;;) {
        while (n > 0 && !live[static_cast<std::size_t>(n - 1)]) --n;
        while (hole < n && live[static_cast<std::size_t>(hole)]) ++hole;
        if (hole >= n) break;
        touch(Kind::SideDefs, hole);
        touch(Kind::SideDefs, n - 1);
        sides_.read(n - 1, raw);
        sides_.write(hole, raw);
        // Without this the hole scan would stop at the slot just filled.
        live[static_cast<std::size_t>(hole)] = true;
        newIndex[static_cast<std::size_t>(n - 1)] = hole;
        --n;
    }
    // Also true when deleted slots were merely cut off and nothing moved, so that linedefs still
    // naming them get -1.
    for (int i = 0; i < sideCount_; ++i)
        if (newIndex[static_cast<std::size_t>(i)] != i) changed = true;
    if (changed) {
        auto renumbered = [&](std::int16_t ref) {
            // Needs the old sideCount_, which is why the count is lowered only after the linedefs
            // are done. References outside the range, such as -1 for no side, pass through
            // unchanged.
            if (ref >= 0 && ref < sideCount_) return static_cast<std::int16_t>(newIndex[static_cast<std::size_t>(ref)]);
            return ref;
        };
        for (int i = 0; i < lines_.count; ++i) {
            LineDef* l = lines_.at(i);
            const std::int16_t s1 = renumbered(l->side1), s2 = renumbered(l->side2);
            if (s1 == l->side1 && s2 == l->side2) continue;
            touch(Kind::LineDefs, i);
            l->side1 = s1;
            l->side2 = s2;
        }
    }
    for (int i = n; i < sideCount_; ++i) touch(Kind::SideDefs, i);
    sideCount_ = n;
    freeSideDefs_ = 0;
    releasePagesAbove(Kind::SideDefs, n / kSideDefsPerPage);
}

// Works on a copy of each page and writes back only pages that changed. In live records, bytes 4
// to 27 with values from a to z are lowered by 32, so 97 becomes 65; other bytes stay as they are.
void Store::upperCaseTextures() {
    std::array<std::byte, SideDefPages::kPageBytes> page{};
    const int pages = (sideCount_ + kSideDefsPerPage - 1) / kSideDefsPerPage;
    for (int k = 0; k < pages; ++k) {
        if (!sides_.exists(k)) continue;
        sides_.readPage(k, page.data());
        bool changed = false;
        for (int s = 0; s < kSideDefsPerPage; ++s) {
            std::byte* rec = page.data() + static_cast<std::size_t>(s) * kSideDefBytes;
            if (rec[kSideDefBytes - 1] == std::byte{255}) continue;
            // The record is altered in place before it is known whether it needs recording, so its
            // old bytes are set aside for touchRaw.
            std::array<std::byte, kSideDefBytes> old{};
            std::memcpy(old.data(), rec, kSideDefBytes);
            bool recordChanged = false;
            for (int b = 4; b < 28; ++b) {
                auto c = std::to_integer<unsigned char>(rec[b]);
                if (c >= 'a' && c <= 'z') {
                    rec[b] = static_cast<std::byte>(c - 32);
                    recordChanged = true;
                }
            }
            if (recordChanged) {
                touchRaw(Kind::SideDefs, k * kSideDefsPerPage + s, old.data());
                changed = true;
            }
        }
        if (changed) sides_.writePage(k, page.data());
    }
}

// Computed on demand and cached until boundsValid_ is cleared. Every vertex not marked deleted
// counts, including those no linedef uses; without one the result stays empty.
MapBounds Store::bounds() {
    if (boundsValid_) return bounds_;
    MapBounds b;
    for (int i = 0; i < vertices_.count; ++i) {
        const Vertex* v = vertices_.at(i);
        if (!v || vertexDeleted(*v)) continue;
        if (b.empty) {
            b.minX = b.maxX = v->x;
            b.minY = b.maxY = v->y;
            b.empty = false;
        } else {
            b.minX = std::min(b.minX, v->x);
            b.maxX = std::max(b.maxX, v->x);
            b.minY = std::min(b.minY, v->y);
            b.maxY = std::max(b.maxY, v->y);
        }
    }
    bounds_ = b;
    boundsValid_ = true;
    return b;
}

// The average is the midpoint of the two extremes, not a mean over sectors: a lowest floor of -24
// and a highest ceiling of 129 give 52.5, rounded to 52. Without live sectors all three are 0.
void Store::floorCeilingRange(int& lowestFloor, int& highestCeiling, int& average) const {
    bool any = false;
    lowestFloor = highestCeiling = 0;
    for (int i = 0; i < sectors_.count; ++i) {
        const Sector* s = sectors_.at(i);
        if (!s || sectorDeleted(*s)) continue;
        // The first live sector sets both values, as starting from 0 would be wrong if all floors
        // lay above it.
        if (!any) {
            lowestFloor = s->floor;
            highestCeiling = s->ceiling;
            any = true;
        } else {
            lowestFloor = std::min<int>(lowestFloor, s->floor);
            highestCeiling = std::max<int>(highestCeiling, s->ceiling);
        }
    }
    average = clamp16((lowestFloor + highestCeiling) / 2.0);
}

// A reference of kSecondSide or more means the second side of line sideRef - kSecondSide. A
// missing line or side gives kNoObject; otherwise the sector number is returned as stored, without
// a check against the sector count.
int Store::sideSector(int sideRef) {
    const bool second = sideRef >= kSecondSide;
    const int line = second ? sideRef - kSecondSide : sideRef;
    if (line < 0 || line >= lines_.count) return kNoObject;
    const LineDef l = getLineDef(line);
    const int side = second ? l.side2 : l.side1;
    if (side < 0 || side >= sideCount_) return kNoObject;
    return getSideDef(side).sector;
}

// ---- room checks ---------------------------------------------------------

int Store::roomLeft(Kind kind) const {
    int count = 0, free = 0, p = 1;
    switch (kind) {
        case Kind::Things: count = things_.count; p = kThingsPerPage; break;
        case Kind::LineDefs: count = lines_.count; p = kLineDefsPerPage; break;
        case Kind::SideDefs: count = sideCount_; free = freeSideDefs_; p = kSideDefsPerPage; break;
        case Kind::Vertices: count = vertices_.count; free = freeVertices_; p = kVerticesPerPage; break;
        case Kind::Sectors: count = sectors_.count; free = freeSectors_; p = kSectorsPerPage; break;
    }
    // The largest count is one below a full page table.
    return std::max(0, pageLimit(kind) * p - 1 - count) + std::max(0, free);
}

std::uint32_t Store::bytesForAdding(Kind kind, int n) const {
    int count = 0, free = 0, p = 1;
    std::uint32_t bytes = 0;
    switch (kind) {
        case Kind::Things: count = things_.count; p = kThingsPerPage; bytes = kThingPageBytes; break;
        case Kind::LineDefs:
            count = lines_.count;
            p = kLineDefsPerPage;
            bytes = kLineDefPageBytes + kDisplayPageBytes;
            break;
        case Kind::SideDefs:
            count = sideCount_;
            free = freeSideDefs_;
            p = kSideDefsPerPage;
            bytes = static_cast<std::uint32_t>(SideDefPages::kPageBytes);
            break;
        case Kind::Vertices: count = vertices_.count; free = freeVertices_; p = kVerticesPerPage; bytes = kVertexPageBytes; break;
        case Kind::Sectors: count = sectors_.count; free = freeSectors_; p = kSectorsPerPage; bytes = kSectorPageBytes; break;
    }
    // Deleted slots are used up first and cost no memory. With 4 records to a page, 6 present, 1
    // free and 7 to add, 6 are appended, and 12 / 4 - 6 / 4 gives 2 new pages.
    const int appended = std::max(0, n - std::max(0, free));
    if (appended == 0) return 0;
    // The page holding index `count` exists; appending allocates each next
    // page as soon as the one before it is full.
    const int pages = (count + appended) / p - count / p;
    return static_cast<std::uint32_t>(pages) * bytes;
}

// ---- display records -----------------------------------------------------

void Store::computeDisplay(int i) {
    boundsValid_ = false;
    DisplayRecord* d = display_.at(i);
    const LineDef* l = lines_.at(i);
    if (!d || !l) return;
    auto vert = [&](int v) {
        const Vertex* p = (v >= 0 && v < vertices_.count) ? vertices_.at(v) : nullptr;
        return p ? *p : Vertex{};
    };
    const Vertex a = vert(l->start), b = vert(l->end);
    const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
    const double tx = (b.y - a.y) / 6.0, ty = -(b.x - a.x) / 6.0;
    d->w[0] = clamp16(mx);
    d->w[1] = clamp16(my);
    // Built on the rounded middle, so both ends are offset from the stored point.
    d->w[2] = clamp16(d->w[0] + tx);
    d->w[3] = clamp16(d->w[1] + ty);
    d->w[4] = clamp16(d->w[0] - tx);
    d->w[5] = clamp16(d->w[1] - ty);
    std::int16_t ceil = 0, floor = 0;
    if (l->side1 >= 0 && l->side1 < sideCount_) {
        std::byte raw[kSideDefBytes];
        sides_.read(l->side1, raw);
        const int sec = le::get16(raw + 28);
        if (sec >= 0 && sec < sectors_.count) {
            const Sector* s = sectors_.at(sec);
            ceil = s->ceiling;
            floor = s->floor;
        }
    }
    // Clearing the low two bits makes room for the flag in bit 0: a ceiling of 130 becomes 128, or
    // 129 if the line has a second side.
    d->w[6] = static_cast<std::int16_t>((ceil & ~3) + (l->side2 != -1 ? 1 : 0));
    d->w[7] = static_cast<std::int16_t>(floor & ~3);
}

void Store::computeAllDisplays() {
    for (int i = 0; i < lines_.count; ++i) computeDisplay(i);
}

DisplayRecord Store::display(int i) const {
    const DisplayRecord* d = display_.at(i);
    return d ? *d : DisplayRecord{};
}

// ---- reset and loading ---------------------------------------------------

void Store::reset() {
    for (Kind k : {Kind::Things, Kind::LineDefs, Kind::SideDefs, Kind::Vertices, Kind::Sectors}) {
        for (int p = 0; p < kLargePageTable; ++p) releasePage(k, p);
        countOf(k) = 0;
    }
    swapped_ = false;
    swappedPages_ = {};
    swapFilePages_ = 0;
    zeroFreeCounts();
    deferredLineDefs_ = 0;
    boundsValid_ = false;
    newGeneration();
}

void Store::zeroFreeCounts() {
    freeVertices_ = freeSideDefs_ = freeSectors_ = 0;
}

std::size_t Store::lumpBytes(Kind kind) const {
    // The cast is there because countOf hands out a writable reference; the count is only read.
    return recordBytes(kind) * static_cast<std::size_t>(const_cast<Store*>(this)->countOf(kind));
}

// Replaces one kind's records with the decoded lump. If memory runs short it returns false with
// the count at 0. Display records are not filled here, so computeAllDisplays has to follow once
// the other kinds are loaded.
bool Store::loadLump(Kind kind, std::span<const std::byte> data, const std::string& tooBig,
                     const char* lumpName) {
    newGeneration();
    for (int p = 0; p < kLargePageTable; ++p) releasePage(kind, p);
    countOf(kind) = 0;
    if (kind == Kind::LineDefs) deferredLineDefs_ = 0;
    const std::size_t r = recordBytes(kind);
    // Bytes beyond the last whole record are ignored: 95 bytes of 30-byte side defs give 3
    // records.
    const std::size_t n = data.size() / r;
    const int per = perPage(kind);
    if (n / static_cast<std::size_t>(per) >= static_cast<std::size_t>(pageLimit(kind))) {
        fatalExit(tooBig + lumpName + ".");
    }
    const int count = static_cast<int>(n);
    // Runs up to and including count / per, so the page for the next append exists even when the
    // last one is full.
    for (int k = 0; k <= count / per; ++k)
        if (!loadPage(kind, k)) return false;
    const std::byte* p = data.data();
    switch (kind) {
        case Kind::Things:
            for (int i = 0; i < count; ++i) decode(p + static_cast<std::size_t>(i) * r, *things_.at(i));
            break;
        case Kind::LineDefs:
            for (int i = 0; i < count; ++i) decode(p + static_cast<std::size_t>(i) * r, *lines_.at(i));
            break;
        case Kind::Vertices:
            for (int i = 0; i < count; ++i) decode(p + static_cast<std::size_t>(i) * r, *vertices_.at(i));
            break;
        case Kind::Sectors:
            for (int i = 0; i < count; ++i) decode(p + static_cast<std::size_t>(i) * r, *sectors_.at(i));
            break;
        case Kind::SideDefs: {
            std::array<std::byte, SideDefPages::kPageBytes> page{};
            for (int k = 0; k * per < count; ++k) {
                const std::size_t from = static_cast<std::size_t>(k) * SideDefPages::kPageBytes;
                // The last page may be partly filled; its remaining slots stay zero.
                const std::size_t len = std::min(SideDefPages::kPageBytes, n * r - from);
                std::memset(page.data(), 0, page.size());
                std::memcpy(page.data(), p + from, len);
                sides_.writePage(k, page.data());
            }
            break;
        }
    }
    countOf(kind) = count;
    boundsValid_ = false;
    return true;
}

// Adds the records after whatever the buffer already holds. Slots marked deleted are written like
// the rest, so compact first if they should not appear.
void Store::appendLump(Kind kind, std::vector<std::byte>& out) {
    const std::size_t r = recordBytes(kind);
    const int count = countOf(kind);
    const std::size_t base = out.size();
    out.resize(base + r * static_cast<std::size_t>(count));
    // Taken after the resize, which may move the buffer.
    std::byte* p = out.data() + base;
    switch (kind) {
        case Kind::Things:
            for (int i = 0; i < count; ++i) encode(p + static_cast<std::size_t>(i) * r, getThing(i));
            break;
        case Kind::LineDefs:
            for (int i = 0; i < count; ++i) encode(p + static_cast<std::size_t>(i) * r, getLineDef(i));
            break;
        case Kind::Vertices:
            for (int i = 0; i < count; ++i) encode(p + static_cast<std::size_t>(i) * r, getVertex(i));
            break;
        case Kind::Sectors:
            for (int i = 0; i < count; ++i) encode(p + static_cast<std::size_t>(i) * r, getSector(i));
            break;
        case Kind::SideDefs: {
            std::array<std::byte, SideDefPages::kPageBytes> page{};
            const std::size_t total = r * static_cast<std::size_t>(count);
            for (int k = 0; static_cast<std::size_t>(k) * SideDefPages::kPageBytes < total; ++k) {
                sides_.readPage(k, page.data());
                const std::size_t from = static_cast<std::size_t>(k) * SideDefPages::kPageBytes;
                std::memcpy(p + from, page.data(), std::min(SideDefPages::kPageBytes, total - from));
            }
            break;
        }
    }
}

}  // namespace em_map

em_map::Store& doc::Document::store() { return part<em_map::Store>(); }
em_map::MapState& doc::Document::mapState() { return part<em_map::MapState>(); }
