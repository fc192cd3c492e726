// Copy and paste of the multi-selection: sectors (with their LineDefs,
// SideDefs and vertices), LineDefs, or things, kept for the editor's run so
// they can go into the same map or another one opened later.
#pragma once
#include <vector>

#include "editor/map/em_map.h"
#include "editor/map/map_queries.h"

namespace construct {

struct Clipboard {
    std::vector<em_map::Vertex> vertices;  // relative to the reference point
    std::vector<em_map::LineDef> lines;    // vertex and side numbers are local
    std::vector<em_map::SideDef> sides;    // sector numbers are local
    std::vector<em_map::Sector> sectors;
    std::vector<em_map::Thing> things;     // positions relative
    bool empty() const { return lines.empty() && things.empty(); }
};

// The multi-selection of edit `mode` (or the current object when nothing is
// selected) as a clipboard with (refX, refY) the snapped centre of its extent.
Clipboard copyObjects(em_map::EditMode mode, const std::vector<int>& objects);
// Adds the clipboard with its reference point at (x, y). False (message
// set, map unchanged) when the store has no room or a coordinate would
// leave the 16-bit range. The new sectors (or things) in `made`.
bool pasteObjects(const Clipboard& c, long x, long y, std::vector<int>& made);

Clipboard& clipboard();
void copyCommand();
void pasteCommand(int mapX, int mapY);

}  // namespace construct
