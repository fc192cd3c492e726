// em_map: the editor's store of the loaded map. Each kind of record lives in
// pages of a fixed size referenced from a table of 256 pages (more when the
// larger store is asked for on the command line); the capacities,
// the reuse order of free slots, the deleted-slot markers and the moments at
// which limits end the program are those every other editor module relies on.
// All other modules change the map only through this store.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "editor/map/map_records.h"
#include "editor/map/sidedef_pages.h"
#include "platform/dosfs.h"

namespace em_map {

// The per-LineDef display record: midpoint, both side ticks, heights.
struct DisplayRecord {
    std::array<std::int16_t, 8> w{};
};

struct MapBounds {
    std::int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool empty = true;
};

enum class Kind { Things, LineDefs, SideDefs, Vertices, Sectors };
inline constexpr Kind kAllKinds[] = {Kind::Things, Kind::LineDefs, Kind::SideDefs, Kind::Vertices, Kind::Sectors};

// A record's size in its lump.
constexpr std::size_t recordBytes(Kind kind) {
    switch (kind) {
        case Kind::Things: return kThingBytes;
        case Kind::LineDefs: return kLineDefBytes;
        case Kind::SideDefs: return kSideDefBytes;
        case Kind::Vertices: return kVertexBytes;
        case Kind::Sectors: return kSectorBytes;
    }
    return 1;
}

// The counts that, with the records, make up the store's state.
struct StoreCounts {
    int things = 0, lineDefs = 0, sideDefs = 0, vertices = 0, sectors = 0;
    int freeVertices = 0, freeSideDefs = 0, freeSectors = 0, deferredLineDefs = 0;
    bool operator==(const StoreCounts&) const = default;
};

// One record slot changed by an edit: its bytes (lump layout; a SideDef's
// raw slot, deleted marker included) before and after.
struct SlotChange {
    Kind kind = Kind::Things;
    int index = 0;
    std::array<std::byte, 30> before{}, after{};
};

// What one edit did to the store, enough to take it back and to make it
// again. Its size follows the edit, not the map.
struct ChangeSet {
    StoreCounts before, after;
    std::vector<SlotChange> slots;
    // Whether a person's edit made it (not only a save's renumbering).
    bool user = false;
    bool empty() const { return slots.empty() && before == after; }
    std::size_t bytes() const { return sizeof(ChangeSet) + slots.size() * sizeof(SlotChange); }
};

// Records per page, and the page sizes counted against conventional memory.
inline constexpr int kThingsPerPage = 32;
inline constexpr int kLineDefsPerPage = 128;
inline constexpr int kSideDefsPerPage = 64;
inline constexpr int kVerticesPerPage = 32;
inline constexpr int kSectorsPerPage = 64;
// The page table's size: 256 pages unless the larger store is asked for.
// The larger table stops each kind below 32768 records, the most a 16-bit
// index in the map lumps can name.
inline constexpr int kPageTable = 256;
inline constexpr int kLargePageTable = 1024;
inline constexpr int kMaxRecords = 32767;
inline constexpr std::uint32_t kThingPageBytes = 320;
inline constexpr std::uint32_t kLineDefPageBytes = 1792;
inline constexpr std::uint32_t kLineDefCheckBytes = 1796;
inline constexpr std::uint32_t kDisplayPageBytes = 2064;
inline constexpr std::uint32_t kVertexPageBytes = 128;
inline constexpr std::uint32_t kSectorPageBytes = 1664;
// The loader aborts when no more than this is free at a page allocation.
inline constexpr std::uint32_t kLoadReserve = 8192;

template <class Rec, int P>
struct PagedArray {
    using Page = std::array<Rec, P>;
    std::array<std::unique_ptr<Page>, kLargePageTable> pages{};
    int count = 0;

    bool has(int k) const { return k >= 0 && k < kLargePageTable && pages[k] != nullptr; }
    Rec* at(int i) {
        if (i < 0) return nullptr;
        const int k = i / P;
        return has(k) ? &(*pages[k])[i % P] : nullptr;
    }
    const Rec* at(int i) const {
        if (i < 0) return nullptr;
        const int k = i / P;
        return has(k) ? &(*pages[k])[i % P] : nullptr;
    }
};

class Store {
public:
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The page table's size (kPageTable or kLargePageTable). Changing it is
    // refused (false) when the size is neither or when records would not fit.
    bool setPageTable(int pages);
    int pageTable() const { return pageTable_; }
    // Pages a kind may use: the table, but never past kMaxRecords.
    int pageLimit(Kind kind) const;
    // The largest count a kind reaches: one below its full pages.
    int capacity(Kind kind) const { return pageLimit(kind) * perPage(kind) - 1; }
    // Conventional memory every page of the table would take.
    std::uint32_t fullTableBytes() const;

    // Counts.
    int things() const { return things_.count; }
    int lineDefs() const { return lines_.count; }
    int sideDefs() const { return sideCount_; }
    int vertices() const { return vertices_.count; }
    int sectors() const { return sectors_.count; }
    int freeVertices() const { return freeVertices_; }
    int freeSideDefs() const { return freeSideDefs_; }
    int freeSectors() const { return freeSectors_; }
    int deferredLineDefs() const { return deferredLineDefs_; }

    // Reading and writing one record (copies). Reads of records that do not
    // exist give a zeroed record (a deleted SideDef for SideDefs).
    Thing getThing(int i) const;
    LineDef getLineDef(int i) const;
    SideDef getSideDef(int i);
    Vertex getVertex(int i) const;
    Sector getSector(int i) const;
    void putThing(int i, const Thing& r);
    void putLineDef(int i, const LineDef& r);
    void putSideDef(int i, const SideDef& r);
    void putVertex(int i, const Vertex& r);
    void putSector(int i, const Sector& r);
    // Whether a SideDef slot holds a live record (not the deleted marker).
    bool sideDefLive(int i);

    // Adding.
    void addThing(const Thing& r);
    void addLineDef(const LineDef& r);
    int addVertex(std::int16_t x, std::int16_t y);
    int addSideDef(const SideDef& r);
    int addSector(const Sector& r);

    // Deleting.
    void deleteThing(int i);
    void deleteLineDef(int i, bool deferred);
    void compactLineDefs();
    void deleteSideDef(int i);
    void deleteVertex(int i);
    void deleteSector(int i);

    // Maintenance passes.
    void cleanVertices();
    void releaseUnused();
    void compactSectors();
    // Removes deleted SideDefs (moving the last live ones into their slots)
    // and renumbers the LineDefs' references, so a saved map holds only
    // SideDefs the game can use. A reference to a deleted SideDef becomes -1.
    void compactSideDefs();
    void upperCaseTextures();
    MapBounds bounds();
    void floorCeilingRange(int& lowestFloor, int& highestCeiling, int& average) const;
    bool vertexUsed(int v) const;
    // The sector of a side reference (LineDef index, plus 16384 for the second
    // side); kNoObject when that side has no SideDef.
    int sideSector(int sideRef);

    // Room checks before an edit, so that a limit refuses the edit instead
    // of ending the program: how many more records of a kind can be added
    // (free slots included), and the conventional memory the new pages for
    // `n` more records would take.
    int roomLeft(Kind kind) const;
    std::uint32_t bytesForAdding(Kind kind, int n) const;
    // Forgets the cached bounding box (after vertices were moved).
    void invalidateBounds() { boundsValid_ = false; }

    // Display records.
    void computeDisplay(int i);
    void computeAllDisplays();
    DisplayRecord display(int i) const;

    // Index checks (off while a map is loaded).
    void setChecks(bool on) { checks_ = on; }
    bool checks() const { return checks_; }

    // Empties the store: counts, free counts and caches zeroed, pages released.
    void reset();

    // Loading: replaces all records of one kind with the lump's records.
    // Returns false when memory ran short (the caller aborts the load); a lump
    // beyond the page table ends the program with `tooBig` + the lump name.
    bool loadLump(Kind kind, std::span<const std::byte> data, const std::string& tooBig,
                  const char* lumpName);
    void zeroFreeCounts();
    // Writes the records of one kind in lump layout, in index order.
    void appendLump(Kind kind, std::vector<std::byte>& out);
    std::size_t lumpBytes(Kind kind) const;

    // LineDef swapping (to extended memory or MAPDSWAP.$$$).
    void setSwappingDisabled(bool disabled) { swapDisabled_ = disabled; }
    bool swappingDisabled() const { return swapDisabled_; }
    bool lineDefsSwapped() const { return swapped_; }
    // Opens (creates) the swap file; its name is MAPDSWAP.$$$ in the current
    // directory unless another is given.
    int openSwapFile(const std::string& name = "MAPDSWAP.$$$");
    void closeSwapFile(bool removeFile);
    void swapLineDefsOut();
    void swapLineDefsIn();
    int lineDefPagesInFile() const { return swapFilePages_; }

    SideDefPages& sideDefPages() { return sides_; }

    // Change recording. While a frame is open, every record slot an edit
    // writes keeps its first value, so the frame can be taken back whole.
    // Frames nest: an inner frame that closes joins the one around it.
    void openFrame(bool user);
    // Closes the innermost frame. The outermost one gives its changes in
    // `out` (true); an inner one joins its parent (false). Nothing is given
    // when the store was emptied or reloaded meanwhile.
    bool closeFrame(ChangeSet& out);
    // Takes the innermost frame's changes back and closes it.
    void rollbackFrame();
    // Closes the innermost frame and forgets its changes, keeping them.
    void discardFrame();
    int openFrames() const { return static_cast<int>(frames_.size()); }
    // Puts the store into the state before (forward false) or after a change set.
    void applyChanges(const ChangeSet& changes, bool forward);
    StoreCounts counts() const;
    // Changes when the store is emptied or a map is loaded.
    std::uint64_t generation() const { return generation_; }
    // Whether records were written outside any frame since the last call.
    bool takeUnrecorded();

private:
    friend struct StoreTestAccess;
    bool newPage(Kind kind, int k, const char* opName);
    bool loadPage(Kind kind, int k);
    void releasePagesAbove(Kind kind, int keep);
    void releasePage(Kind kind, int k);
    void ensureAppendPage(Kind kind);
    void afterAppend(Kind kind);
    void checkWrite(const char* op, const char* countName, int i, int count) const;
    void markSideDefDeleted(int i);
    void rawSideDef(int i, std::byte* out);
    int perPage(Kind kind) const;
    int& countOf(Kind kind);
    void touch(Kind kind, int i);
    void touchRaw(Kind kind, int i, const std::byte* old);
    void readRaw(Kind kind, int i, std::byte* out);
    void writeRaw(Kind kind, int i, const std::byte* in);
    void setCounts(const StoreCounts& c);
    void newGeneration();

    struct Frame {
        ChangeSet changes;
        std::unordered_set<std::uint32_t> seen;   // (kind, index) keys of recorded slots
        std::uint64_t generation = 0;
        bool user = false;   // a person's edit, not a save's renumbering
    };
    std::vector<Frame> frames_;
    std::uint64_t generation_ = 0;
    bool unrecorded_ = false;

    PagedArray<Thing, kThingsPerPage> things_;
    PagedArray<LineDef, kLineDefsPerPage> lines_;
    PagedArray<DisplayRecord, kLineDefsPerPage> display_;
    PagedArray<Vertex, kVerticesPerPage> vertices_;
    PagedArray<Sector, kSectorsPerPage> sectors_;
    SideDefPages sides_;
    int sideCount_ = 0;

    int freeVertices_ = 0;
    int freeSideDefs_ = 0;
    int freeSectors_ = 0;
    int deferredLineDefs_ = 0;

    int pageTable_ = kPageTable;
    bool checks_ = true;
    bool loading_ = false;
    MapBounds bounds_{};
    bool boundsValid_ = false;

    bool swapDisabled_ = false;
    bool swapped_ = false;
    struct SwappedPage {
        bool present = false;
        bool xms = false;
        std::uint16_t handle = 0;
    };
    std::array<SwappedPage, kLargePageTable> swappedPages_{};
    int swapFilePages_ = 0;
    platform::dosfs::File swapFile_;
    std::string swapFileName_;
};

// The editor's one map store.
Store& store();

// The loaded map's place and state.
struct MapState {
    int mapNumber = 1;        // 1..32
    int mapWad = 255;         // 0 the IWAD, 1..10 a PWAD, 255 none yet
    bool modified = false;
    bool built = false;
    int autosaveMinute = 0;   // 0..59
    std::int64_t loadTime = 0;
    // View set by loading: centre and zoom.
    int viewX = 32767, viewY = 32767, zoom = 100;
    bool redraw = false;
};
MapState& mapState();

}  // namespace em_map
