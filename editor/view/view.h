// The map view: the view state, the conversions between map and screen
// coordinates, panning and zooming, the redraw passes over the map store, the
// table of visible objects that picking uses, and the status lines of the
// left panel.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "editor/map/map_load.h"
#include "editor/map/map_queries.h"
#include "editor/map/map_records.h"

namespace doc {
class Document;
}

namespace view {

constexpr int kMinZoom = 5;
constexpr int kMaxZoom = 100;
using em_map::kNoObject;

// Edit modes.
using em_map::EditMode;
constexpr EditMode kVertices = EditMode::Vertices;
constexpr EditMode kLineDefs = EditMode::LineDefs;
constexpr EditMode kSectors = EditMode::Sectors;
constexpr EditMode kThings = EditMode::Things;

struct VisibleWindow {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool inside(std::int32_t x, std::int32_t y) const { return x > x1 && x < x2 && y > y1 && y < y2; }
};

// The thing display filter, set by the thing panel.
enum class ThingView { All, Any, Equal };

struct ViewState {
    int zoom = 50;                  // map units per 8 screen pixels, 5..100
    std::int16_t centreX = 0, centreY = 0;
    bool grid = true;
    int gridSize = 64;
    int snapSize = 8;
    bool origin = false;
    bool enhanced = false;
    bool reversePanning = false;
    bool debug = false;
    VisibleWindow window;
    bool redraw = false;
    EditMode editMode = kLineDefs;
    // Thing display filter and radius circles.
    ThingView thingView = ThingView::All;
    int thingMask = 0;
    bool circleAll = false;
    bool circleFoes = false;
    // What the map name and file lines show.
    em_map::Game game = em_map::Game::Doom2;
    std::string fileName;           // the PWAD's name; empty for a new map
    bool iwadMap = false;           // a map of the IWAD ("original map")
};
// A document's view state is doc::Document::view(); the functions below
// work on the document they are given.
// Back to the defaults, with the caches of the status bands and glyphs cleared.
void resetState(doc::Document& d);

// Takes the grid and snap sizes, the enhanced drawing, reverse panning, the
// zoom, centre and edit mode from the configuration; writes the zoom, centre
// and edit mode back into it (at exit and hand-over).
void applyConfig(doc::Document& d, const tarvo::ConfigRecord& config);
void writeToConfig(doc::Document& d, tarvo::ConfigRecord& config);

// The category (low four bits of the thing type's class) of a thing type;
// the things data file by default.
std::function<int(int type)>& thingCategoryHook(doc::Document& d);
int thingCategory(doc::Document& d, int type);
// Radius of a thing type in map units (the things data file by default).
std::function<int(int type)>& thingRadiusHook(doc::Document& d);
int thingRadius(doc::Document& d, int type);

// Map viewport half width (272 normal, 320 full screen) and the map area's
// centre on the screen (368, 320).
int viewHalfWidth();
int mapCentreOnScreen();

// Coordinate conversions. Screen x is relative to the map viewport's left edge.
std::int32_t screenX(doc::Document& d, std::int32_t mapX);
std::int32_t screenY(doc::Document& d, std::int32_t mapY);
// The map position under a mouse pixel, rounded to the nearest (halves to
// even) and held inside the signed 16-bit range.
int mapXAt(doc::Document& d, int pixelX);
int mapYAt(doc::Document& d, int pixelY);
// Rounds to the nearest integer, halves to the even neighbour.
long roundEven(double v);

// Panning and zooming; each keeps the zoom in 5..100 and the centre inside
// the signed 16-bit range, and asks for a redraw.
void clampZoom(doc::Document& d);
void zoomIn(doc::Document& d);     // "+"
void zoomOut(doc::Document& d);    // "-"
void panUp(doc::Document& d);
void panDown(doc::Document& d);
void panLeft(doc::Document& d);
void panRight(doc::Document& d);
// Secondary button held and the mouse moved by (dx, dy) pixels.
void panByMouse(doc::Document& d, int dx, int dy);
// Secondary, then primary button held and the mouse moved vertically by dy.
void zoomByMouse(doc::Document& d, int dy);
// The mouse wheel: `notches` steps of "+" (positive) or "-" (negative), the
// map point under the pixel (x, y) staying under it.
void zoomAbout(doc::Document& d, int pixelX, int pixelY, int notches);

// The window of map coordinates worth drawing.
void computeWindow(doc::Document& d);
// Whether a reference point is drawn, and whether it also gets a marker and
// a table entry (its screen position inside the map viewport and rows 0..479).
bool visible(doc::Document& d, std::int32_t x, std::int32_t y);
bool onScreen(std::int32_t sx, std::int32_t sy);

// Centre map: the mean of all used vertices. False when there is none (the
// caller raises "TARVOD2.FindCenter: NVX=0").
bool centreMap(doc::Document& d);

// The visible-object table.
struct VisibleEntry {
    std::int16_t x = 0, y = 0;   // screen position in the map viewport
    std::int16_t object = 0;
};
std::vector<VisibleEntry>& visibleTable(doc::Document& d);
// In the Vertices and LineDefs passes, the number of LineDef entries that
// stand before the vertex entries.
int& lineDefEntries(doc::Document& d);
// Whether the table holds both LineDefs and vertices (the LineDefs pass
// without a selection of LineDefs).
bool& mixedTable(doc::Document& d);

// Redraw entry points.
void fullRedraw(doc::Document& d);
void quickRedraw(doc::Document& d);
// After a change: the background pass with the selection highlight, or the
// background and mode pass when the edit made the objects dirty.
void redrawAfterChange(doc::Document& d, bool dirty);
void animatedZoom(doc::Document& d, int target);
void animatedPan(doc::Document& d, int targetX, int targetY);
void animatedGoto(doc::Document& d, int targetX, int targetY, int targetZoom);

// The passes.
void clearMapArea();
void backgroundPass(doc::Document& d, bool highlight, bool dimThings);
void modePass(doc::Document& d);
void drawGrid(doc::Document& d);
// Whether the grid would be drawn at the current view (not too dense).
bool gridDense(doc::Document& d);
void drawOrigin(doc::Document& d);
void drawThingGlyph(int sx, int sy, int category, int angle, int colour);
void drawLineDef(doc::Document& d, int i, int colour);

// Status lines; each band is redrawn only when its text changed, unless `force`.
void updateStatusLines(doc::Document& d, int mouseX, int mouseY, bool force = false);
// The texts of the bands (for the lines and for tests).
std::string mapNameText(doc::Document& d);
std::string zoomText(doc::Document& d);
std::string gridSnapText(doc::Document& d);
// Forgets what the bands show, so the next update draws them all.
void invalidateStatusLines(doc::Document& d);

// The debug line at the bottom of the map area.
void drawDebugLine(doc::Document& d, int mouseX, int mouseY, int current);

// The info panel: the current object's data for the edit mode, one line
// beside each row key (line 0 is the header), grey where a flag is off or a
// texture is not needed.
struct InfoLine {
    std::string text;
    int colour = 15;
};
std::vector<InfoLine> infoLines(doc::Document& d, EditMode mode, int object);
void drawInfoPanel(doc::Document& d, int object);
// Its header line, as in "Sector 3 of 12-0".
std::string infoHeader(doc::Document& d, EditMode mode, int object);

}  // namespace view
