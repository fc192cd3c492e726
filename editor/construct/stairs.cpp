/*
 * Turns a set of stair options into a row of step sectors around a clicked point. The dialog in
 * stairsCommand edits one StairOptions, running normalise after each key, and on acceptance writes
 * it to the configuration and starts a placement. The later click enters stairsClick, which reads
 * the options back, checks the footprint with stairsFit and hands over to buildStairs. Headroom
 * has no configuration field, so it travels from dialog to click in a static. buildStairs does its
 * range and room checks before it adds the first record.
 */
#include "editor/construct/stairs.h"

#include <algorithm>
#include <map>
#include <vector>

#include "editor/choosers/choosers.h"
#include "editor/construct/construct.h"
#include "editor/construct/option_dialog.h"
#include "editor/construct/placement.h"
#include "editor/construct/shapes.h"
#include "editor/document/document.h"
#include "editor/map/map_host.h"
#include "editor/map/undo.h"
#include "editor/messages/messages.h"
#include "editor/view/edit_ops.h"
#include "editor/view/view.h"

namespace construct {
namespace {

em_map::Store& st() { return em_map::store(); }

// The headroom chosen in the dialog, for the click that follows it.
int& chosenHeadroom() {
    // Stays -1 until a dialog is accepted; stairsClick then falls back on the headroom of the
    // current style.
    static int h = -1;
    return h;
}

// Step i's centre along the direction from the near end; the footprint's
// corners follow from it.
struct Step {
    // x0, y0 is the south-west corner and x1, y1 the north-east one, with y growing to the north.
    long x0, y0, x1, y1;
};

// Walks from the near end, one depth per step. Eight steps of depth 32 and width 128 going North
// from (0, 0) have length 256, so the first centre is y = -128 + 16 = -112 and that step spans y
// -128 to -96; the last spans 96 to 128, and all span x -64 to 64.
std::vector<Step> stepRects(long px, long py, const StairOptions& o) {
    const long length = static_cast<long>(o.steps) * o.depth;
    const int dx[4] = {0, 1, 0, -1}, dy[4] = {1, 0, -1, 0};
    const int d = o.direction & 3;
    // The first step's centre at the near end of the footprint.
    long cx = px - dx[d] * (length / 2) + dx[d] * (o.depth / 2);
    long cy = py - dy[d] * (length / 2) + dy[d] * (o.depth / 2);
    const bool northSouth = d == 0 || d == 2;
    const long w = northSouth ? o.width : o.depth, h = northSouth ? o.depth : o.width;
    std::vector<Step> out;
    for (int i = 0; i < o.steps; ++i) {
        // The far edge is the near edge plus the full size, so an odd size loses nothing to the
        // halving: 33 around 0 gives -16 to 17. Neighbours thus meet on exactly equal coordinates,
        // which buildStairs needs to share their vertices.
        out.push_back({cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h});
        cx += dx[d] * o.depth;
        cy += dy[d] * o.depth;
    }
    return out;
}

std::string chooseName(const std::string& name, bool flat) {
    std::string n = name;
    int x = 0, y = 0;
    if (flat)
        choosers::chooseFlat(n);
    else
        choosers::chooseWallTexture(n, x, y, 128);
    return n;
}

}  // namespace

// Stored values pass through normalise before anyone sees them, so an out-of-range configuration
// cannot reach the geometry.
StairOptions stairOptions() {
    const tarvo::ConfigRecord& c = config();
    StairOptions o;
    o.top = c.stairTopFlat.str();
    o.side = c.stairSideTexture.str();
    o.rise = c.stairRise;
    o.depth = c.stairDepth;
    o.width = c.stairWidth;
    o.steps = c.stairSteps;
    o.direction = c.stairDirection;
    o.fast = c.stairFast != 0;
    o.rising = c.stairRising != 0;
    const edit::NewSectorDefaults& d = edit::newSectorDefaults(doc::current());
    o.headroom = d.ceiling - d.floor;
    normalise(o, doom2());
    return o;
}

// Expects normalised options: the narrowing casts hold because steps end at 128, direction at 3
// and sizes at 1024. Headroom and length are not kept; length is derived again on reading.
void storeOptions(const StairOptions& o) {
    tarvo::ConfigRecord& c = config();
    c.stairTopFlat.assign(o.top);
    c.stairSideTexture.assign(o.side);
    c.stairRise = i16(o.rise);
    c.stairDepth = i16(o.depth);
    c.stairWidth = i16(o.width);
    c.stairSteps = static_cast<std::uint8_t>(o.steps);
    c.stairDirection = static_cast<std::uint8_t>(o.direction);
    c.stairFast = o.fast ? 1 : 0;
    c.stairRising = o.rising ? 1 : 0;
}

// The order matters: fast is settled first because the rise depends on it, and length comes last
// because it needs the clamped steps and depth. A rising staircase has a fixed rise, so 12 becomes
// 8, or 16 when fast.
void normalise(StairOptions& o, bool doom2) {
    if (!o.rising || !doom2) o.fast = false;
    if (o.rising) o.rise = o.fast ? 16 : 8;
    o.rise = std::clamp(o.rise, -32, 24);
    o.depth = std::clamp(o.depth, 1, 1024);
    o.width = std::clamp(o.width, 1, 1024);
    o.steps = std::clamp(o.steps, 1, 128);
    if (o.direction < 0 || o.direction > 3) o.direction = 0;
    o.length = o.steps * o.depth;
}

// Length runs along the direction. Eight steps of 32 by 128 give 128 x 256 going North and 256 x
// 128 going East.
void stairFootprint(const StairOptions& o, long& w, long& h) {
    const long length = static_cast<long>(o.steps) * o.depth;
    const bool northSouth = (o.direction & 3) == 0 || (o.direction & 3) == 2;
    w = northSouth ? o.width : length;
    h = northSouth ? length : o.width;
}

// Compares the sector under each footprint corner with the one under the centre. All of them may
// be kNoObject, which is how a staircase outside any sector passes.
bool stairsFit(long x, long y, const StairOptions& o) {
    long w = 0, h = 0;
    stairFootprint(o, w, h);
    const int centre = sectorAt(x, y);
    const long xs[2] = {x - w / 2, x - w / 2 + w}, ys[2] = {y - h / 2, y - h / 2 + h};
    for (long cx : xs)
        for (long cy : ys)
            if (sectorAt(cx, cy) != centre) return false;
    return true;
}

bool buildStairs(long px, long py, const StairOptions& o) {
    const std::vector<Step> steps = stepRects(px, py, o);
    // A joint between two steps is one line, so n steps take 2(n + 1) vertices, 3n + 1 lines, up
    // to two sides per line and n sectors: 18, 25, 50 and 8 for eight steps. These are the amounts
    // asked of roomFor below.
    const int n = static_cast<int>(steps.size());
    const int outer = sectorAt(px, py);
    const bool inside = outer != em_map::kNoObject;
    em_map::Sector rec = styleSector();
    const long base = inside ? st().getSector(outer).floor : rec.floor;
    // Rising stairs are built flat at the base floor; the line action set further down is what
    // lifts them in the game.
    const long rise = o.rising ? 0 : o.rise;
    // Worked out in long so that an excessive height is caught by fits16 rather than wrapped. Base
    // 0, eight steps of 16 and headroom 128 give 256. Inside a sector the surrounding ceiling
    // replaces this.
    long ceiling = base + n * rise + o.headroom;
    if (inside) {
        ceiling = st().getSector(outer).ceiling;
        rec.ceilingFlat = st().getSector(outer).ceilingFlat;
    }
    // Floors change evenly from step to step, so testing the first and the last covers those
    // between.
    bool inRange = fits16(ceiling) && fits16(base + rise) && fits16(base + n * rise);
    for (const Step& s : steps)
        inRange = inRange && fits16(s.x0) && fits16(s.x1) && fits16(s.y0) && fits16(s.y1) && s.x0 > -32768 &&
                  s.y0 > -32768;
    if (!inRange) {
        messages::notice("Stairs\\The staircase would reach outside the map's coordinate or height range.");
        return false;
    }
    // Everything checked before the first record: never half a staircase.
    if (!em_map::roomFor(2 * (n + 1), 3 * n + 1, 2 * (3 * n + 1), n)) return false;

    // rec is the template for the steps; the loop changes only its floor and tag.
    rec.floorFlat = em_map::name8(o.top.c_str());
    rec.ceiling = i16(ceiling);
    const em_map::LumpName8 sideTexture = em_map::name8(o.side.c_str());
    // Corners shared by neighbouring steps are one vertex.
    std::map<std::pair<long, long>, int> vertexAt;
    auto vertex = [&](long x, long y) {
        auto [it, added] = vertexAt.try_emplace({x, y}, 0);
        if (added) it->second = st().addVertex(i16(x), i16(y));
        return it->second;
    };
    // Line slots of a step, clockwise: south, east, north, west.
    const int entrySlot[4] = {0, 3, 2, 1}, farSlot[4] = {2, 1, 0, 3};
    const int d = o.direction & 3;
    int previousFar = -1, tag = 0;
    for (int i = 0; i < n; ++i) {
        const Step& r = steps[static_cast<std::size_t>(i)];
        rec.floor = i16(base + (i + 1) * rise);
        rec.tag = 0;
        const int s = st().addSector(rec);
        const int sw = vertex(r.x0, r.y0), se = vertex(r.x1, r.y0), ne = vertex(r.x1, r.y1), nw = vertex(r.x0, r.y1);
        // Each pair runs clockwise round the step, which puts the step on the right of the line,
        // where a Doom map has the first side.
        const int ends[4][2] = {{se, sw}, {ne, se}, {nw, ne}, {sw, nw}};
        const NewWall w = newWall(s, outer);
        // This step's far side may come before its entry in slot order.
        const int joinTo = previousFar;
        // Going South the far slot is 0 and the entry slot 2, so previousFar already names this
        // step's own line when the entry comes up; joinTo still holds the previous step's.
        for (int slot = 0; slot < 4; ++slot) {
            if (slot == entrySlot[d] && i > 0) {
                // Joined to the previous step's far side, which lies on it.
                em_map::LineDef l = st().getLineDef(joinTo);
                em_map::SideDef low = st().getSideDef(l.side1);
                // Both sides get the riser texture, since the one that shows depends on which
                // floor is lower, and a negative rise reverses that.
                low.lower = sideTexture;
                low.middle = em_map::name8("-");
                st().putSideDef(l.side1, low);
                em_map::SideDef high = w.front;
                high.lower = sideTexture;
                high.middle = em_map::name8("-");
                // Inside a sector the far line had a back side facing that sector, where this step
                // now lies. Deleting it before adding the new one keeps the side count within the
                // room checked.
                if (l.side2 >= 0) st().deleteSideDef(l.side2);
                l.side2 = i16(st().addSideDef(high));
                // Assigned rather than OR-ed, so the flags the line had as an outer wall are
                // dropped.
                l.flags = em_map::kTwoSided;
                st().putLineDef(joinTo, l);
                st().computeDisplay(joinTo);
                continue;
            }
            const int line = addWall(ends[slot][0], ends[slot][1], w);
            if (slot == farSlot[d]) previousFar = line;
            // Reached for the first step only, as later entries took the joining branch. This line
            // is the way onto the stairs and, for rising ones, the trigger.
            if (slot == entrySlot[d]) {
                em_map::LineDef l = st().getLineDef(line);
                if (l.side2 >= 0) {
                    em_map::SideDef back = st().getSideDef(l.side2);
                    back.lower = sideTexture;
                    back.middle = em_map::name8("-");
                    st().putSideDef(l.side2, back);
                }
                if (o.rising) {
                    tag = newTag();
                    l.tag = i16(tag);
                    l.action = i16(o.fast && doom2() ? 100 : 8);
                    st().putLineDef(line, l);
                }
            }
        }
        // The first step shares the trigger line's tag. Of eight steps, those with i = 2, 4 and 6
        // get 999 and the odd ones keep 0.
        if (o.rising && (i == 0 || (i >= 2 && i % 2 == 0))) {
            em_map::Sector made = st().getSector(s);
            made.tag = i16(i == 0 ? tag : 999);
            st().putSector(s, made);
        }
    }
    st().invalidateBounds();
    changed();
    return true;
}

void stairsCommand() {
    if (doc::current().view().editMode != view::kSectors) {
        em_map::queueError("Stairs\\Must be in sectors mode to create a staircase");
        return;
    }
    // The rows and onKey hold this object by reference, so the box shows each change at once,
    // while the configuration stays untouched until the box is accepted.
    StairOptions o = stairOptions();
    static const char* const kDirections[4] = {"North", "East", "South", "West"};
    OptionBox box;
    box.title = "Stairs";
    box.help = "Stairs";
    box.height = 230;
    auto number = [](int v) { return std::to_string(v); };
    box.rows = {
        {"Step top texture", "texture", 'T', false, [&] { return o.top; }, {}},
        {"Step side texture", "texture", 'S', false, [&] { return o.side; }, {}},
        {"Step rise", "size", 'R', false, [&] { return number(o.rise); }, {}},
        {"Step depth", "size", 'L', false, [&] { return number(o.depth); }, {}},
        {"Step width", "size", 'W', false, [&] { return number(o.width); }, {}},
        {"ceiling height", "height", 'C', false, [&] { return "+" + number(o.headroom); }, {}},
        {"number of steps", "steps", 'N', false, [&] { return number(o.steps); }, {}},
        {"Staircase length", "size", 'Z', false, [&] { return number(o.length); }, {}},
        {"direction", "next", 'D', false, [&] { return std::string(kDirections[o.direction & 3]); }, {}},
        {"rising/triggered?", "next", 'M', false,
         [&] { return std::string(!o.rising ? "Fixed" : o.fast ? "Fast" : "Moving"); }, {}},
    };
    box.onKey = [&](char k) {
        int v = 0;
        switch (k) {
        case 'T': o.top = chooseName(o.top, true); break;
        case 'S': o.side = chooseName(o.side, false); break;
        // Only fixed stairs keep a typed rise; for rising ones normalise puts 8 or 16 back.
        case 'R': v = o.rise; if (askNumber(v, "Step rise")) o.rise = v; break;
        case 'L': v = o.depth; if (askNumber(v, "Step depth")) o.depth = v; break;
        case 'W': v = o.width; if (askNumber(v, "Step width")) o.width = v; break;
        case 'C': v = o.headroom; if (askNumber(v, "ceiling height")) o.headroom = v; break;
        case 'N': v = o.steps; if (askNumber(v, "number of steps")) o.steps = v; break;
        case 'Z':
            v = o.length;
            // Length is changed through the depth. With eight steps, 300 gives depth 37, and
            // normalise then shows 296. The lower bound of o.steps keeps the depth at 1 or more.
            if (askNumber(v, "Staircase length")) o.depth = std::clamp(v, o.steps, 32767) / o.steps;
            break;
        case 'D': o.direction = (o.direction + 1) & 3; break;
        case 'M':
            // Cycles Fixed, Moving, Fast and back to Fixed; without Doom II, Fast is passed over.
            if (!o.rising) {
                o.rising = true;
                o.fast = false;
            } else if (!o.fast && doom2()) {
                o.fast = true;
            } else {
                o.rising = false;
                o.fast = false;
            }
            break;
        default: break;
        }
        normalise(o, doom2());
    };
    if (!runOptionBox(box)) return;
    storeOptions(o);
    chosenHeadroom() = o.headroom;
    saveOptions();
    changed();
    startPlacement(Placing::Stairs, view::kSectors);
}

// Relies on stairsCommand having stored the options, as the placement carries none. False means
// the click built nothing.
bool stairsClick(int x, int y) {
    StairOptions o = stairOptions();
    if (chosenHeadroom() >= 0) o.headroom = chosenHeadroom();
    if (!stairsFit(x, y, o)) {
        em_map::queueError("Stairs\\" + em_map::textString(130, "staircase"));
        return false;
    }
    return buildStairs(x, y, o);
}

}  // namespace construct
