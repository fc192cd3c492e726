/*
 * Holds the one placement in progress and takes it from its start through mouse tracking to the
 * click that builds. Tracking turns the mouse position into a placed point, tests the fit and
 * draws the outline by exclusive-or, so drawing it a second time removes it. The shown flag
 * therefore has to match what is on the screen, and the point may not change until erase() has
 * run. A click derives its point in the same way and hands it to the construction of the current
 * kind.
 */
#include "editor/construct/placement.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editor/construct/construct.h"
#include "editor/construct/polygon.h"
#include "editor/construct/stairs.h"
#include "editor/construct/tag_line.h"
#include "editor/construct/teleporter.h"
#include "editor/document/document.h"
#include "editor/map/map_host.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/view/edit_ops.h"
#include "editor/view/view.h"
#include "platform/vga.h"

namespace vga = platform::vga;

namespace construct {
namespace {

constexpr unsigned kSnapPolygons = 1u << 3;
constexpr unsigned kSnapStairs = 1u << 4;

Placement& state() {
    static Placement p;
    return p;
}

// Keeps far-off corners within a range the line drawing can take. Drawing and erasing clamp alike,
// so the second pass still covers the first.
int screenClamp(std::int32_t v) { return static_cast<int>(std::clamp<std::int32_t>(v, -4000, 4000)); }

// The outline of the current placement at its point, drawn by exclusive-or.
std::vector<std::pair<long, long>> outline(const Placement& p) {
    std::vector<std::pair<long, long>> pts;
    switch (p.kind) {
    case Placing::Polygon: pts = polygonCorners(p.x, p.y, polygonSides(), polygonRadius()); break;
    case Placing::Stairs: {
        long w = 0, h = 0;
        stairFootprint(stairOptions(), w, h);
        // The halves are w / 2 and w - w / 2 so that an odd size is not cut short: a width of 65
        // goes 32 to the left and 33 to the right.
        pts = {{p.x - w / 2, p.y - h / 2}, {p.x + w - w / 2, p.y - h / 2}, {p.x + w - w / 2, p.y + h - h / 2},
               {p.x - w / 2, p.y + h - h / 2}};
        break;
    }
    case Placing::TelePad: pts = {{p.x - 32, p.y - 32}, {p.x + 32, p.y - 32}, {p.x + 32, p.y + 32}, {p.x - 32, p.y + 32}}; break;
    // The other kinds yield no points, and drawOutline() returns at once for them.
    default: break;
    }
    return pts;
}

void drawOutline(const Placement& p) {
    doc::Document& d = doc::current();
    const std::vector<std::pair<long, long>> pts = outline(p);
    if (pts.size() < 2) return;
    // The cursor is taken off the screen so that the exclusive-or does not mix with its pixels,
    // and comes back only if it was there before.
    const bool shown = ui::cursorShown();
    ui::hideCursor();
    ui::setMapViewport();
    vga::setWriteMode(vga::WriteMode::Xor);
    vga::setLineWidth(3);
    vga::setColor(14);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        vga::line(screenClamp(view::screenX(d, static_cast<std::int32_t>(a.first))),
                  screenClamp(view::screenY(d, static_cast<std::int32_t>(a.second))),
                  screenClamp(view::screenX(d, static_cast<std::int32_t>(b.first))),
                  screenClamp(view::screenY(d, static_cast<std::int32_t>(b.second))));
    }
    // Width and write mode are global to the drawing layer; left as they were, later drawing would
    // come out thick and inverted.
    vga::setLineWidth(1);
    vga::setWriteMode(vga::WriteMode::Copy);
    ui::setScreenViewport();
    if (shown) ui::showCursor();
}

void erase() {
    Placement& p = state();
    // Works from the point still in p, so callers run it before they overwrite x, y or the whole
    // state.
    if (p.shown) drawOutline(p);
    p.shown = false;
}

bool fitsAt(const Placement& p) {
    switch (p.kind) {
    case Placing::Polygon: return polygonFits(p.x, p.y, polygonSides(), polygonRadius());
    case Placing::Stairs: return stairsFit(p.x, p.y, stairOptions());
    case Placing::TelePad: return padFits(p.x, p.y);
    // Kinds without an area to test count as fitting.
    default: return true;
    }
}

void prompt(const Placement& p) {
    if (!p.fits && (p.kind == Placing::Polygon || p.kind == Placing::Stairs || p.kind == Placing::TelePad)) {
        ui::statusBox("Must^all^fit", "in^one^area");
        return;
    }
    switch (p.kind) {
    case Placing::Polygon: ui::statusBox("Place", "polygon"); break;
    case Placing::Stairs: ui::statusBox("Place", "staircase"); break;
    case Placing::TelePad: ui::statusBox("Place", padPrompt(p.padStage)); break;
    default: break;
    }
}

}  // namespace

const Placement& placement() { return state(); }
bool placementActive() { return state().kind != Placing::None; }

void startPlacement(Placing kind, em_map::EditMode mode, int target) {
    // Has to come before the reset, which clears shown and would leave an old outline on the
    // screen.
    erase();
    Placement& p = state();
    p = Placement{};
    p.kind = kind;
    p.mode = mode;
    p.target = target;
    // trackPlacement() prompts only when the fit changes. Starting from true, a first point that
    // does not fit brings up the warning.
    p.fits = true;
    switch (kind) {
    case Placing::Polygon: ui::statusBox("Place^center", "of^polygon"); break;
    case Placing::Stairs: ui::statusBox("place", "staircase"); break;
    case Placing::TelePad: ui::statusBox("Place", padPrompt(0)); break;
    default: break;
    }
}

void endPlacement() {
    erase();
    state() = Placement{};
    ui::statusBox("", "");
}

void cancelPlacement() {
    // With no placement running, the status box keeps its text.
    if (placementActive()) endPlacement();
}

void placedPoint(Placing kind, int mouseX, int mouseY, int& x, int& y) {
    x = mouseX;
    y = mouseY;
    doc::Document& d = doc::current();
    const unsigned snaps = edit::settings(d).snapFlags;
    switch (kind) {
    case Placing::Polygon:
        if (snaps & kSnapPolygons) x = edit::snap(d, x), y = edit::snap(d, y);
        break;
    case Placing::Stairs:
        if (snaps & kSnapStairs) x = edit::snap(d, x), y = edit::snap(d, y);
        break;
    case Placing::TeleDestination:
        if (snaps & edit::kSnapNewThing) x = edit::snap(d, x), y = edit::snap(d, y);
        break;
    case Placing::TelePad:
        // Ignores the snap settings: the centre is put 32 off a multiple of 64, so the pad's edges
        // lie on the 64 grid to which the games align flats. A mouse at (100, 100) gives (32, 96),
        // a square of 0..64 by 64..128.
        x = (mouseX / 64) * 64 - 32;
        y = (mouseY / 64) * 64 + 32;
        break;
    default: break;
    }
}

void trackPlacement(int mouseX, int mouseY) {
    Placement& p = state();
    if (p.kind == Placing::None || p.kind == Placing::TagTarget) return;
    int x = 0, y = 0;
    placedPoint(p.kind, mouseX, mouseY, x, y);
    // An unmoved point needs no work while its outline stands. After outlineLost() the flag is
    // false, so the same point is drawn again.
    if (p.shown && x == p.x && y == p.y) return;
    erase();
    p.x = x;
    p.y = y;
    const bool fits = fitsAt(p);
    if (fits != p.fits) {
        p.fits = fits;
        prompt(p);
    }
    drawOutline(p);
    p.shown = true;
}

// Only the flag is cleared. Calling erase() here would draw a fresh outline, as there is none left
// to cancel out.
void outlineLost() { state().shown = false; }

void placementClick(int mouseX, int mouseY) {
    Placement& p = state();
    int x = 0, y = 0;
    placedPoint(p.kind, mouseX, mouseY, x, y);
    // Taken off before the construction runs, while p still holds the point it was drawn at.
    erase();
    switch (p.kind) {
    case Placing::Polygon:
        // The placement ends whether or not the polygon was built, whereas a refused staircase
        // stays active for another click.
        polygonClick(x, y);
        endPlacement();
        break;
    case Placing::Stairs:
        if (stairsClick(x, y)) endPlacement();
        break;
    case Placing::TeleDestination:
        lineTeleporterClick(p.target, x, y);
        erase();
        // Reset directly and not through endPlacement(), which would also blank the status box.
        state() = Placement{};
        break;
    case Placing::TelePad:
        // The first click only remembers a pad that fits and moves to the second stage. The second
        // click builds both pads; if that fails, the stage returns to 0 and the first pad has to
        // be chosen again.
        if (p.padStage == 0) {
            if (padFits(x, y)) {
                p.firstX = x;
                p.firstY = y;
                p.padStage = 1;
                ui::statusBox("Place", padPrompt(1));
            } else {
                em_map::queueError("Teleporter\\" + em_map::textString(130, "teleporter pad"));
            }
        } else if (padsClick(p.firstX, p.firstY, x, y)) {
            endPlacement();
        } else {
            p.padStage = 0;
            ui::statusBox("Place", padPrompt(0));
        }
        break;
    case Placing::TagTarget:
        tagClick(p.mode, p.target, x, y);
        endPlacement();
        break;
    case Placing::None: break;
    }
}

}  // namespace construct
