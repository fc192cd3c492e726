/*
 * Takes a user's pick of a map, from a button grid or from a WAD file by name, through to the
 * load, and prepares the listing a file chooser shows. Both loading paths put the wanted number
 * into the shared map state before calling loadMap, which reads it from there, and put the old
 * number back if the load stopped before touching the store. The grid path works from a map table
 * it is given, while the file path first adds the WAD to the list if needed and then reads the
 * list's own table. The chooser helpers use no map state.
 */
#include "editor/map/map_open.h"

#include <algorithm>
#include <cctype>

#include "editor/map/em_map.h"
#include "editor/map/map_host.h"
#include "editor/map/map_wadlist.h"
#include "platform/dosfs.h"

namespace em_map {
namespace {

bool isCurrent(int map, int wad, bool mapLoaded, int currentMap, int currentWad) {
    return mapLoaded && map == currentMap && wad == currentWad;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can be.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Map numbers run through the episodes nine at a time, matching the numbering mapLabel decodes.
// E2M3 has e = 2 and m = 3, so it is map 12, with its button at x 352 to 398 and y 185 to 196.
OpenMapGrid episodeGrid(const std::array<int, 33>& mapTable, int w, bool mapLoaded, int currentMap, int currentWad) {
    OpenMapGrid g;
    g.y2 = mapLoaded ? 340 : 325;
    g.text = "Select an Episode/Mission map:";
    g.cancelButton = mapLoaded;
    g.frame = true;
    g.hoverY = 294;
    for (int e = 1; e <= 3; ++e) {
        for (int m = 1; m <= 9; ++m) {
            GridButton b;
            b.mapNumber = (e - 1) * 9 + m;
            b.x1 = 50 * e + 252;
            b.x2 = 50 * e + 298;
            b.y1 = 15 * m + 140;
            b.y2 = 15 * m + 151;
            // The table's provider is capped at w: with provider 3 and w = 2 the button asks for
            // WAD 2, while a w above the provider changes nothing.
            b.wad = std::min(mapTable[static_cast<std::size_t>(b.mapNumber)], w);
            b.label = isCurrent(b.mapNumber, b.wad, mapLoaded, currentMap, currentWad)
                          ? "reload"
                          : "`E" + std::to_string(e) + "`M" + std::to_string(m);
            if (b.wad != 0) b.label += '\x07';
            g.buttons.push_back(b);
        }
    }
    return g;
}

// The cells fill column by column: c = 2 and r = 5 give map 16. Three columns of eleven make 33
// cells for 32 maps, so the last cell is left for "other".
OpenMapGrid mapGrid(const std::array<int, 33>& mapTable, int w, bool mapLoaded, int currentMap, int currentWad) {
    OpenMapGrid g;
    g.y2 = 375;
    g.text = "Select a map:";
    g.cancelButton = mapLoaded;
    g.hoverY = 324;
    for (int c = 1; c <= 3; ++c) {
        for (int r = 1; r <= 11; ++r) {
            GridButton b;
            const int n = 11 * (c - 1) + r;
            b.x1 = 50 * c + 252;
            b.x2 = 50 * c + 298;
            b.y1 = 15 * r + 140;
            b.y2 = 15 * r + 151;
            if (n > 32) {
                // Number 0 is the mark that gridHover and loadPwadMap test for, since real maps
                // start at 1.
                b.mapNumber = 0;
                b.label = "other";
                b.wad = 0;
            } else {
                b.mapNumber = n;
                b.wad = std::min(mapTable[static_cast<std::size_t>(n)], w);
                b.label = isCurrent(n, b.wad, mapLoaded, currentMap, currentWad) ? "reload" : "`" + std::to_string(n);
                if (b.wad != 0) b.label += '\x07';
            }
            g.buttons.push_back(b);
        }
    }
    return g;
}

// Either callback may be empty, and its text is then left blank. DOOM II shows the bare number,
// such as "7", where the other games show a label such as "E1M7".
GridHover gridHover(const GridButton& b, Game game, const std::function<std::string(int)>& title,
                    const std::function<std::string(int)>& shortName) {
    GridHover h;
    if (b.mapNumber == 0) {
        h.line1 = "(Enter a map number)";
        return h;
    }
    const std::string name =
        game == Game::Doom2 ? std::to_string(b.mapNumber) : mapLabel(b.mapNumber, game);
    h.line1 = name + ": " + (title ? title(b.mapNumber) : std::string());
    h.line2 = shortName ? shortName(b.wad) : std::string();
    h.pwad = b.wad != 0;
    return h;
}

// The offset picks the game's block in the text list, so map 5 with engine 2 reads text 32. The
// range is checked before the callback is used.
std::string mapTitle(int mapNumber, int engine, int textCount, const std::function<std::string(int)>& text) {
    const int n = mapNumber + (engine == 2 ? 27 : engine == 10 ? 60 : 0);
    if (mapNumber < 1 || n > textCount || !text) return {};
    std::string t = text(n);
    const std::size_t colon = t.find(": ");
    // The prefix goes only when no space comes before the colon, so "E1M1: Hangar" becomes
    // "Hangar" but a title like "The Pit: Two" stays whole.
    if (colon != std::string::npos && t.find(' ') > colon) t.erase(0, colon + 2);
    return t;
}

namespace {
// A load that left the store as it was leaves the map number of the map in
// memory too, so a later save writes it under its own label.
bool loadedOrRestore(LoadResult r, int mapNumberBefore) {
    // OutOfMemory is left out because loadMap has by then reset the store, so no earlier map
    // remains for the old number to describe.
    if (r == LoadResult::NotFound || r == LoadResult::ReadFailed || r == LoadResult::TooLarge)
        mapState().mapNumber = mapNumberBefore;
    return r == LoadResult::Loaded;
}
}  // namespace

bool loadPwadMap(SaveContext& save, const MapSource& source, int w, const LoadPwadMapHooks& hooks) {
    if (!savePrompt(save)) return false;
    if (hooks.helpKeyword) hooks.helpKeyword("load pwad map");
    MapState& st = mapState();
    // loadMap sets mapWad to 255 when the map in memory belongs to no file, and that counts here
    // as no map loaded.
    const bool mapLoaded = st.mapWad != 255;
    const OpenMapGrid grid = source.game == Game::Doom2
                                 ? mapGrid(source.mapTable, w, mapLoaded, st.mapNumber, st.mapWad)
                                 : episodeGrid(source.mapTable, w, mapLoaded, st.mapNumber, st.mapWad);
    // The button is still read after the hook returns, so the pointer must stay valid until then;
    // one into grid.buttons does, as grid lives to the end of the function.
    const GridButton* b = hooks.choose ? hooks.choose(grid) : nullptr;
    // Nothing chosen, "other", or the map already loaded from that WAD.
    if (b == nullptr || b->mapNumber == 0) return false;
    if (b->mapNumber == st.mapNumber && b->wad == st.mapWad && mapLoaded) return false;
    const int before = st.mapNumber;
    st.mapNumber = b->mapNumber;
    journal("WAD:" + std::to_string(b->wad));
    return loadedOrRestore(loadMap(source, b->wad), before);
}

OpenFileOutcome openMapFile(rescinfo::WadList& list, const std::string& fileName, const LoadOptions& options) {
    // The search starts at 1, so the IWAD at index 0 is never matched. -1 means the file is not in
    // the list.
    auto find = [&] {
        for (int i = 1; i <= list.count(); ++i)
            if (list.entry(i).fileName == fileName || platform::dosfs::sameFile(list.entry(i).fileName, fileName))
                return i;
        return -1;
    };
    int index = find();
    bool added = false;
    if (index > 0) {
        if (list.mapsIn(index) == 0 && !(list.entry(index).flags & rescinfo::kMaps)) {
            statusBox("In^List,", "No^maps");
            return OpenFileOutcome::InListNoMaps;
        }
        statusBox("Already", "in^List");
    } else {
        // The map about to be loaded from it is no "updated" map.
        list.setNoticesEnabled(false);
        if (!list.appendPwad(fileName)) {
            list.setNoticesEnabled(true);
            return OpenFileOutcome::NotAdded;
        }
        // The list drops a PWAD that brings nothing, so look it up again.
        index = find();
        added = true;
        if (index < 0) {
            if (lastPending().empty()) statusBox("No^maps", "to^load");
            return OpenFileOutcome::NoMaps;
        }
    }
    // Only maps whose table entry is this WAD count, so one that a later PWAD provides is passed
    // over. If the table names this WAD for maps 4 and 7, maps is 2 and lowest is 4.
    int lowest = 0, maps = 0;
    for (int n = 1; n <= 32; ++n) {
        if (list.mapTable(n) == index) {
            ++maps;
            if (lowest == 0) lowest = n;
        }
    }
    if (maps == 0) {
        if (lastPending().empty()) statusBox("No^maps", "to^load");
        return OpenFileOutcome::NoMaps;
    }
    MapState& st = mapState();
    // The load is skipped only if the WAD was already listed and its lowest map is the current
    // one. With its map 7 in memory and lowest 4, map 4 is loaded.
    if (added || st.mapWad != index || lowest != st.mapNumber) {
        if (maps > 1 && lastPending().empty()) statusBox(std::to_string(maps) + " maps.", "found");
        const int before = st.mapNumber;
        st.mapNumber = lowest;
        // MapSource views its WAD pointers through a span, so this vector has to outlive the
        // loadMap call.
        std::vector<wad::WadFile*> storage;
        const MapSource src = mapSourceOf(list, storage);
        return loadedOrRestore(loadMap(src, index, options), before) ? OpenFileOutcome::Loaded
                                                                     : OpenFileOutcome::NotLoaded;
    }
    statusBox("Already", "loaded");
    return OpenFileOutcome::AlreadyLoaded;
}

ChooserListing chooserListing(const std::string& directory, const std::string& extension, bool listDirectories) {
    ChooserListing out;
    std::vector<platform::dosfs::FindEntry> found;
    const std::string ext = upper(extension);
    if (listDirectories) {
        // A pattern with the extension would miss directories named without it, so everything is
        // fetched here and the loop below filters files by extension.
        platform::dosfs::findAll(wad::joinPath(directory, "*.*"),
                                 platform::dosfs::kAttrDirectory | platform::dosfs::kAttrArchive, found);
    } else {
        platform::dosfs::findAll(wad::joinPath(directory, "*." + ext), platform::dosfs::kAttrArchive, found);
    }
    for (const auto& f : found) {
        const bool dir = (f.attr & platform::dosfs::kAttrDirectory) != 0;
        if (f.name == ".") continue;
        if (!dir && upper(f.name).find("." + ext) == std::string::npos) continue;
        if (dir && !listDirectories) continue;
        ChooserEntry e;
        e.name = f.name;
        e.directory = dir;
        // Only the shown text is cut to 12 characters; name keeps the full form.
        e.shown = f.name == ".." ? "(parent)" : f.name.substr(0, 12);
        e.stamp = f.stamp;
        out.entries.push_back(e);
    }
    if (out.entries.empty()) {
        out.message = 143;
    } else if (out.entries.size() > static_cast<std::size_t>(kChooserMaxEntries)) {
        // The cut follows the order findAll gave, before any sorting, so with 121 entries the last
        // one found is dropped, whatever its name or date.
        out.entries.resize(kChooserMaxEntries);
        out.message = 144;
    }
    return out;
}

// The stable sort keeps entries with equal keys in their earlier order. Names compare without
// regard to case, and newestFirst has no effect on them.
void sortChooser(std::vector<ChooserEntry>& entries, bool byTime, bool newestFirst) {
    if (byTime) {
        std::stable_sort(entries.begin(), entries.end(), [newestFirst](const ChooserEntry& a, const ChooserEntry& b) {
            return newestFirst ? a.stamp > b.stamp : a.stamp < b.stamp;
        });
    } else {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const ChooserEntry& a, const ChooserEntry& b) { return upper(a.name) < upper(b.name); });
    }
}

std::string chooserTitle(const std::string& extension) {
    return std::string("Load ") + (upper(extension) == "WAD" ? "PWAD" : "config file");
}

int chooserWidth(int entries) {
    // Rounds up to whole columns, with at least one: 30 entries give 1 column and a width of 150,
    // 31 give 2 and 280, and an empty list still gets 150.
    const int columns = std::max(1, (entries + kChooserRowsPerColumn - 1) / kChooserRowsPerColumn);
    return 130 * columns + 20;
}

bool chooserMayDelete(const rescinfo::WadList& list, const std::string& fullName) {
    // Unlike the search in openMapFile, this one starts at 0, so the IWAD is protected from
    // deletion too.
    for (int i = 0; i <= list.count(); ++i) {
        const std::string& f = list.entry(i).fileName;
        if (f.empty()) continue;
        if (f == fullName || platform::dosfs::sameFile(f, fullName)) return false;
    }
    return true;
}

}  // namespace em_map
