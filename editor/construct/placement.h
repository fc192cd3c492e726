// The placement state of the constructions that end with a click in the map
// (polygon centre, staircase, teleporter destination or pads, tag target):
// while it runs, mouse movement draws the outline and updates the prompt,
// and the click builds. The main loop asks placementActive() so Enter does
// not toggle the hovered object meanwhile; Escape cancels.
#pragma once
#include "editor/map/map_queries.h"

namespace construct {

enum class Placing { None, Polygon, Stairs, TeleDestination, TelePad, TagTarget };

struct Placement {
    Placing kind = Placing::None;
    int x = 0, y = 0;          // the placed point
    bool shown = false;        // an outline is drawn at (x, y)
    bool fits = false;
    int target = 32767;        // tag copying: an object, or 32767 for the selection
    int padStage = 0;          // 0 first pad, 1 second
    int firstX = 0, firstY = 0;
    em_map::EditMode mode = em_map::EditMode::None;  // the edit mode the placement was started in
};

const Placement& placement();
bool placementActive();
void startPlacement(Placing kind, em_map::EditMode mode = em_map::EditMode::None, int target = 32767);
// Ends it: the outline is erased and the prompt cleared.
void endPlacement();
void cancelPlacement();

// Mouse at map position (x, y): the outline and the prompt follow.
void trackPlacement(int x, int y);
// The map was drawn again: the outline is no longer on the screen.
void outlineLost();
// The click at map position (x, y).
void placementClick(int x, int y);

// The point a placement takes from a mouse position (snapped as its kind says).
void placedPoint(Placing kind, int mouseX, int mouseY, int& x, int& y);

}  // namespace construct
