/*
 * Turns a document's map into a picture and a pick table, and moves the view over it. All state
 * sits in one Module per document: the view, the table of objects on screen, and the cached status
 * texts. Panning and zooming change the centre and zoom and raise a redraw flag; the redraw
 * functions run the background pass, then in most cases the mode pass, and lower the flag. Each
 * pass first refreshes the map window that decides what is drawn, and the mode pass refills the
 * table. The status lines are drawn separately and repainted band by band when their text changes.
 */
#include "editor/view/view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/map_host.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "editor/view/select.h"
#include "editor/wad/catalog.h"
#include "platform/memory.h"
#include "platform/vga.h"

namespace view {

namespace vga = platform::vga;

namespace {

// Everything the view keeps for one document. lineEntries and mixed describe the contents of table
// and have to change together with it. The bands cache holds the text last drawn for each status
// band, and bandValid tells whether that text can still be relied on.
struct Module {
    ViewState state;
    std::vector<VisibleEntry> table;
    int lineEntries = 0;
    bool mixed = false;
    std::array<std::string, 9> bands;
    std::array<bool, 9> bandValid{};
    bool lowMemoryWarned = false;
    // While a hook is empty, the lookup falls back to the things data file.
    std::function<int(int)> categoryHook;
    std::function<int(int)> radiusHook;
};

Module& mod(doc::Document& d) { return d.part<Module>(); }

constexpr int kCoordMax = 32767;
constexpr int kCoordMin = -32767;  // -32768 marks a deleted vertex

// Takes a long so that a centre plus a pan step can pass the 16-bit range before it is held. The
// lower limit of -32767 keeps a clamped result from ever equalling the deleted mark.
std::int16_t clampCoord(long v) {
    return static_cast<std::int16_t>(std::clamp<long>(v, kCoordMin, kCoordMax));
}

// Only raises the flag and draws nothing; the redraw functions lower it again when they finish.
void requestRedraw(doc::Document& d) { d.view().redraw = true; }

bool vertexLive(const em_map::Vertex& v) { return v.x != em_map::kDeletedCoord; }

}  // namespace

// The two thing hooks survive a reset. The fresh state has its redraw flag down, so a reset does
// not ask for a repaint by itself.
void resetState(doc::Document& d) {
    Module& m = mod(d);
    m.state = ViewState{};
    m.table.clear();
    m.lineEntries = 0;
    m.bandValid.fill(false);
    m.lowMemoryWarned = false;
}

void applyConfig(doc::Document& d, const tarvo::ConfigRecord& config) {
    ViewState& s = d.view();
    // Both indices must already lie inside kGridSnapSizes, as they are used directly as
    // subscripts.
    s.gridSize = tarvo::kGridSnapSizes[static_cast<std::size_t>(config.gridIndex())];
    s.snapSize = tarvo::kGridSnapSizes[static_cast<std::size_t>(config.snapIndex())];
    s.enhanced = config.enhanceMap != 0;
    s.reversePanning = config.reversePanning != 0;
    s.zoom = config.zoom();
    s.editMode = em_map::modeFromNumber(config.editMode());
    s.centreX = clampCoord(config.lastViewX);
    s.centreY = clampCoord(config.lastViewY);
    requestRedraw(d);
}

// The enhanced flag is stored as well, but the grid size, snap size and reverse panning are read
// by applyConfig and not written back here.
void writeToConfig(doc::Document& d, tarvo::ConfigRecord& config) {
    const ViewState& s = d.view();
    config.lastZoom = static_cast<std::int16_t>(s.zoom);
    config.lastViewX = s.centreX;
    config.lastViewY = s.centreY;
    config.lastEditMode = static_cast<std::int16_t>(em_map::modeNumber(s.editMode));
    config.enhanceMap = s.enhanced ? 1 : 0;
}

std::function<int(int)>& thingCategoryHook(doc::Document& d) { return mod(d).categoryHook; }
std::function<int(int)>& thingRadiusHook(doc::Document& d) { return mod(d).radiusHook; }

int thingCategory(doc::Document& d, int type) {
    if (mod(d).categoryHook) return mod(d).categoryHook(type);
    return datafiles::thingInfo(type).kind();
}

int thingRadius(doc::Document& d, int type) {
    if (mod(d).radiusHook) return mod(d).radiusHook(type);
    return datafiles::thingInfo(type).radius;
}

int viewHalfWidth() { return ui::layout().viewCentreX(); }
int mapCentreOnScreen() { return ui::layout().mapCentreX(); }

// lrint follows the current floating-point rounding mode; under the default mode 2.5 gives 2 and
// 3.5 gives 4.
long roundEven(double v) { return std::lrint(v); }

// Multiplies before dividing to keep the precision. At zoom 50, a point 100 map units right of the
// centre lands 100 * 8 / 50 = 16 pixels right of the viewport's middle. The division truncates
// towards zero, so points less than a pixel to either side share the middle column.
std::int32_t screenX(doc::Document& d, std::int32_t mapX) {
    const ViewState& s = d.view();
    return ((mapX - s.centreX) * 8) / s.zoom + viewHalfWidth();
}

// Subtracts because map y grows upwards while screen rows grow downwards; row 240 is the middle of
// the 480 rows.
std::int32_t screenY(doc::Document& d, std::int32_t mapY) {
    const ViewState& s = d.view();
    return 240 - ((mapY - s.centreY) * 8) / s.zoom;
}

// Measures from the map centre on the whole screen, as mouse pixels do, whereas screenX counts
// from the viewport's left edge. With a centre of 0, zoom 50 and the normal layout, pixel 448 is
// 80 right of 368 and gives 80 / 8 * 50 = 500; screenX(500) then gives 352, which is 96 less than
// 448.
int mapXAt(doc::Document& d, int pixelX) {
    const ViewState& s = d.view();
    return clampCoord(roundEven((pixelX - mapCentreOnScreen()) / 8.0 * s.zoom + s.centreX));
}

int mapYAt(doc::Document& d, int pixelY) {
    const ViewState& s = d.view();
    return clampCoord(roundEven((pixelY - 240) / 8.0 * -s.zoom + s.centreY));
}

// The lower limit also keeps the zoom from reaching zero, which the coordinate conversions and
// panStep divide by.
void clampZoom(doc::Document& d) { d.view().zoom = std::clamp(d.view().zoom, kMinZoom, kMaxZoom); }

void zoomIn(doc::Document& d) {
    ViewState& s = d.view();
    // A step of about 4 percent plus one, so that it still moves where the quotient is 0. In and
    // out are not exact inverses: 50 goes in to 47, and 47 goes out to 49.
    s.zoom = s.zoom - s.zoom / 25 - 1;
    clampZoom(d);
    requestRedraw(d);
}

void zoomOut(doc::Document& d) {
    ViewState& s = d.view();
    s.zoom = s.zoom + s.zoom / 25 + 1;
    clampZoom(d);
    requestRedraw(d);
}

namespace {
// The step in map units shrinks as the zoom number grows: 201 at zoom 5, 21 at zoom 50 and 11 at
// zoom 100.
int panStep(doc::Document& d) { return 1000 / d.view().zoom + 1; }
}  // namespace

void panUp(doc::Document& d) { d.view().centreY = clampCoord(d.view().centreY + panStep(d)); requestRedraw(d); }
void panDown(doc::Document& d) { d.view().centreY = clampCoord(d.view().centreY - panStep(d)); requestRedraw(d); }
void panRight(doc::Document& d) { d.view().centreX = clampCoord(d.view().centreX + panStep(d)); requestRedraw(d); }
void panLeft(doc::Document& d) { d.view().centreX = clampCoord(d.view().centreX - panStep(d)); requestRedraw(d); }

void panByMouse(doc::Document& d, int dx, int dy) {
    ViewState& s = d.view();
    // The product comes before the division so that a one-pixel move is not lost: at zoom 50, one
    // pixel gives 1500 / 117 = 12 map units and ten pixels give 128.
    long mx = (static_cast<long>(dx) * 1500) / (s.zoom + 67);
    long my = (static_cast<long>(dy) * 1500) / (s.zoom + 67);
    if (s.reversePanning) {
        mx = -mx;
        my = -my;
    }
    // The centre moves against the mouse, so the map follows it. The signs differ because a
    // downward mouse move has a positive dy, while map y grows upwards.
    s.centreX = clampCoord(s.centreX - mx);
    s.centreY = clampCoord(s.centreY + my);
    requestRedraw(d);
}

void zoomAbout(doc::Document& d, int pixelX, int pixelY, int notches) {
    ViewState& s = d.view();
    // The map point under the pixel has to be read before the zoom changes; afterwards the same
    // pixel stands for another point.
    const int mx = mapXAt(d, pixelX), my = mapYAt(d, pixelY);
    for (int i = 0; i < notches; ++i) zoomIn(d);
    for (int i = 0; i > notches; --i) zoomOut(d);
    // Solves the formula of mapXAt for the centre. With pixel 448, map centre 368, zoom 50 and
    // centre 0, the point is 500; one step in gives zoom 47 and a centre of 500 - 10 * 47 = 30,
    // and the pixel again shows 10 * 47 + 30 = 500. At the edge of the coordinate range the clamp
    // wins and the point can shift.
    s.centreX = clampCoord(roundEven(mx - (pixelX - mapCentreOnScreen()) / 8.0 * s.zoom));
    s.centreY = clampCoord(roundEven(my + (pixelY - 240) / 8.0 * s.zoom));
    requestRedraw(d);
}

void zoomByMouse(doc::Document& d, int dy) {
    ViewState& s = d.view();
    // Moves of one pixel or none are ignored as jitter. The extra 1 guarantees a change when the
    // quotient truncates to 0: at zoom 5 a dy of 2 gives 10 / 50 = 0, and the zoom still goes to
    // 6. At zoom 50 a dy of 5 gives 56.
    if (dy < -1)
        s.zoom = s.zoom + (dy * s.zoom) / 50 - 1;
    else if (dy > 1)
        s.zoom = s.zoom + (dy * s.zoom) / 50 + 1;
    else
        return;
    clampZoom(d);
    requestRedraw(d);
}

// One zoom unit covers 8 pixels, so the window reaches 472 pixels left of the centre, 568 right,
// and 440 up and down. That is wider than the viewport on purpose of the test in visible: an
// object is judged by a single reference point, and a line whose point lies off the screen can
// still cross it.
void computeWindow(doc::Document& d) {
    ViewState& s = d.view();
    s.window.x1 = s.centreX - 59 * s.zoom;
    s.window.x2 = s.centreX + 71 * s.zoom;
    s.window.y1 = s.centreY - 55 * s.zoom;
    s.window.y2 = s.centreY + 55 * s.zoom;
}

// Uses the window as computeWindow last left it, so after a pan or zoom computeWindow has to run
// before this answers for the new view.
bool visible(doc::Document& d, std::int32_t x, std::int32_t y) { return d.view().window.inside(x, y); }

// Passing this test also means that both values fit the 16-bit fields of a VisibleEntry.
bool onScreen(std::int32_t sx, std::int32_t sy) {
    return sx >= 0 && sx < 2 * viewHalfWidth() && sy >= 0 && sy <= 479;
}

bool centreMap(doc::Document& d) {
    em_map::Store& st = d.store();
    long sx = 0, sy = 0, n = 0;
    for (int i = 0; i < st.vertices(); ++i) {
        const em_map::Vertex v = st.getVertex(i);
        // A deleted vertex keeps its slot in the store, and its marker coordinate would drag the
        // mean far off.
        if (!vertexLive(v)) continue;
        sx += v.x;
        sy += v.y;
        ++n;
    }
    // Without a live vertex there is nothing to divide by; the view stays as it was and no redraw
    // is asked for.
    if (n == 0) return false;
    d.view().centreX = clampCoord(sx / n);
    d.view().centreY = clampCoord(sy / n);
    requestRedraw(d);
    return true;
}

std::vector<VisibleEntry>& visibleTable(doc::Document& d) { return mod(d).table; }
int& lineDefEntries(doc::Document& d) { return mod(d).lineEntries; }
bool& mixedTable(doc::Document& d) { return mod(d).mixed; }

// ---------------------------------------------------------------- drawing

void clearMapArea() {
    ui::setMapViewport();
    vga::setFillColor(5);
    // The bar is given relative to the viewport that was just set, hence its size and not its
    // screen corners.
    const vga::Viewport v = vga::viewport();
    vga::bar(0, 0, v.x2 - v.x1, v.y2 - v.y1);
}

bool gridDense(doc::Document& d) {
    const ViewState& s = d.view();
    // Answering true for a size of zero or less guards the divisions below and makes drawGrid
    // leave before its own.
    if (s.gridSize <= 0) return true;
    const int left = mapXAt(d, ui::layout().mapLeft());
    const int right = mapXAt(d, 639);
    const int first = left / s.gridSize, last = right / s.gridSize;
    // Only columns are counted. With size 64, centre 0 and the map area starting at pixel 96, zoom
    // 50 spans -1700 to 1694, or columns -26 to 26, and the grid is drawn; zoom 100 spans columns
    // -53 to 52, a difference of 105, and it is not.
    return last - first >= 70;
}

void drawGrid(doc::Document& d) {
    const ViewState& s = d.view();
    if (!s.grid || gridDense(d)) return;
    const int g = s.gridSize;
    const int left = mapXAt(d, ui::layout().mapLeft()), right = mapXAt(d, 639);
    const int top = mapYAt(d, 0), bottom = mapYAt(d, 479);
    std::array<int, 71> xs{}, ys{};
    int nx = 0, ny = 0;
    // The positions of columns and rows are worked out once, and the dots then go on their
    // crossings. The limit of 70 keeps both loops inside the arrays whatever the height of the
    // area.
    for (int c = left / g; c <= right / g && nx < 70; ++c) xs[nx++] = screenX(d, c * g);
    // Runs downwards because the top of the screen has the larger map y.
    for (int r = top / g; r >= bottom / g && ny < 70; --r) ys[ny++] = screenY(d, r * g);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) vga::putPixel(xs[i], ys[j], 11);
}

void drawOrigin(doc::Document& d) {
    const ViewState& s = d.view();
    if (!s.origin) return;
    // The cross spans 200 map units and is drawn whole or not at all: both opposite corners have
    // to pass the window test and the screen test.
    if (!visible(d, -100, -100) || !visible(d, 100, 100)) return;
    const int x1 = screenX(d, -100), x2 = screenX(d, 100), y1 = screenY(d, 100), y2 = screenY(d, -100);
    if (!onScreen(x1, y1) || !onScreen(x2, y2)) return;
    vga::setColor(11);
    vga::line(screenX(d, 0), y1, screenX(d, 0), y2);
    vga::line(x1, screenY(d, 0), x2, screenY(d, 0));
}

void drawLineDef(doc::Document& d, int i, int colour) {
    em_map::Store& st = d.store();
    const em_map::LineDef l = st.getLineDef(i);
    // A negative start vertex marks a LineDef to be skipped; the passes make the same test before
    // they use its vertices.
    if (l.start < 0) return;
    const em_map::Vertex a = st.getVertex(l.start), b = st.getVertex(l.end);
    vga::setColor(colour);
    vga::line(screenX(d, a.x), screenY(d, a.y), screenX(d, b.x), screenY(d, b.y));
}

namespace {

// The 8-direction vector of an angle in degrees, screen y down.
void facing(int angle, int& vx, int& vy) {
    static constexpr int kX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr int kY[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    // The remainder keeps the sign of the angle, so negative angles are lifted into 0..359. Adding
    // 22 then centres each sector on its direction: 22 still gives direction 0, 23 gives 1, and
    // 338 gives 360 / 45 = 8, which wraps to 0.
    int a = angle % 360;
    if (a < 0) a += 360;
    const int d = ((a + 22) / 45) % 8;
    vx = kX[d];
    vy = kY[d];
}

// Shows height by shifting each end left by a sixteenth and up by an eighth of it, in pixels
// whatever the zoom: a height of 128 moves a point 8 left and 16 up. Giving the same point twice
// with two heights draws an upright edge.
void enhancedLine(int x1, int y1, int x2, int y2, int h1, int h2, int colour) {
    vga::setColor(colour);
    vga::line(x1 - h1 / 16, y1 - h1 / 8, x2 - h2 / 16, y2 - h2 / 8);
}

void drawEnhanced(doc::Document& d, int i, const em_map::LineDef& l, const em_map::DisplayRecord& rec, int x1, int y1, int x2,
                  int y2) {
    // The two low bits are masked off so that they do not count towards the height.
    const int ceiling = rec.w[6] & ~3;
    const int floor = rec.w[7];
    // A one-sided line becomes a wall outline: the top edge, an upright at each end, and the
    // bottom edge.
    if (l.side2 < 0) {
        enhancedLine(x1, y1, x2, y2, ceiling, ceiling, 3);
        enhancedLine(x1, y1, x1, y1, floor, ceiling, 3);
        enhancedLine(x2, y2, x2, y2, floor, ceiling, 3);
        enhancedLine(x1, y1, x2, y2, floor, floor, 3);
        return;
    }
    em_map::Store& st = d.store();
    const int back = st.sideSector(i + em_map::kSecondSide);
    // Without a sector on the second side, the front floor stands in, and the two lines below
    // coincide. The front floor is drawn last and so covers the back one where the heights are
    // equal.
    const int backFloor = back != em_map::kNoObject ? st.getSector(back).floor : floor;
    enhancedLine(x1, y1, x2, y2, backFloor, backFloor, 8);
    enhancedLine(x1, y1, x2, y2, floor, floor, 3);
}

// The base colour reaches only one-sided lines without an action; two-sided lines have fixed
// colours.
int lineColour(const em_map::LineDef& l, int base) {
    const bool twoSided = l.side2 >= 0;
    if (!twoSided) return l.action > 0 ? 10 : base;
    return l.action > 0 ? 2 : 8;
}

}  // namespace

// The sound and unknown glyphs set their own colours, so dimming and highlighting through the
// colour argument do not show on them. Starts and monsters get a pointer in one of eight
// directions, 6 and 4 pixels long along each axis.
void drawThingGlyph(int sx, int sy, int category, int angle, int colour) {
    vga::setColor(colour);
    int vx = 0, vy = 0;
    switch (category) {
        case 1:  // start
            vga::circle(sx, sy, 4);
            facing(angle, vx, vy);
            vga::line(sx, sy, sx + 2 * 3 * vx, sy + 2 * 3 * vy);
            break;
        case 3:  // key: a ring and a bit
            vga::circle(sx - 2, sy, 2);
            vga::line(sx, sy, sx + 3, sy);
            vga::line(sx + 3, sy, sx + 3, sy + 2);
            break;
        case 4:  // weapon: a barrel and a grip
            vga::line(sx - 3, sy - 1, sx + 3, sy - 1);
            vga::line(sx - 2, sy - 1, sx - 2, sy + 2);
            break;
        case 5:  // ammunition: a small upright box
            vga::rectangle(sx - 1, sy - 2, sx + 1, sy + 2);
            break;
        case 6:  // bonus: a plus
            vga::line(sx - 2, sy, sx + 2, sy);
            vga::line(sx, sy - 2, sx, sy + 2);
            break;
        case 7:  // monster
            vga::circle(sx, sy, 2);
            facing(angle, vx, vy);
            vga::line(sx, sy, sx + 2 * 2 * vx, sy + 2 * 2 * vy);
            break;
        case 8:
        case 10:  // teleport destination, picture: a diagonal cross
            vga::line(sx - 2, sy - 2, sx + 2, sy + 2);
            vga::line(sx - 2, sy + 2, sx + 2, sy - 2);
            break;
        case 9:  // obstacle
            vga::circle(sx, sy, 2);
            break;
        case 11:
        case 12:  // sound
            vga::setColor(7);
            vga::circle(sx, sy, 6);
            vga::setColor(8);
            vga::circle(sx, sy, 4);
            vga::setColor(14);
            vga::rectangle(sx - 1, sy - 1, sx + 1, sy + 1);
            break;
        default:  // unknown
            vga::setColor(12);
            vga::rectangle(sx - 2, sy - 3, sx + 2, sy + 1);
            vga::putPixel(sx, sy + 3, 12);
            break;
    }
}

namespace {

int radiusColour(int category) {
    switch (category) {
        case 1: case 3: case 8: return 2;
        case 4: case 5: case 6: return 6;
        case 7: return 12;
        case 9: case 10: return 1;
        // A negative result means that this category gets no radius circle.
        default: return -1;
    }
}

bool thingPasses(doc::Document& d, const em_map::Thing& t) {
    const ViewState& s = d.view();
    switch (s.thingView) {
        // With a mask of 0 no thing passes here, while Equal then passes just the things without
        // flags.
        case ThingView::Any: return (t.flags & s.thingMask) != 0;
        case ThingView::Equal: return t.flags == s.thingMask;
        case ThingView::All: break;
    }
    return true;
}

// Expects an empty table, as modePass leaves it, because lineEntries is taken from the table's
// size. LineDefs must go in before vertices: an entry holds only a number, and its place before or
// after lineEntries tells which kind it is.
void linesPass(doc::Document& d, bool withVertices) {
    em_map::Store& st = d.store();
    std::vector<VisibleEntry>& table = mod(d).table;
    const bool enhanced = d.view().enhanced;
    const int n = st.lineDefs();
    for (int i = 0; i < n; ++i) {
        const em_map::LineDef l = st.getLineDef(i);
        if (l.start < 0) continue;
        const em_map::DisplayRecord rec = st.display(i);
        if (!visible(d, rec.w[0], rec.w[1])) continue;
        const int mx = screenX(d, rec.w[0]), my = screenY(d, rec.w[1]);
        // A LineDef whose reference point is off the screen is still drawn below but cannot be
        // found through the table.
        if (onScreen(mx, my))
            table.push_back({static_cast<std::int16_t>(mx), static_cast<std::int16_t>(my),
                             static_cast<std::int16_t>(i)});
        vga::setColor(1);
        vga::line(mx, my, screenX(d, rec.w[2]), screenY(d, rec.w[3]));
        if (l.side2 >= 0) {
            drawLineDef(d, i, l.action > 0 ? 2 : 8);
        } else if (enhanced) {
            drawLineDef(d, i, l.action > 0 ? 2 : 7);
        }
    }
    mod(d).lineEntries = static_cast<int>(table.size());
    mod(d).mixed = withVertices;
    if (!withVertices) return;
    for (int i = 0; i < st.vertices(); ++i) {
        const em_map::Vertex v = st.getVertex(i);
        if (!vertexLive(v) || !visible(d, v.x, v.y)) continue;
        const int sx = screenX(d, v.x), sy = screenY(d, v.y);
        if (onScreen(sx, sy))
            table.push_back({static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy),
                             static_cast<std::int16_t>(i)});
    }
}

void verticesPass(doc::Document& d) {
    em_map::Store& st = d.store();
    std::vector<VisibleEntry>& table = mod(d).table;
    const int marked = selection::marked(d);
    for (int i = 0; i < st.vertices(); ++i) {
        const em_map::Vertex v = st.getVertex(i);
        if (!vertexLive(v) || !visible(d, v.x, v.y)) continue;
        const int sx = screenX(d, v.x), sy = screenY(d, v.y);
        if (!onScreen(sx, sy)) continue;
        // With nothing marked all vertices are bright; otherwise only the marked one is.
        vga::setColor(marked == kNoObject || marked == i ? 14 : 6);
        vga::rectangle(sx - 2, sy - 2, sx + 2, sy + 2);
        table.push_back({static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy),
                         static_cast<std::int16_t>(i)});
    }
    mod(d).lineEntries = 0;
}

void thingsPass(doc::Document& d) {
    em_map::Store& st = d.store();
    std::vector<VisibleEntry>& table = mod(d).table;
    const ViewState& s = d.view();
    const int marked = selection::marked(d);
    for (int i = 0; i < st.things(); ++i) {
        const em_map::Thing t = st.getThing(i);
        if (!visible(d, t.x, t.y)) continue;
        const int sx = screenX(d, t.x), sy = screenY(d, t.y);
        if (!onScreen(sx, sy)) continue;
        const int category = thingCategory(d, t.type);
        // Things that fail the filter stay visible in grey but get no table entry. The pixel in
        // colour 5, the fill of clearMapArea, first wipes the dot that backgroundPass may have
        // left there.
        if (!thingPasses(d, t)) {
            vga::putPixel(sx, sy, 5);
            drawThingGlyph(sx, sy, category, t.angle, 8);
            continue;
        }
        table.push_back({static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy),
                         static_cast<std::int16_t>(i)});
        // With nothing marked every passing thing is bright; a mark of -1 leaves the choice to the
        // selection, thing by thing.
        const bool highlighted =
            marked == kNoObject || (marked == -1 && selection::contains(d, i));
        drawThingGlyph(sx, sy, category, t.angle, highlighted ? 14 : 6);
        const bool circle = (s.circleAll && highlighted) || (s.circleFoes && category == 7);
        const int rc = radiusColour(category);
        if (circle && rc >= 0) {
            // Scales the radius like a coordinate: 20 map units at zoom 50 give 160 / 50 = 3
            // pixels. A radius that shrinks to 0 is not drawn.
            const int r = thingRadius(d, t.type) * 8 / s.zoom;
            if (r > 0) {
                vga::setColor(rc);
                vga::circle(sx, sy, r);
            }
        }
    }
    mod(d).lineEntries = 0;
}

}  // namespace

void backgroundPass(doc::Document& d, bool highlight, bool dimThings) {
    ui::setMapViewport();
    // Has to come before the drawing below, as each visibility test reads this window.
    computeWindow(d);
    vga::setWriteMode(vga::WriteMode::Copy);
    vga::setLineWidth(1);
    em_map::Store& st = d.store();
    const ViewState& s = d.view();
    if (s.grid) drawGrid(d);
    drawOrigin(d);
    if (dimThings) {
        for (int i = 0; i < st.things(); ++i) {
            const em_map::Thing t = st.getThing(i);
            if (visible(d, t.x, t.y)) vga::putPixel(screenX(d, t.x), screenY(d, t.y), 8);
        }
    }
    // One-sided lines step back to colour 7 while something is marked, which lets the highlight
    // stand out.
    const int base = selection::marked(d) != kNoObject ? 7 : 3;
    const int n = st.lineDefs();
    for (int i = 0; i < n; ++i) {
        const em_map::LineDef l = st.getLineDef(i);
        if (l.start < 0) continue;
        const em_map::DisplayRecord rec = st.display(i);
        if (!visible(d, rec.w[0], rec.w[1])) continue;
        const em_map::Vertex a = st.getVertex(l.start), b = st.getVertex(l.end);
        const int x1 = screenX(d, a.x), y1 = screenY(d, a.y), x2 = screenX(d, b.x), y2 = screenY(d, b.y);
        if (s.enhanced) {
            drawEnhanced(d, i, l, rec, x1, y1, x2, y2);
        } else {
            vga::setColor(lineColour(l, base));
            vga::line(x1, y1, x2, y2);
        }
    }
    if (highlight) {
        // Entries of an earlier mode pass are dropped before the highlight is drawn. Animation
        // frames pass false and leave the table alone.
        mod(d).table.clear();
        mod(d).lineEntries = 0;
        mod(d).mixed = false;
        selection::highlightSelection(d);
    }
}

// Rebuilds the table from nothing and draws over the background, so it runs after backgroundPass.
void modePass(doc::Document& d) {
    ui::setMapViewport();
    computeWindow(d);
    vga::setWriteMode(vga::WriteMode::Copy);
    vga::setLineWidth(1);
    mod(d).table.clear();
    mod(d).lineEntries = 0;
    mod(d).mixed = false;
    const EditMode mode = d.view().editMode;
    if (mode == kSectors) {
        // Sector mode has a single entry, the hovered sector; its position of 0, 0 carries no
        // meaning.
        mod(d).table.push_back({0, 0, static_cast<std::int16_t>(selection::hoveredSector(d))});
        return;
    }
    if (mode == kThings) {
        thingsPass(d);
        return;
    }
    // For the two remaining edit modes the selection decides what can be picked: vertices alone,
    // LineDefs alone, or LineDefs followed by vertices.
    const EditMode selMode = selection::selectionMode(d);
    if (selMode == kVertices)
        verticesPass(d);
    else
        linesPass(d, selMode != kLineDefs);
}

void fullRedraw(doc::Document& d) {
    clearMapArea();
    backgroundPass(d, true, true);
    modePass(d);
    // Comes after modePass, which reads the hovered sector in sector mode.
    selection::forgetHovered(d);
    d.view().redraw = false;
}

// Paints over the old picture without clearing it, so it suits a view that has not moved;
// otherwise old pixels would remain.
void quickRedraw(doc::Document& d) {
    backgroundPass(d, true, true);
    modePass(d);
    selection::forgetHovered(d);
    d.view().redraw = false;
}

void redrawAfterChange(doc::Document& d, bool dirty) {
    clearMapArea();
    backgroundPass(d, true, false);
    if (dirty) modePass(d);
    selection::forgetHovered(d);
    d.view().redraw = false;
}

// Steps by 5 while more than 5 away, so it cannot overshoot: from 50 to 62 it shows 55 and 60, and
// fullRedraw then draws 62. The frames between have no highlight or thing dots, and the table is
// stale until that last redraw.
void animatedZoom(doc::Document& d, int target) {
    ViewState& s = d.view();
    target = std::clamp(target, kMinZoom, kMaxZoom);
    while (std::abs(s.zoom - target) > 5) {
        s.zoom += s.zoom < target ? 5 : -5;
        clearMapArea();
        backgroundPass(d, false, false);
    }
    s.zoom = target;
    fullRedraw(d);
}

void animatedPan(doc::Document& d, int targetX, int targetY) {
    ViewState& s = d.view();
    targetX = clampCoord(targetX);
    targetY = clampCoord(targetY);
    const double dx = targetX - s.centreX, dy = targetY - s.centreY;
    // One step for each 150 map units, or 200 in enhanced drawing. A distance of 600 gives 4
    // steps, so 3 frames are shown before the final redraw; a short move jumps straight there.
    const long steps = roundEven(std::sqrt(dx * dx + dy * dy)) / (s.enhanced ? 200 : 150);
    if (steps > 1) {
        const int x0 = s.centreX, y0 = s.centreY;
        for (long k = 1; k < steps; ++k) {
            // Each frame is computed from the starting point, so truncation does not add up along
            // the way.
            s.centreX = clampCoord(x0 + static_cast<long>(dx * k / steps));
            s.centreY = clampCoord(y0 + static_cast<long>(dy * k / steps));
            clearMapArea();
            backgroundPass(d, false, false);
        }
    }
    s.centreX = static_cast<std::int16_t>(targetX);
    s.centreY = static_cast<std::int16_t>(targetY);
    fullRedraw(d);
}

void animatedGoto(doc::Document& d, int targetX, int targetY, int targetZoom) {
    // Pans at the larger of the two zoom numbers, where more of the map is in view and the pixels
    // travelled are fewer: zooming in pans first, zooming out pans last.
    if (targetZoom < d.view().zoom) {
        animatedPan(d, targetX, targetY);
        animatedZoom(d, targetZoom);
    } else {
        animatedZoom(d, targetZoom);
        animatedPan(d, targetX, targetY);
    }
}

// ---------------------------------------------------------------- status lines

std::string mapNameText(doc::Document& d) {
    const ViewState& s = d.view();
    const em_map::MapState& m = d.mapState();
    std::string t;
    if (s.game == em_map::Game::Doom2) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02d", m.mapNumber);
        t = std::string("\x14\x15\x16") + buf;  // "M" "A" "P"
    } else {
        // Map numbers run on through the episodes, nine to each, starting at 1: number 12 gives
        // episode 11 / 9 + 1 = 2 and map 11 % 9 + 1 = 3.
        const int e = (m.mapNumber - 1) / 9 + 1, n = (m.mapNumber - 1) % 9 + 1;
        t = "\x13" + std::to_string(e) + "\x14" + std::to_string(n);  // "E" "M"
    }
    if (m.modified) t += " *";
    return t;
}

std::string zoomText(doc::Document& d) {
    // The scale in hundredths, where zoom 50 is 1.00; zoom 30 gives 167 and shows as 1.67, and
    // zoom 5 shows as 10.00.
    const long f = roundEven(5000.0 / d.view().zoom);
    char buf[48];
    std::snprintf(buf, sizeof buf, "Z:``%ld.%02ldx", f / 100, std::labs(f % 100));
    return buf;
}

std::string gridSnapText(doc::Document& d) {
    const ViewState& s = d.view();
    // The bar separates the two halves; updateStatusLines splits the text there to place them in
    // two columns.
    return "G:``" + (s.grid ? std::to_string(s.gridSize) : std::string("off")) + "|S:``" +
           std::to_string(s.snapSize);
}

void invalidateStatusLines(doc::Document& d) { mod(d).bandValid.fill(false); }

namespace {

std::string baseName(const std::string& path) {
    std::string n = path;
    // The colon is included so that a bare drive prefix is cut off too. Only the last extension
    // goes, and a name that starts with its only dot stays whole.
    const std::size_t slash = n.find_last_of("/\\:");
    if (slash != std::string::npos) n = n.substr(slash + 1);
    const std::size_t dot = n.rfind('.');
    if (dot != std::string::npos && dot > 0) n = n.substr(0, dot);
    return n;
}

int snapped(doc::Document& d, int v) {
    const int s = d.view().snapSize;
    // Truncates towards zero: with a snap size of 8, 13 becomes 8 and -13 becomes -8. A size of 0
    // leaves the value unchanged.
    return s > 0 ? s * (v / s) : v;
}

// Redraws band n when `key` differs from what it shows.
bool bandChanged(doc::Document& d, int n, const std::string& key, bool force) {
    Module& m = mod(d);
    // The valid flag is needed besides the text, as a band may have been wiped while its cached
    // text still matches. A true result has already cleared the band, so the caller must draw it.
    if (!force && m.bandValid[n] && m.bands[n] == key) return false;
    m.bands[n] = key;
    m.bandValid[n] = true;
    ui::clearStatusBand(n);
    return true;
}

void bandText(int x, int n, const std::string& text, int colour) {
    ui::setTextPosition(x, 128 + 8 * n);
    ui::setTextColour(colour);
    ui::drawText(text);
}

}  // namespace

void updateStatusLines(doc::Document& d, int mouseX, int mouseY, bool force) {
    if (ui::layout().fullScreen) return;
    ui::ScreenDrawing whole;
    // The caller's font is put back at the end, so any new return between the two has to restore
    // it as well.
    const int oldFont = ui::currentFont();
    ui::selectFont(1);
    const ViewState& s = d.view();

    const std::string name = mapNameText(d);
    if (bandChanged(d, 0, name, force)) bandText(8, 0, name, 15);

    std::string file;
    int fileColour = 15;
    if (s.iwadMap) {
        file = "original map";
        fileColour = 7;
    } else if (s.fileName.empty()) {
        file = "untitled";
        fileColour = 7;
    } else {
        file = baseName(s.fileName);
    }
    if (bandChanged(d, 1, file, force)) bandText(8, 1, file, fileColour);

    const std::uint32_t freeBytes = platform::memory::freeBytes();
    const long hundredths = static_cast<long>(roundEven(freeBytes * 100.0 / 1024.0));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%ld.%02ld``k free", hundredths / 100, hundredths % 100);
    if (bandChanged(d, 2, buf, force)) {
        // The bar is full at 640 KB: 320 KB gives 43 of 87 pixels. It is tinted by XOR, so it must
        // follow a cleared and redrawn band; a second tint over the same pixels would undo the
        // first.
        const int len = static_cast<int>(std::min<double>(87.0, freeBytes / (640.0 * 1024.0) * 87.0));
        bandText(8, 2, buf, 15);
        ui::tint(4, 128 + 16, 4 + len, 128 + 23, 2, ui::kTintXor);
        if (4 + len < 91) ui::tint(4 + len + 1, 128 + 16, 91, 128 + 23, 1, ui::kTintXor);
    }
    // Warns once when free memory falls below 10 KB. The flag drops when memory recovers, so a
    // later shortage warns again.
    if (freeBytes < 10240) {
        if (!mod(d).lowMemoryWarned) ui::setPending(em_map::textString(110, "10"));
        mod(d).lowMemoryWarned = true;
    } else {
        mod(d).lowMemoryWarned = false;
    }

    const std::string gs = gridSnapText(d);
    if (bandChanged(d, 6, gs, force)) {
        const std::size_t bar = gs.find('|');
        bandText(8, 6, gs.substr(0, bar), 15);
        bandText(50, 6, gs.substr(bar + 1), 15);
    }
    const std::string z = zoomText(d);
    if (bandChanged(d, 7, z, force)) bandText(8, 7, z, 15);

    const bool overPanel = mouseX < ui::kPanelWidth;
    std::string xs = "xxx,", ys = "xxx";
    if (!overPanel) {
        xs = std::to_string(snapped(d, mapXAt(d, mouseX))) + ",";
        ys = std::to_string(snapped(d, mapYAt(d, mouseY)));
    }
    // The key is the snapped position, so mouse moves within one snap step repaint nothing.
    if (bandChanged(d, 8, xs + ys, force)) {
        bandText(10, 8, xs, overPanel ? 7 : 15);
        bandText(50, 8, ys, overPanel ? 7 : 15);
    }
    ui::selectFont(oldFont);
}

void drawDebugLine(doc::Document& d, int mouseX, int mouseY, int current) {
    if (!d.view().debug) return;
    ui::ScreenDrawing whole;
    const int left = ui::layout().mapLeft();
    // Nothing is cached here: each call wipes the strip and writes the line anew over the bottom
    // of the map.
    vga::setFillColor(0);
    vga::bar(left, 468, 639, 479);
    char buf[80];
    std::snprintf(buf, sizeof buf, "X: %d  Y: %d  Z: %d  C: ", mouseX, mouseY, d.view().zoom);
    std::string t = buf;
    t += current == kNoObject ? std::string("max") : std::to_string(current);
    const int oldFont = ui::currentFont();
    ui::selectFont(1);
    ui::setTextPosition(left + 4, 470);
    ui::setTextColour(15);
    ui::drawText(t);
    ui::selectFont(oldFont);
}

}  // namespace view

// Defined here because Module is in this file's unnamed namespace and cannot be named elsewhere.
// The reference is to the document's own state, so writes through it take effect at once.
view::ViewState& doc::Document::view() { return part<view::Module>().state; }
