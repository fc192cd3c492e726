#include "editor/map/map_load.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/map/em_map.h"
#include "editor/map/map_host.h"
#include "editor/messages/messages.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/dosfs.h"

namespace em_map {
namespace {

std::string eLabel(int n) {
    std::string s = "E?M?";
    s[1] = static_cast<char>('1' + (n - 1) / 9);
    s[3] = static_cast<char>('1' + (n - 1) % 9);
    return s;
}
std::string mapxxLabel(int n) {
    std::string s = "MAP??";
    s[3] = static_cast<char>('0' + n / 10);
    s[4] = static_cast<char>('0' + n % 10);
    return s;
}

// One search for a label: in WAD `highest` only, or across the list.
bool searchLabel(const MapSource& src, const std::string& label, int highest, int mapNumber, int& wadIndex,
                 int& labelIndex) {
    const int pwads = src.pwadCount();
    if (pwads < 0) return false;
    const int provider = (mapNumber >= 1 && mapNumber <= 32) ? src.mapTable[static_cast<std::size_t>(mapNumber)] : 0;
    int from = highest > pwads ? pwads : highest;
    int to = highest > pwads ? 0 : highest;
    if (from < 0) return false;
    for (int w = from; w >= to; --w) {
        const wad::WadFile* f = src.wads[static_cast<std::size_t>(w)];
        if (f == nullptr || !f->isOpen()) continue;
        const int at = f->find(label);
        if (at < 0) continue;
        // A find counts when it is not older than the map table's provider,
        // or when the caller asked for a WAD below it.
        if (w >= provider || highest < provider) {
            wadIndex = w;
            labelIndex = at;
            return true;
        }
        return false;
    }
    return false;
}

const char* const kLumpNames[5] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"};
const Kind kLumpKinds[5] = {Kind::Things, Kind::LineDefs, Kind::SideDefs, Kind::Vertices, Kind::Sectors};
const std::size_t kLumpRecordBytes[5] = {kThingBytes, kLineDefBytes, kSideDefBytes, kVertexBytes, kSectorBytes};
const std::size_t kLumpPerPage[5] = {kThingsPerPage, kLineDefsPerPage, kSideDefsPerPage, kVerticesPerPage,
                                     kSectorsPerPage};

void progress(int loaded) {
    if (graphicsOn()) statusBox("Loading" + std::string(static_cast<std::size_t>(loaded), '.'), "");
}

}  // namespace

std::string mapLabel(int mapNumber, Game game) {
    return game == Game::Doom2 ? mapxxLabel(mapNumber) : eLabel(mapNumber);
}

std::string otherMapLabel(int mapNumber, Game game) {
    return game == Game::Doom2 ? eLabel(mapNumber) : mapxxLabel(mapNumber);
}

bool findMap(const MapSource& source, int mapNumber, int highest, int& wadIndex, int& labelIndex) {
    if (searchLabel(source, mapLabel(mapNumber, source.game), highest, mapNumber, wadIndex, labelIndex))
        return true;
    return searchLabel(source, otherMapLabel(mapNumber, source.game), highest, mapNumber, wadIndex, labelIndex);
}

std::array<int, 5> mapLumps(const wad::WadFile& file, int labelIndex) {
    std::array<int, 5> at{-1, -1, -1, -1, -1};
    int loaded = 0;
    for (int i = labelIndex + 1; i < file.entryCount() && loaded < 5; ++i) {
        const auto& n = file.entry(i).name;
        int slot = -1;
        switch (n[0]) {
            case 'T': slot = 0; break;
            case 'L': slot = 1; break;
            case 'V': slot = 3; break;
            case 'S':
                if (n[2] == 'D') slot = 2;
                else if (n[2] == 'C') slot = 4;
                break;
            default: break;
        }
        if (slot < 0) continue;
        at[static_cast<std::size_t>(slot)] = i;  // a later lump of the same letter replaces it
        ++loaded;
    }
    return at;
}

std::string referenceProblems() {
    Store& s = store();
    int badVertex = 0, badSide = 0, badSector = 0;
    for (int i = 0; i < s.lineDefs(); ++i) {
        const LineDef l = s.getLineDef(i);
        if (l.start < 0 || l.start >= s.vertices() || l.end < 0 || l.end >= s.vertices()) ++badVertex;
        if ((l.side1 != -1 && (l.side1 < 0 || l.side1 >= s.sideDefs())) ||
            (l.side2 != -1 && (l.side2 < 0 || l.side2 >= s.sideDefs())))
            ++badSide;
    }
    for (int i = 0; i < s.sideDefs(); ++i) {
        const SideDef d = s.getSideDef(i);
        if (!s.sideDefLive(i)) continue;
        if (d.sector < 0 || d.sector >= s.sectors()) ++badSector;
    }
    if (badVertex + badSide + badSector == 0) return "";
    std::string t = "This map refers to objects that do not exist:";
    if (badVertex) t += " " + std::to_string(badVertex) + " LINEDEFS name missing VERTEXES.";
    if (badSide) t += " " + std::to_string(badSide) + " LINEDEFS name missing SIDEDEFS.";
    if (badSector) t += " " + std::to_string(badSector) + " SIDEDEFS name missing SECTORS.";
    return t;
}

std::string repairReferences() {
    Store& s = store();
    const bool checks = s.checks();
    s.setChecks(false);
    // A SideDef of a missing sector joins sector 0, so its LineDef keeps its
    // side and the user sees it where it was.
    int sideSectors = 0;
    for (int i = 0; i < s.sideDefs(); ++i) {
        if (!s.sideDefLive(i)) continue;
        SideDef d = s.getSideDef(i);
        if (d.sector >= 0 && d.sector < s.sectors()) continue;
        d.sector = 0;
        s.putSideDef(i, d);
        ++sideSectors;
    }
    // A side naming a missing (or deleted) SideDef is dropped; a LineDef left
    // with only its second side is turned round so that side is its first.
    // A LineDef with no side, or with a missing vertex, cannot be drawn nor
    // edited and is removed (from the top down, as removing moves the last
    // LineDef into the slot).
    int lineVertices = 0, lineSides = 0;
    for (int i = s.lineDefs() - 1; i >= 0; --i) {
        LineDef l = s.getLineDef(i);
        if (l.start < 0 || l.start >= s.vertices() || l.end < 0 || l.end >= s.vertices()) {
            s.deleteLineDef(i, false);
            ++lineVertices;
            continue;
        }
        const bool live1 = s.sideDefLive(l.side1), live2 = l.side2 == -1 || s.sideDefLive(l.side2);
        if (live1 && live2) continue;
        ++lineSides;
        if (!live2) l.side2 = -1;
        if (!live1) {
            if (l.side2 == -1) {
                s.deleteLineDef(i, false);
                continue;
            }
            std::swap(l.start, l.end);
            l.side1 = l.side2;
            l.side2 = -1;
        }
        s.putLineDef(i, l);
    }
    s.setChecks(checks);
    if (lineVertices + lineSides + sideSectors == 0) return "";
    std::string t = "This map refers to objects that do not exist; repaired:";
    if (lineVertices) t += " " + std::to_string(lineVertices) + " LINEDEFS named missing VERTEXES and were removed.";
    if (lineSides)
        t += " " + std::to_string(lineSides) +
             " LINEDEFS named missing SIDEDEFS: those sides were dropped (a LINEDEF left with no side was removed).";
    if (sideSectors) t += " " + std::to_string(sideSectors) + " SIDEDEFS named missing SECTORS and now belong to sector 0.";
    return t;
}

LoadResult loadMap(const MapSource& source, int highest, const LoadOptions& options) {
    MapState& st = mapState();
    Store& s = store();
    const bool gfx = graphicsOn();
    if (gfx) statusBox("Loading", "");
    else if (!options.quiet) consoleText("Loading ");
    const std::string label = mapLabel(st.mapNumber, source.game);
    if (!gfx && !options.quiet) consoleText(label);

    int w = -1, at = -1;
    if (!findMap(source, st.mapNumber, highest, w, at)) {
        queueNotice("Load\\Map not found.");
        if (gfx) statusBox("", "");
        return LoadResult::NotFound;
    }
    wad::WadFile& file = *source.wads[static_cast<std::size_t>(w)];
    if (!gfx && !options.quiet) {
        consoleText(" from ");
        if (options.debug) consoleText("(" + std::to_string(w) + ")=");
        consoleText(platform::dosfs::shownPath(file.fileName()));
    }

    // Every lump is read and checked against the file before the store is
    // touched, so a damaged WAD leaves the map in memory as it was.
    const std::array<int, 5> lumps = mapLumps(file, at);
    std::array<std::vector<std::byte>, 5> data;
    for (std::size_t k = 0; k < 5; ++k) {
        if (lumps[k] < 0) continue;
        std::string err;
        if (!file.readLump(lumps[k], data[k], &err)) {
            queueNotice("Load\\" + (err.empty() ? std::string("Error reading ") + kLumpNames[k] + "." : err));
            if (gfx) statusBox("", "");
            return LoadResult::ReadFailed;
        }
    }

    // A lump beyond the store's capacity is refused before the store is
    // touched: the map in memory stays and the editor goes on.
    for (std::size_t k = 0; k < 5; ++k) {
        if (data[k].size() / kLumpRecordBytes[k] / kLumpPerPage[k] >= static_cast<std::size_t>(s.pageLimit(kLumpKinds[k]))) {
            queueNotice("Load\\" + textString(125) + kLumpNames[k] + ".");
            if (gfx) statusBox("", "");
            return LoadResult::TooLarge;
        }
    }

    st.mapWad = w;
    s.reset();
    s.zeroFreeCounts();
    s.setChecks(false);
    const std::string tooBig = textString(125);
    int loaded = 0;
    // The lumps go in directory order, as they are met after the label.
    std::array<std::size_t, 5> order{0, 1, 2, 3, 4};
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lumps[a] < lumps[b]; });
    for (std::size_t k : order) {
        if (lumps[k] < 0) continue;
        if (!s.loadLump(kLumpKinds[k], data[k], tooBig, kLumpNames[k])) {
            journal("low mem!");
            statusBox("Out^of", "Memory!");
            queueNotice("Load map\\Out of memory");
            s.reset();
            s.setChecks(true);
            // What is left is not the file's map: it belongs to no file, so
            // no save can put it in place of the PWAD.
            st.mapWad = 255;
            st.modified = false;
            host().newMap ? host().newMap() : void();
            return LoadResult::OutOfMemory;
        }
        ++loaded;
        progress(loaded);
        if (!gfx && !options.quiet) consoleText(".");
    }
    s.computeAllDisplays();
    s.setChecks(true);
    st.built = false;

    if (s.vertices() < 3 || s.lineDefs() < 3 || s.sideDefs() < 3 || s.sectors() < 1) fatalExit("Incomplete map.");

    const std::string repaired = repairReferences();
    if (!repaired.empty()) {
        // A repair is news, not a failure: it shows as a notice.
        messages::notice("Load\\" + repaired);
        s.computeAllDisplays();
    }

    st.modified = false;
    // The view is centred on the mean of the vertices the LineDefs use.
    {
        std::vector<bool> used(static_cast<std::size_t>(s.vertices()), false);
        for (int i = 0; i < s.lineDefs(); ++i) {
            const LineDef l = s.getLineDef(i);
            if (l.start >= 0 && l.start < s.vertices()) used[static_cast<std::size_t>(l.start)] = true;
            if (l.end >= 0 && l.end < s.vertices()) used[static_cast<std::size_t>(l.end)] = true;
        }
        double sx = 0, sy = 0;
        int n = 0;
        for (int i = 0; i < s.vertices(); ++i) {
            if (!used[static_cast<std::size_t>(i)]) continue;
            const Vertex v = s.getVertex(i);
            sx += v.x;
            sy += v.y;
            ++n;
        }
        if (n > 0) {
            st.viewX = static_cast<int>(std::nearbyint(sx / n));
            st.viewY = static_cast<int>(std::nearbyint(sy / n));
        }
        st.zoom = 50;
    }
    s.upperCaseTextures();
    s.cleanVertices();
    st.redraw = true;
    platform::bios::clearKeys();
    if (gfx) {
        statusBox("", "");
    } else if (!options.quiet && (platform::bios::keyboardFlags() & platform::bios::kScrollLock)) {
        // Scroll Lock holds the console report until a key is pressed.
        const std::string notice = pendingText();
        if (!notice.empty()) consoleText("-\nWarning:" + notice);
        else consoleText("Done.");
        consoleText("\n     \xC4\xC4 Hit a key");
        const int key = host().waitKey ? host().waitKey() : 0;
        if (key == 3) {
            consoleText(" (CTRL-C ABORT)");
            messages::quit();
        }
    }
    st.loadTime = platform::clock::unixNow();
    return LoadResult::Loaded;
}

}  // namespace em_map
