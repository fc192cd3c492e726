#include "editor/map/map_queries.h"

namespace em_map {

bool vertexLive(const Store& s, int v) {
    return v >= 0 && v < s.vertices() && s.getVertex(v).x != kDeletedCoord;
}

bool lineDefLive(const Store& s, int l) { return l >= 0 && l < s.lineDefs() && s.getLineDef(l).start >= 0; }

bool sectorLive(const Store& s, int sector) {
    return sector >= 0 && sector < s.sectors() && s.getSector(sector).light != kDeletedLight;
}

bool thingLive(const Store& s, int t) { return t >= 0 && t < s.things(); }

bool objectLive(const Store& s, int mode, int n) {
    switch (static_cast<EditMode>(mode)) {
        case EditMode::Vertices: return vertexLive(s, n);
        case EditMode::LineDefs: return lineDefLive(s, n);
        case EditMode::Sectors: return sectorLive(s, n);
        case EditMode::Things: return thingLive(s, n);
    }
    return false;
}

std::vector<int> lineDefsAt(const Store& s, int v) {
    std::vector<int> out;
    for (int i = 0; i < s.lineDefs(); ++i) {
        const LineDef l = s.getLineDef(i);
        if (l.start >= 0 && (l.start == v || l.end == v)) out.push_back(i);
    }
    return out;
}

}  // namespace em_map
