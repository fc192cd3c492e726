/*
 * Tells whether a numbered slot of the map store holds a live object, and looks up the facts of
 * each record kind. The live tests check the range before they read the store, so any number may
 * be passed, negative ones included. Asking by edit mode and asking through the kind table lead to
 * the same tests, so both give the same answer.
 */
#include "editor/map/map_queries.h"

#include <ostream>

namespace em_map {

std::ostream& operator<<(std::ostream& out, EditMode mode) { return out << modeNumber(mode); }

bool vertexLive(const Store& s, int v) {
    // Deletion is marked in x alone, so -32768 can't serve as the x of a live vertex.
    return v >= 0 && v < s.vertices() && s.getVertex(v).x != kDeletedCoord;
}

// A negative start vertex marks a LineDef that waits for compaction.
bool lineDefLive(const Store& s, int l) { return l >= 0 && l < s.lineDefs() && s.getLineDef(l).start >= 0; }

bool sectorLive(const Store& s, int sector) {
    return sector >= 0 && sector < s.sectors() && s.getSector(sector).light != kDeletedLight;
}

// Things have no deleted marker: each slot inside the count is live.
bool thingLive(const Store& s, int t) { return t >= 0 && t < s.things(); }

bool sideDefLive(const Store& s, int sd) {
    // Reading may page a SideDef in, which changes nothing the map holds.
    return sd >= 0 && sd < s.sideDefs() && const_cast<Store&>(s).sideDefLive(sd);
}

bool objectLive(const Store& s, EditMode mode, int n) {
    switch (mode) {
        case EditMode::None: return false;
        case EditMode::Vertices: return vertexLive(s, n);
        case EditMode::LineDefs: return lineDefLive(s, n);
        case EditMode::Sectors: return sectorLive(s, n);
        case EditMode::Things: return thingLive(s, n);
    }
    return false;
}

Kind kindOf(EditMode mode) {
    switch (mode) {
        case EditMode::Vertices: return Kind::Vertices;
        case EditMode::LineDefs: return Kind::LineDefs;
        case EditMode::Sectors: return Kind::Sectors;
        case EditMode::None:
        case EditMode::Things: break;
    }
    return Kind::Things;
}

const KindInfo& describe(Kind kind) {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const KindInfo kKinds[] = {
        {Kind::Things, "THINGS", recordBytes(Kind::Things), thingLive},
        {Kind::LineDefs, "LINEDEFS", recordBytes(Kind::LineDefs), lineDefLive},
        {Kind::SideDefs, "SIDEDEFS", recordBytes(Kind::SideDefs), sideDefLive},
        {Kind::Vertices, "VERTEXES", recordBytes(Kind::Vertices), vertexLive},
        {Kind::Sectors, "SECTORS", recordBytes(Kind::Sectors), sectorLive},
    };
    for (const KindInfo& k : kKinds)
        if (k.kind == kind) return k;
    return kKinds[0];
}

std::vector<int> lineDefsAt(const Store& s, int v) {
    std::vector<int> out;
    for (int i = 0; i < s.lineDefs(); ++i) {
        const LineDef l = s.getLineDef(i);
        // A LineDef with both ends at v is listed once.
        if (l.start >= 0 && (l.start == v || l.end == v)) out.push_back(i);
    }
    return out;
}

}  // namespace em_map
