/*
 * Builds the bytes of a PWAD in which the map held in the store replaces that map's old lumps and
 * the other readable lumps keep their order. A caller first finds the old map's range with
 * mapEntries, can ask unkeptLumps what would be lost, and passes the same range to
 * buildKeepingPwad. That walks the directory once, feeding a Layout that gathers data and
 * directory entries and joins them at the end. Nothing here writes to disk: the result is a byte
 * buffer, handed over only on success.
 */
#include "editor/map/pwad_keep.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "editor/map/em_map.h"

namespace em_map {
namespace {

// The lumps of a map after its label, in the order a save writes them; the
// node lumps go empty (the node builder fills them).
struct MapLump {
    const char* name;
    bool records;
    // Read only when records is true; the entries without records carry Things as a filler.
    Kind kind;
};
const std::array<MapLump, 10> kMapLumps = {{{"THINGS", true, Kind::Things},
                                            {"LINEDEFS", true, Kind::LineDefs},
                                            {"SIDEDEFS", true, Kind::SideDefs},
                                            {"VERTEXES", true, Kind::Vertices},
                                            {"SEGS", false, Kind::Things},
                                            {"SSECTORS", false, Kind::Things},
                                            {"NODES", false, Kind::Things},
                                            {"SECTORS", true, Kind::Sectors},
                                            {"REJECT", false, Kind::Things},
                                            {"BLOCKMAP", false, Kind::Things}}};

// The slot is the position in kMapLumps, or -1 for a name that is no map lump, which includes the
// next map's label.
int mapLumpSlot(const wad::LumpName& n) {
    for (std::size_t k = 0; k < kMapLumps.size(); ++k)
        if (n == wad::normaliseName(kMapLumps[k].name)) return static_cast<int>(k);
    return -1;
}

// Lumps laid out one after the other behind the header, the directory last;
// an empty lump points at where the next data begins.
class Layout {
public:
    Layout() { out_.resize(wad::kHeaderSize); }
    // The offset is taken before the data is appended. With a 12-byte header, a label goes to
    // offset 12 with size 0, a 30-byte THINGS also to 12, and LINEDEFS to 42.
    void add(const wad::LumpName& name, std::span<const std::byte> data) {
        dir_.push_back({name, static_cast<std::int32_t>(out_.size()), static_cast<std::int32_t>(data.size())});
        out_.insert(out_.end(), data.begin(), data.end());
    }
    bool finish(std::vector<std::byte>& file) {
        const std::size_t dirAt = out_.size();
        // Every lump ends at or before dirAt, so passing this check also means that the offsets
        // and sizes narrowed to 32 bits in add did fit.
        if (dirAt + dir_.size() * wad::kDirEntrySize > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            return false;
        std::vector<std::byte> head;
        for (char c : std::string("PWAD")) head.push_back(static_cast<std::byte>(c));
        wad::putI32(head, static_cast<std::int32_t>(dir_.size()));
        wad::putI32(head, static_cast<std::int32_t>(dirAt));
        // The header goes into the bytes reserved by the constructor, because the lump count and
        // directory offset are known only now.
        std::copy(head.begin(), head.end(), out_.begin());
        for (const wad::Entry& e : dir_) {
            wad::putI32(out_, e.offset);
            wad::putI32(out_, e.size);
            for (char c : e.name) out_.push_back(static_cast<std::byte>(c));
        }
        // The buffer is moved out, so a Layout can be finished only once.
        file = std::move(out_);
        return true;
    }

private:
    std::vector<std::byte> out_;
    std::vector<wad::Entry> dir_;
};

void addStoreMap(Layout& l, const std::string& label) {
    l.add(wad::normaliseName(label), {});
    for (const MapLump& m : kMapLumps) {
        std::vector<std::byte> data;
        if (m.records) store().appendLump(m.kind, data);
        l.add(wad::normaliseName(m.name), data);
    }
}

}  // namespace

// The range is half open and includes the label: a label at 0 with all ten lumps behind it gives 0
// to 11. Lumps may be absent or in another order.
MapEntries mapEntries(const wad::WadFile& file, const std::string& label, const std::string& otherLabel) {
    int at = file.find(label);
    if (at < 0) at = file.find(otherLabel);
    if (at < 0) return {};
    MapEntries m{at, at + 1};
    std::array<bool, kMapLumps.size()> seen{};
    while (m.end < file.entryCount()) {
        const int slot = mapLumpSlot(file.entry(m.end).name);
        // A repeated name ends the map too, so a second THINGS stays outside the range and is kept
        // as a lump of its own.
        if (slot < 0 || seen[static_cast<std::size_t>(slot)]) break;
        seen[static_cast<std::size_t>(slot)] = true;
        ++m.end;
    }
    return m;
}

std::vector<std::string> unkeptLumps(const wad::WadFile& file, MapEntries map) {
    std::vector<std::string> names;
    for (int i = 0; i < file.entryCount(); ++i) {
        if (i >= map.first && i < map.end) continue;
        // Empty entries are not reported, as they have no data to lose.
        if (file.entry(i).size != 0 && !file.lumpInFile(i)) names.push_back(wad::nameText(file.entry(i).name));
    }
    // Entries the header counts but the file's end cut off: nothing of them
    // can be read, not even their names.
    if (file.headerCount() > file.entryCount())
        names.push_back(std::to_string(file.headerCount() - file.entryCount()) + " entries past the end of the file");
    return names;
}

bool buildKeepingPwad(wad::WadFile& file, MapEntries map, const std::string& label, std::vector<std::byte>& out,
                      std::string& error) {
    Layout l;
    bool mapDone = false;
    for (int i = 0; i < file.entryCount(); ++i) {
        if (i == map.first) {
            // The new map goes in where the old one began, under the label given, even if the old
            // one was found under another.
            addStoreMap(l, label);
            mapDone = true;
        }
        if (i >= map.first && i < map.end) continue;
        const wad::Entry& e = file.entry(i);
        std::vector<std::byte> data;
        // A lump whose data lies outside the file was named before the save.
        if (e.size != 0 && !file.lumpInFile(i)) continue;
        if (e.size != 0 && !file.readLump(i, data, &error)) return false;
        l.add(e.name, data);
    }
    // Without an old map in the directory, the new one goes after all kept lumps.
    if (!mapDone) addStoreMap(l, label);
    if (!l.finish(out)) {
        error = "The file would grow beyond 2 GB.";
        return false;
    }
    return true;
}

}  // namespace em_map
