/*
 * Keeps each document's selection and carries out what the user does with it: picking the object
 * under the mouse, highlighting, marking, mouse gestures, going to an object and finding objects
 * by their properties. All state sits in one Selection per document, reached through sel().
 * Highlights are drawn with exclusive-or, so drawing one again with the same object, mode and
 * colours removes it; updateCurrent depends on this when the mouse moves on. The list, its mode
 * and the mark change together: a filled list goes with the mark kMultiple, an empty one with mode
 * None.
 */
#include "editor/view/select.h"

#include "editor/map/map_queries.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "editor/view/view.h"
#include "platform/vga.h"

namespace selection {

namespace vga = platform::vga;

// A document's selection: the current, hovered and marked objects and the
// multi-selection.
struct Selection {
    int current = kNoObject;
    // An index into the visible table, not an object number, so it means something only while that
    // table stays the same.
    int hoveredEntry = kNoObject;
    // The sector whose highlight is on the screen in Sectors mode, kept so that updateCurrent can
    // remove it.
    int hoveredSector = kNoObject;
    // Either kNoObject, the number of a single marked object, or kMultiple while the list is in
    // use.
    int marked = kNoObject;
    em_map::EditMode mode = em_map::EditMode::None;
    // Object numbers of the one mode above, at most kMaxSelection of them. The order is not kept
    // when toggle removes one.
    std::vector<int> list;
    FindHooks findHooks;
};

namespace {

Selection& sel(doc::Document& d) { return d.selection(); }

bool vertexLive(doc::Document& d, int v) { return em_map::vertexLive(d.store(), v); }

bool usedObject(doc::Document& d, em_map::EditMode mode, int n) { return em_map::objectLive(d.store(), mode, n); }

}  // namespace

int current(doc::Document& d) { return sel(d).current; }
int hoveredEntry(doc::Document& d) { return sel(d).hoveredEntry; }
int hoveredSector(doc::Document& d) { return sel(d).hoveredSector; }
int marked(doc::Document& d) { return sel(d).marked; }
em_map::EditMode selectionMode(doc::Document& d) { return sel(d).mode; }
int count(doc::Document& d) { return static_cast<int>(sel(d).list.size()); }
// Here i counts from 1; an i outside the list gives kNoObject.
int selected(doc::Document& d, int i) { return i >= 1 && i <= count(d) ? sel(d).list[i - 1] : kNoObject; }
bool contains(doc::Document& d, int n) { return std::find(sel(d).list.begin(), sel(d).list.end(), n) != sel(d).list.end(); }
const std::vector<int>& list(doc::Document& d) { return sel(d).list; }

// The hooks are callbacks and not part of what is selected, so they are carried over the reset.
void reset(doc::Document& d) {
    FindHooks hooks = std::move(sel(d).findHooks);
    sel(d) = Selection{};
    sel(d).findHooks = std::move(hooks);
}

// Draws nothing. The next updateCurrent then has no old highlight to remove, so this fits only
// when that highlight is no longer on the screen; otherwise it would stay there.
void forgetHovered(doc::Document& d) {
    sel(d).hoveredEntry = kNoObject;
    sel(d).hoveredSector = kNoObject;
}

void setCurrent(doc::Document& d, int n) { sel(d).current = n; }

// Removes a single mark only. kMultiple has to stay as long as the list is filled.
void clearMark(doc::Document& d) {
    if (sel(d).marked != kMultiple) sel(d).marked = kNoObject;
}

// Keeps the first kMaxSelection objects and returns false when some were cut off. Numbers are not
// checked for duplicates or deleted objects. The argument must not be the vector that list()
// returns, because assign cannot take its elements from the vector it fills.
bool setSelection(doc::Document& d, em_map::EditMode mode, const std::vector<int>& objects) {
    Selection& s = sel(d);
    s.list.assign(objects.begin(), objects.begin() + std::min<std::ptrdiff_t>(kMaxSelection, std::ssize(objects)));
    s.mode = s.list.empty() ? em_map::EditMode::None : mode;
    s.marked = s.list.empty() ? kNoObject : kMultiple;
    return static_cast<int>(objects.size()) <= kMaxSelection;
}

// ---------------------------------------------------------------- sector at point

int sectorAt(doc::Document& d, int x, int y) {
    em_map::Store& st = d.store();
    const int n = st.lineDefs();
    if (n < 3) return kNoObject;
    const em_map::MapBounds b = st.bounds();
    const bool west = x < (b.minX + b.maxX) / 2;
    double best = 100000.0;
    int winner = -1;
    for (int i = 0; i < n; ++i) {
        const em_map::LineDef l = st.getLineDef(i);
        if (l.start < 0) continue;
        const em_map::Vertex a = st.getVertex(l.start), c = st.getVertex(l.end);
        if (west ? (a.x > x && c.x > x) : (a.x < x && c.x < x)) continue;
        // The upper end is the one with the larger y; a tie keeps the start.
        const em_map::Vertex up = c.y > a.y ? c : a;
        const em_map::Vertex lo = c.y > a.y ? a : c;
        // The lower end is excluded and the upper included, so where one LineDef continues another
        // upwards, their common vertex counts once. Horizontal LineDefs never pass, which also
        // keeps the division below from dividing by zero.
        if (!(lo.y < y && y <= up.y)) continue;
        // The x where the LineDef crosses row y: from (100,200) down to (0,0) at y = 50 this is
        // 100 + (-100) * (-150) / (-200) = 25.
        const double xi = up.x + double(lo.x - up.x) * double(y - up.y) / double(lo.y - up.y);
        const double d = west ? x - xi : xi - x;
        if (d >= 0 && d < best) {
            best = d;
            winner = i;
        }
    }
    if (winner < 0) return kNoObject;
    const em_map::LineDef l = st.getLineDef(winner);
    const int y1 = st.getVertex(l.start).y, y2 = st.getVertex(l.end).y;
    // The first side lies to the right when looking from start to end. A LineDef going up, with y1
    // < y2, has it to the east; a point that looked west stands there, and false != true picks
    // side1. Looking east at the same LineDef gives false != false, so side2.
    const bool firstSide = (y1 > y2) != west;
    const int side = firstSide ? l.side1 : l.side2;
    if (side < 0 || side >= st.sideDefs()) return kNoObject;
    const int sector = st.getSideDef(side).sector;
    return sector >= 0 && sector < st.sectors() ? sector : kNoObject;
}

// ---------------------------------------------------------------- highlights

namespace {

// The caller must have set the exclusive-or mode. LineDefs with a negative start are skipped, as
// in the other loops here.
void xorLine(doc::Document& d, int i, int colour) {
    em_map::Store& st = d.store();
    const em_map::LineDef l = st.getLineDef(i);
    if (l.start < 0) return;
    const em_map::Vertex a = st.getVertex(l.start), b = st.getVertex(l.end);
    vga::setColor(colour);
    vga::line(view::screenX(d, a.x), view::screenY(d, a.y), view::screenX(d, b.x), view::screenY(d, b.y));
}

bool lineBordersSector(doc::Document& d, const em_map::LineDef& l, int sector) {
    em_map::Store& st = d.store();
    for (int side : {static_cast<int>(l.side1), static_cast<int>(l.side2)})
        if (side >= 0 && side < st.sideDefs() && st.getSideDef(side).sector == sector) return true;
    return false;
}

// Tests each LineDef once and not each of its sides: one with the sector on both sides would
// otherwise be drawn twice and vanish.
void highlightSector(doc::Document& d, int sector, int colour) {
    em_map::Store& st = d.store();
    for (int i = 0; i < st.lineDefs(); ++i) {
        const em_map::LineDef l = st.getLineDef(i);
        if (l.start < 0 || !lineBordersSector(d, l, sector)) continue;
        const em_map::DisplayRecord rec = st.display(i);
        if (view::visible(d, rec.w[0], rec.w[1])) xorLine(d, i, colour);
    }
}

// Tag 0 means no tag and would match every untagged sector. The colour follows the edit mode, so
// the mode must be unchanged when the highlight is drawn again to remove it.
void highlightTagged(doc::Document& d, int tag, em_map::EditMode editMode) {
    em_map::Store& st = d.store();
    if (tag == 0) return;
    (void)editMode;
    for (int s = 0; s < st.sectors(); ++s)
        if (st.getSector(s).tag == tag && st.getSector(s).light != em_map::kDeletedLight)
            highlightSector(d, s, editMode == view::kSectors ? 9 : 11);
}

}  // namespace

void highlight(doc::Document& d, int n, bool extended, em_map::EditMode mode) {
    if (n == kNoObject || n < 0) return;
    em_map::Store& st = d.store();
    ui::setMapViewport();
    vga::setWriteMode(vga::WriteMode::Xor);
    vga::setLineWidth(3);
    // The cases leave with break and not return, so that the write mode and line width are put
    // back at the end.
    switch (mode) {
        case view::kVertices: {
            if (!vertexLive(d, n)) break;
            const em_map::Vertex v = st.getVertex(n);
            const int sx = view::screenX(d, v.x), sy = view::screenY(d, v.y);
            vga::setColor(11);
            vga::line(sx - 5, sy - 5, sx + 5, sy - 5);
            vga::line(sx - 5, sy + 5, sx + 5, sy + 5);
            for (int i = 0; i < st.lineDefs(); ++i) {
                const em_map::LineDef l = st.getLineDef(i);
                if (l.start != n && l.end != n) continue;
                // Brown for a LineDef with an action, otherwise 15 for one-sided and 12 for
                // two-sided ones.
                xorLine(d, i, l.action > 0 ? 6 : (l.side2 < 0 ? 15 : 12));
            }
            break;
        }
        case view::kLineDefs: {
            if (n >= st.lineDefs()) break;
            xorLine(d, n, 9);
            const em_map::LineDef l = st.getLineDef(n);
            if (extended) highlightTagged(d, l.tag, d.view().editMode);
            break;
        }
        case view::kSectors: {
            if (n >= st.sectors()) break;
            highlightSector(d, n, 11);
            const int tag = st.getSector(n).tag;
            if (extended && tag != 0)
                for (int i = 0; i < st.lineDefs(); ++i)
                    if (st.getLineDef(i).tag == tag) xorLine(d, i, 9);
            break;
        }
        case view::kThings: {
            if (n >= st.things()) break;
            const em_map::Thing t = st.getThing(n);
            const int sx = view::screenX(d, t.x), sy = view::screenY(d, t.y);
            vga::setColor(11);
            vga::line(sx - 6, sy - 6, sx + 6, sy - 6);
            vga::line(sx - 6, sy + 6, sx + 6, sy + 6);
            // The upright strokes stop short of the horizontal ones; where strokes overlap,
            // exclusive-or would cancel them.
            vga::line(sx - 6, sy - 3, sx - 6, sy + 3);
            vga::line(sx + 6, sy - 3, sx + 6, sy + 3);
            break;
        }
        default: break;
    }
    vga::setWriteMode(vga::WriteMode::Copy);
    vga::setLineWidth(1);
}

// The list is drawn in the mode it was made in, a single mark in the edit mode of the view.
void highlightSelection(doc::Document& d) {
    Selection& s = sel(d);
    if (!s.list.empty()) {
        for (int n : s.list) highlight(d, n, true, s.mode);
    } else if (s.marked != kNoObject && s.marked >= 0) {
        highlight(d, s.marked, true, d.view().editMode);
    }
}

// ---------------------------------------------------------------- picking

namespace {

bool extendedFor(em_map::EditMode mode) { return mode == view::kSectors || mode == view::kLineDefs; }

}  // namespace

// Acts only when the object under the mouse changes: removes the old highlight, stores the new
// object, highlights it and fills the info panel. Sectors are found through sectorAt, the other
// kinds as the nearest entry of the visible table.
void updateCurrent(doc::Document& d, int mouseX, int mouseY) {
    Selection& s = sel(d);
    view::ViewState& vs = d.view();
    std::vector<view::VisibleEntry>& table = view::visibleTable(d);
    if (vs.editMode == view::kSectors) {
        const int sector = sectorAt(d, view::mapXAt(d, mouseX), view::mapYAt(d, mouseY));
        if (sector != s.hoveredSector) {
            highlight(d, s.hoveredSector, true, view::kSectors);
            highlight(d, sector, true, view::kSectors);
            s.hoveredSector = sector;
            // In Sectors mode the table is reduced to this one entry, so that hoveredEntry 0
            // refers to the sector like an entry in the other modes.
            table.assign(1, view::VisibleEntry{0, 0, static_cast<std::int16_t>(sector)});
            s.hoveredEntry = sector == kNoObject ? kNoObject : 0;
            s.current = sector;
            view::drawInfoPanel(d, sector);
        }
        return;
    }
    if (table.empty()) {
        if (s.hoveredEntry != kNoObject && s.current != kNoObject)
            highlight(d, s.current, extendedFor(vs.editMode), vs.editMode);
        s.current = kNoObject;
        s.hoveredEntry = kNoObject;
        return;
    }
    // The entries' x counts from the left edge of the map area, while their y is compared with the
    // mouse directly.
    const int px = mouseX - ui::layout().mapLeft();
    long bestDist = -1;
    int winner = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double dx = table[i].x - px, dy = table[i].y - mouseY;
        // Distances are compared after rounding and the first entry wins a tie: 3.2 and 2.9 are
        // both 3. In the mixed table this favours LineDefs, which come first. Inside this loop d
        // hides the document.
        const long d = view::roundEven(std::sqrt(dx * dx + dy * dy));
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            winner = static_cast<int>(i);
        }
    }
    // Drawing the same highlight again would erase it.
    if (winner == s.hoveredEntry) return;
    // Remove the old highlight in the mode it was drawn in.
    if (s.hoveredEntry != kNoObject && s.current != kNoObject)
        highlight(d, s.current, extendedFor(vs.editMode), vs.editMode);
    // Without a selection the Vertices and LineDefs modes share one table,
    // LineDefs first; the edit mode follows the winner.
    if ((vs.editMode == view::kVertices || vs.editMode == view::kLineDefs) && view::mixedTable(d)) {
        // With 10 LineDef entries, winner 9 is a LineDef and winner 10 the first vertex. The mode
        // has to change before the new highlight is drawn, since that uses it.
        const em_map::EditMode mode = winner < view::lineDefEntries(d) ? view::kLineDefs : view::kVertices;
        if (mode != vs.editMode) ui::showEditMode(em_map::modeNumber(vs.editMode), em_map::modeNumber(mode));
        vs.editMode = mode;
    }
    s.hoveredEntry = winner;
    s.current = table[static_cast<std::size_t>(winner)].object;
    highlight(d, s.current, extendedFor(vs.editMode), vs.editMode);
    view::drawInfoPanel(d, s.current);
}

// ---------------------------------------------------------------- the selection

bool toggle(doc::Document& d, int n) {
    Selection& s = sel(d);
    const em_map::EditMode mode = d.view().editMode;
    if (s.marked != kNoObject && s.marked != kMultiple) {
        s.marked = kNoObject;
        showStatus(d);
        return false;
    }
    if (n == kNoObject || n < 0) return false;
    if (!s.list.empty() && s.mode != mode) return false;
    const auto it = std::find(s.list.begin(), s.list.end(), n);
    // The last element fills the gap: taking 4 out of 4, 7, 9 leaves 9, 7.
    if (it != s.list.end()) {
        *it = s.list.back();
        s.list.pop_back();
        if (s.list.empty()) {
            s.marked = kNoObject;
            s.mode = em_map::EditMode::None;
        }
    } else {
        if (static_cast<int>(s.list.size()) >= kMaxSelection) {
            ui::setPending("*Selection\\The multiple selection holds at most 255 objects.");
            return false;
        }
        s.list.push_back(n);
        s.marked = kMultiple;
        s.mode = mode;
    }
    showStatus(d);
    return true;
}

void toggleHovered(doc::Document& d) {
    Selection& s = sel(d);
    if (s.hoveredEntry == kNoObject || s.current == kNoObject) {
        // With nothing hovered this call can still remove a single mark.
        toggle(d, kNoObject);
        return;
    }
    // The selection highlight would cancel the hovered one (both are drawn
    // with exclusive-or): the main loop redraws with the selection instead.
    toggle(d, s.current);
    d.view().redraw = true;
}

// Drops the list and then switches the single mark. kMultiple is still set at the test below, so
// with a selection the first call only clears and a second one marks the hovered object. With an
// empty table a filled list is kept.
void markHovered(doc::Document& d) {
    Selection& s = sel(d);
    if (!view::visibleTable(d).empty()) {
        s.list.clear();
        s.mode = em_map::EditMode::None;
        if (s.marked != kNoObject || s.hoveredEntry == kNoObject || s.current == kNoObject)
            s.marked = kNoObject;
        else
            s.marked = s.current;
    } else if (s.list.empty()) {
        s.marked = kNoObject;
    }
    showStatus(d);
    d.view().redraw = true;
}

// Leaves the current and hovered objects alone and draws nothing; showing the change is up to the
// caller.
void clear(doc::Document& d) {
    Selection& s = sel(d);
    s.list.clear();
    s.list.shrink_to_fit();
    s.mode = em_map::EditMode::None;
    s.marked = kNoObject;
}

// Three selected LineDefs give "Mult-Sel:" and "3 LD". The name tables are indexed by the mode
// number, where 0 stands for no mode.
std::pair<std::string, std::string> statusText(doc::Document& d) {
    const Selection& s = sel(d);
    if (!s.list.empty()) {
        static const char* const kAbbr[5] = {"", "Vx", "LD", "Se", "Th"};
        return {"Mult-Sel:", std::to_string(s.list.size()) + " " + kAbbr[em_map::modeNumber(s.mode)]};
    }
    if (s.marked != kNoObject && s.marked >= 0) {
        static const char* const kName[5] = {"", "Vertex", "LineDef", "Sector", "Thing"};
        return {"Selected:", std::string(kName[em_map::modeNumber(d.view().editMode)]) + " " +
                                 std::to_string(s.marked)};
    }
    return {"press F1", "for help"};
}

void showStatus(doc::Document& d) {
    const auto t = statusText(d);
    ui::statusBox(t.first, t.second);
}

// Up to 9 pixels sideways, 7 up and 5 down is a click. Beyond that, more than 20 down means Things
// whatever dx is, so it is tested first. The two diagonals divide the rest: (20,0) gives Sectors,
// (0,-20) Vertices, (-20,0) LineDefs, and (0,10), a short move down, ClearSelection.
Gesture classifyGesture(int dx, int dy) {
    if (!(dx < -9 || dx > 9 || dy <= -8 || dy >= 6)) return Gesture::Click;
    if (dy > 20) return Gesture::Things;
    if (dx - dy > 0) return dx + dy > 0 ? Gesture::Sectors : Gesture::Vertices;
    if (dx + dy <= 0) return Gesture::LineDefs;
    return Gesture::ClearSelection;
}

void GestureTracker::press(int x, int y) {
    x0_ = x;
    y0_ = y;
    active_ = true;
    compass_ = false;
}

// The compass appears once, after more than 2 pixels of movement, so a plain click does not make
// it flash.
void GestureTracker::move(int x, int y) {
    if (!active_ || compass_) return;
    if (std::abs(x - x0_) > 2 || std::abs(y - y0_) > 2) {
        drawCompass();
        compass_ = true;
    }
}

Gesture GestureTracker::release(int x, int y) {
    // Drawing it a second time removes it, so this must come before the flag is reset.
    if (compass_) drawCompass();
    compass_ = false;
    active_ = false;
    return classifyGesture(x - x0_, y - y0_);
}

// The compass: a cross of the four gesture directions with a ring at its
// centre and the diagonal of the clearing gesture, centred 30 pixels left
// of and 25 above the press.
void GestureTracker::drawCompass() const {
    ui::ScreenDrawing whole;
    const int cx = x0_ - 30, cy = y0_ - 25;
    vga::setWriteMode(vga::WriteMode::Xor);
    vga::setLineWidth(1);
    vga::setColor(15);
    vga::line(cx - 12, cy, cx + 12, cy);
    vga::line(cx, cy - 12, cx, cy + 12);
    vga::line(cx - 8, cy + 8, cx - 4, cy + 4);
    vga::circle(cx, cy, 3);
    vga::setWriteMode(vga::WriteMode::Copy);
}

// ---------------------------------------------------------------- goto

bool objectCentre(doc::Document& d, em_map::EditMode mode, int n, int& x, int& y) {
    em_map::Store& st = d.store();
    if (!usedObject(d, mode, n)) return false;
    std::set<int> verts;
    switch (mode) {
        case view::kVertices: verts.insert(n); break;
        case view::kLineDefs: {
            const em_map::LineDef l = st.getLineDef(n);
            verts.insert(l.start);
            verts.insert(l.end);
            break;
        }
        case view::kSectors:
            for (int i = 0; i < st.lineDefs(); ++i) {
                const em_map::LineDef l = st.getLineDef(i);
                if (l.start >= 0 && lineBordersSector(d, l, n)) {
                    verts.insert(l.start);
                    verts.insert(l.end);
                }
            }
            break;
        case view::kThings: {
            const em_map::Thing t = st.getThing(n);
            x = t.x;
            y = t.y;
            return true;
        }
        default: return false;
    }
    long sx = 0, sy = 0, k = 0;
    for (int v : verts) {
        if (!vertexLive(d, v)) continue;
        const em_map::Vertex p = st.getVertex(v);
        sx += p.x;
        sy += p.y;
        ++k;
    }
    // A sector without LineDefs has no vertices and so no centre; this also avoids dividing by
    // zero.
    if (k == 0) return false;
    x = static_cast<int>(sx / k);
    y = static_cast<int>(sy / k);
    return true;
}

// Replaces the selection with a single mark on the target. A number that is out of range or
// deleted only leaves a message, and the selection stays.
bool gotoTarget(doc::Document& d, int target) {
    const em_map::EditMode mode = d.view().editMode;
    int x = 0, y = 0;
    if (!usedObject(d, mode, target) || !objectCentre(d, mode, target, x, y)) {
        ui::setPending("Goto\\Invalid object number.");
        return false;
    }
    Selection& s = sel(d);
    s.list.clear();
    s.mode = em_map::EditMode::None;
    s.marked = target;
    s.current = target;
    view::drawInfoPanel(d, target);
    view::animatedGoto(d, x, y, 15);
    return true;
}

// Direction 0 asks for a number; any other value is a step from the current object. Deleted
// numbers are not skipped: stepping onto one gives gotoTarget's message.
void gotoObject(doc::Document& d, int direction) {
    const em_map::EditMode mode = d.view().editMode;
    em_map::Store& st = d.store();
    int target = 0;
    if (direction == 0) {
        static const char* const kName[5] = {"", "vertex", "LineDef", "sector", "thing"};
        const int counts[5] = {0, st.vertices(), st.lineDefs(), st.sectors(), st.things()};
        // Keeps the index inside the name and count tables for any mode; 0 becomes 1, the
        // vertices.
        const int m = std::clamp(em_map::modeNumber(mode), 1, 4);
        int value = -1;
        const std::string prompt =
            std::string("Goto ") + kName[m] + "... (0-" + std::to_string(counts[m] - 1) + ")";
        if (!ui::enterNumber(value, prompt) || value < 0) return;
        target = value;
    } else {
        const int cur = sel(d).current;
        if (cur == kNoObject) return;
        target = cur + direction;
    }
    gotoTarget(d, target);
}

// ---------------------------------------------------------------- find

FindHooks& findHooks(doc::Document& d) { return sel(d).findHooks; }

namespace {

// The common end of all finds: replaces the selection, switches the edit mode and collects the
// live objects for which pred holds. The old selection is gone even when nothing matches. The
// result is the size of the list, so 300 matches still return kMaxSelection.
template <class Pred>
int selectAll(doc::Document& d, em_map::EditMode mode, int total, Pred pred) {
    clear(d);
    view::ViewState& vs = d.view();
    if (vs.editMode != mode) ui::showEditMode(em_map::modeNumber(vs.editMode), em_map::modeNumber(mode));
    vs.editMode = mode;
    Selection& s = sel(d);
    for (int i = 0; i < total && static_cast<int>(s.list.size()) < kMaxSelection; ++i) {
        // The live test comes first, so pred never sees a deleted object.
        if (!usedObject(d, mode, i) || !pred(i)) continue;
        s.list.push_back(i);
    }
    if (!s.list.empty()) {
        s.marked = kMultiple;
        s.mode = mode;
    }
    vs.redraw = true;
    return count(d);
}

// The part of a name before its colon: "door: open" gives "door". A name without a colon is its
// own kind.
std::string kindOf(const std::string& name) {
    const std::size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(0, colon);
}

}  // namespace

int findLinesByTag(doc::Document& d, int tag) {
    em_map::Store& st = d.store();
    return selectAll(d, view::kLineDefs, st.lineDefs(), [&](int i) { return st.getLineDef(i).tag == tag; });
}

int findLinesByAction(doc::Document& d, int action) {
    em_map::Store& st = d.store();
    return selectAll(d, view::kLineDefs, st.lineDefs(), [&](int i) { return st.getLineDef(i).action == action; });
}

// Two actions are of one kind when their names agree up to the colon. Without the naming hook only
// the same action number matches.
int findLinesByKind(doc::Document& d, int action) {
    em_map::Store& st = d.store();
    const auto& nameOf = findHooks(d).actionName;
    if (!nameOf) return findLinesByAction(d, action);
    const std::string kind = kindOf(nameOf(action));
    return selectAll(d, view::kLineDefs, st.lineDefs(),
                     [&](int i) { return kindOf(nameOf(st.getLineDef(i).action)) == kind; });
}

// Collects the tags of the LineDefs with this action, then selects the sectors that carry one of
// them. Tag 0 is counted and not collected, or all untagged sectors would match: tags 5, 5 and 0
// give the set {5} and untagged = 1.
int findSectorsByAction(doc::Document& d, int action, int& untagged) {
    em_map::Store& st = d.store();
    std::set<int> tags;
    untagged = 0;
    for (int i = 0; i < st.lineDefs(); ++i) {
        const em_map::LineDef l = st.getLineDef(i);
        if (l.start < 0 || l.action != action) continue;
        if (l.tag == 0)
            ++untagged;
        else
            tags.insert(l.tag);
    }
    return selectAll(d, view::kSectors, st.sectors(), [&](int i) { return tags.count(st.getSector(i).tag) > 0; });
}

int findSectorsByTag(doc::Document& d, int tag) {
    em_map::Store& st = d.store();
    return selectAll(d, view::kSectors, st.sectors(), [&](int i) { return st.getSector(i).tag == tag; });
}

int findSectorsByType(doc::Document& d, int type) {
    em_map::Store& st = d.store();
    return selectAll(d, view::kSectors, st.sectors(), [&](int i) { return st.getSector(i).type == type; });
}

int findThingsByType(doc::Document& d, int type) {
    em_map::Store& st = d.store();
    return selectAll(d, view::kThings, st.things(), [&](int i) { return st.getThing(i).type == type; });
}

// Bit c of the argument stands for category c, so 1u << 7 = 128 finds category 7. The range test
// keeps the shift valid.
int findThingsByCategories(doc::Document& d, unsigned categories) {
    em_map::Store& st = d.store();
    return selectAll(d, view::kThings, st.things(), [&](int i) {
        const int c = view::thingCategory(d, st.getThing(i).type);
        return c >= 0 && c < 32 && (categories >> c & 1u) != 0;
    });
}

namespace {

// The "Find Things by Kind" box: a set of categories, or 0 for cancel.
unsigned thingKindDialog(doc::Document& d) {
    ui::openBox("Find Things by Kind", 250, 170);
    const ui::Box b = ui::currentBox();
    // The key code that picks the row stands beside the categories it finds; starts and
    // teleporters give 2 + 256 = 258.
    struct Row { const char* label; const char* caption; unsigned set; std::uint8_t code; };
    const Row rows[7] = {
        {" Starts & Teleporters", "starts", (1u << 1) | (1u << 8), '1'},
        {" Keys", "keys", 1u << 3, '2'},
        {" Weapons & Ammo", "guns", (1u << 4) | (1u << 5), '3'},
        {" Bonuses (+++)", "bonus", 1u << 6, '4'},
        {" Monsters", "monsters", 1u << 7, '5'},
        {" Obstacles & Pictures", "obs/pic", (1u << 9) | (1u << 10), '6'},
        {findHooks(d).heretic ? " Sounds" : " Hacked sounds", "sounds", (1u << 11) | (1u << 12), '7'},
    };
    for (int i = 0; i < 7; ++i) ui::optionRow(b.top + 24 + 16 * i, rows[i].label, rows[i].caption, ' ', rows[i].code, 0);
    ui::bottomButton("cancel", 27, 0);
    const ui::Key k = ui::waitForKey("1234567\x1b");
    ui::waitForRelease();
    ui::closeBox();
    // Escape belongs to no row and so ends in the 0 below.
    for (const Row& r : rows)
        if (k.code == r.code) return r.set;
    return 0;
}

bool askNumber(const std::string& prompt, int& value) {
    value = -1;
    return ui::enterNumber(value, prompt);
}

}  // namespace

// Asks what to look for, closes the box, gets the value from a prompt or a chooser hook and runs
// the matching find. A cancel at any step runs no find, so the old selection survives.
void findObjects(doc::Document& d) {
    const std::string oldKeyword = ui::helpKeyword();
    ui::helpKeyword() = "find objects";
    // The warning is shown only if there is a list to lose; the box is then 40 pixels taller.
    const bool note = !sel(d).list.empty();
    ui::openBox("Find Objects", 220, note ? 242 : 202);
    const ui::Box b = ui::currentBox();
    ui::setTextPosition(b.left + 12, b.top + 24);
    ui::drawText("Find..");
    struct Row { const char* label; const char* caption; std::uint8_t code; };
    const Row rows[8] = {
        {" Line by trigger/tag", "trigger", '1'}, {" Line by action", "action", '2'},
        {" Line by kind of action", "kind", '3'},  {" Sector by trigger/tag", "trigger", '4'},
        {" Sector by action", "action", '5'},      {" Sector by type", "type", '6'},
        {" Thing by type", "type", '7'},           {" Thing by kind", "kind", '8'},
    };
    for (int i = 0; i < 8; ++i) ui::optionRow(b.top + 40 + 16 * i, rows[i].label, rows[i].caption, ' ', rows[i].code, 0);
    if (note) {
        ui::setTextPosition(b.left + 12, b.top + 176);
        ui::wrappedText("Note: The multiple-selection list will be cleared and all found objects will be selected.");
    }
    ui::bottomButton("cancel", 27, 0);
    const ui::Key k = ui::waitForKey("12345678\x1b");
    ui::waitForRelease();
    ui::closeBox();
    ui::helpKeyword() = oldKeyword;

    FindHooks& h = findHooks(d);
    int value = -1;
    int found = -1;
    // Returns true once value holds a choice. A hook that is not set is reported as not available,
    // and a negative result counts as cancelled.
    auto chooser = [&](const std::function<int()>& f, const char* what) {
        if (!f) {
            ui::notAvailable(what);
            return false;
        }
        value = f();
        return value >= 0;
    };
    switch (k.code) {
        case '1': if (askNumber("LineDef trigger..", value)) found = findLinesByTag(d, value); break;
        case '2': if (chooser(h.chooseAction, "Action chooser")) found = findLinesByAction(d, value); break;
        case '3': if (chooser(h.chooseAction, "Action chooser")) found = findLinesByKind(d, value); break;
        case '4': if (askNumber("Sector trigger..", value)) found = findSectorsByTag(d, value); break;
        case '5':
            if (chooser(h.chooseAction, "Action chooser")) {
                int untagged = 0;
                found = findSectorsByAction(d, value, untagged);
                if (untagged > 0)
                    ui::setPending("Find\\No trigger on " + std::to_string(untagged) + " LineDef" +
                                   (untagged != 1 ? "s" : "") + ".");
            }
            break;
        case '6': if (chooser(h.chooseSectorType, "Sector type chooser")) found = findSectorsByType(d, value); break;
        case '7': if (chooser(h.chooseThing, "Thing chooser")) found = findThingsByType(d, value); break;
        case '8': {
            const unsigned set = thingKindDialog(d);
            if (set != 0) found = findThingsByCategories(d, set);
            break;
        }
        default: break;
    }
    // Stays -1 when no find ran, and then the status box is left alone; 0 means that a find ran
    // without a match.
    if (found == 0)
        ui::statusBox("No^Match", "");
    else if (found > 0)
        showStatus(d);
}

}  // namespace selection

// Stands here because Selection is defined in this file.
selection::Selection& doc::Document::selection() { return part<selection::Selection>(); }
