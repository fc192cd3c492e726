/*
 * Builds teleporters by writing geometry, tags and destination things into the current document's
 * map store. A line carrying the teleport action leads to the destination thing in the sector
 * whose tag equals the line's, so each builder must leave line, sector and thing in agreement. The
 * command checks the mode or runs the option dialog, then starts a placement; the click handlers
 * take the chosen points and call the builders. The pad options travel between these steps in the
 * configuration record, so they have to be stored there before placement starts.
 */
#include "editor/construct/teleporter.h"

#include <cstdlib>

#include "editor/choosers/choosers.h"
#include "editor/construct/construct.h"
#include "editor/construct/option_dialog.h"
#include "editor/construct/placement.h"
#include "editor/construct/shapes.h"
#include "editor/document/document.h"
#include "editor/map/map_host.h"
#include "editor/map/map_queries.h"
#include "editor/map/undo.h"
#include "editor/messages/messages.h"
#include "editor/ui/dialog.h"
#include "editor/view/edit_ops.h"
#include "editor/view/select.h"
#include "editor/view/view.h"
#include "editor/wad/catalog.h"

namespace construct {
namespace {

constexpr int kDestination = 14;
constexpr int kTeleport = 97;
// The three low flag bits together: 1 + 2 + 4.
constexpr int kAllSkills = 7;

em_map::Store& st() { return em_map::store(); }

// Coordinates and angle are narrowed to 16 bits here; buildPads tests the range of its pads before
// it calls this.
void addDestination(long x, long y, int angle) {
    em_map::Thing t;
    t.x = i16(x);
    t.y = i16(y);
    t.angle = i16(angle);
    t.type = kDestination;
    t.flags = kAllSkills;
    st().addThing(t);
}

// The pad's LineDefs get the teleport and face out of it.
void teleportOut(int firstLine, int tag) {
    // Relies on the pad's four LineDefs having consecutive numbers from firstLine, as
    // rectangleSector reports them. The ends and the sides are swapped together: swapping the ends
    // alone would turn the line round and leave each side record facing the wrong sector.
    for (int i = firstLine; i < firstLine + 4; ++i) {
        em_map::LineDef l = st().getLineDef(i);
        l.tag = i16(tag);
        l.action = kTeleport;
        std::swap(l.start, l.end);
        std::swap(l.side1, l.side2);
        st().putLineDef(i, l);
        st().computeDisplay(i);
    }
}

// Starts from a copy of the surrounding sector, so whatever is not overwritten here carries over,
// the tag included. That is why buildPads sets the tags itself afterwards.
em_map::Sector padRecord(int outer, const PadOptions& o) {
    em_map::Sector r = st().getSector(outer);
    r.type = i16(o.sectorType);
    r.floorFlat = em_map::name8(o.flat.c_str());
    if (o.ceiling) r.ceilingFlat = r.floorFlat;
    return r;
}

std::string angleName(int a) {
    static const char* const kNames[8] = {"East", "North-East", "North", "North-West",
                                          "West", "South-West", "South", "South-East"};
    // Brings negative angles and full turns into 0 to 359 before the lookup: -45 becomes 315, and
    // 315 / 45 = 7 gives "South-East". An angle off the 45 degree steps, such as 100, is shown as
    // the number that was passed in.
    const int n = ((a % 360) + 360) % 360;
    return n % 45 == 0 ? kNames[n / 45] : std::to_string(a);
}

// The pad sector type by its name in the catalogue, else its number.
std::string sectorTypeText(int type) {
    // The catalogue is asked only about types above zero, so type 0 shows as "0".
    const std::string name = type > 0 ? datafiles::sectorTypes().shortName(type) : std::string();
    return name.empty() ? std::to_string(type) : name;
}

}  // namespace

// Reads the options back from the configuration, the inverse of storeOptions. A field added to
// PadOptions has to go into both or it is lost between the dialog and the click.
PadOptions padOptions() {
    const tarvo::ConfigRecord& c = config();
    PadOptions o;
    o.twoWay = c.teleTwoWay != 0;
    o.firstAngle = c.teleFirstAngle;
    o.secondAngle = c.teleSecondAngle;
    o.flat = c.telePadFlat.str();
    o.ceiling = c.telePadCeiling != 0;
    o.sectorType = c.telePadSectorType;
    return o;
}

void storeOptions(const PadOptions& o) {
    tarvo::ConfigRecord& c = config();
    c.teleTwoWay = o.twoWay ? 1 : 0;
    c.teleFirstAngle = i16(o.firstAngle);
    c.teleSecondAngle = i16(o.secondAngle);
    c.telePadFlat.assign(o.flat);
    c.telePadCeiling = o.ceiling ? 1 : 0;
    c.telePadSectorType = i16(o.sectorType);
}

namespace {

// Whether the segment a-b meets the closed box [x0, x1] x [y0, y1]
// (clipping the segment's parameter range against each side).
bool segmentMeetsBox(double ax, double ay, double bx, double by, double x0, double y0, double x1, double y1) {
    // t0 to t1 is the part of the segment still inside the sides tested so far. For (0,0)-(100,0)
    // and the box [32,96] x [-32,32], the left side raises t0 to 0.32, the right side lowers t1 to
    // 0.96, and the segment meets the box.
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side, so there is no crossing to compute and the
        // division below would be by zero. It is either wholly outside, which settles the answer,
        // or this side sets no limit.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this side, a positive one that it leaves.
        // Entering after it has left, or the reverse, means it misses the box.
        if (p[i] < 0) {
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return false;
            if (t < t1) t1 = t;
        }
    }
    return true;
}

}  // namespace

bool padFits(long x, long y) {
    const int centre = sectorAt(x, y);
    if (centre == em_map::kNoObject) return false;
    for (long dx : {-32L, 32L})
        for (long dy : {-32L, 32L})
            if (sectorAt(x + dx, y + dy) != centre) return false;
    // The corners alone miss a pillar or a wall end inside the pad: its walls
    // would cross the pad's and the map could not be built.
    for (int i = 0; i < st().lineDefs(); ++i) {
        if (!em_map::lineDefLive(st(), i)) continue;
        const em_map::LineDef l = st().getLineDef(i);
        const em_map::Vertex a = st().getVertex(l.start), b = st().getVertex(l.end);
        // The box is closed, so a line that merely touches the pad's edge also refuses it. For a
        // pad centred at x = 100 the range is 68 to 132, both ends included.
        if (segmentMeetsBox(a.x, a.y, b.x, b.y, x - 32.0, y - 32.0, x + 32.0, y + 32.0)) return false;
    }
    return true;
}

std::string padPrompt(int stage) {
    const bool twoWay = padOptions().twoWay;
    if (stage == 0) return twoWay ? "first^pad" : "telpt.^pad";
    return twoWay ? "second^pad" : "destination";
}

// All refusals come before the first change to the store, which is what keeps the map unchanged
// when this returns false. Any new check belongs above the first rectangleSector call.
bool buildPads(long x1, long y1, long x2, long y2, const PadOptions& o) {
    for (long c : {x1 - 32, y1 - 32, x2 - 32, y2 - 32, x1 + 32, y1 + 32, x2 + 32, y2 + 32})
        if (!fits16(c) || c == -32768) {
            messages::notice("Teleporter\\A pad there would lie outside the map's coordinate range.");
            return false;
        }
    // The squares overlap only when both distances are under 64: centres 40 apart in x and 100
    // apart in y are accepted.
    if (std::labs(x1 - x2) < 64 && std::labs(y1 - y2) < 64) {
        messages::notice("Teleporter\\The second pad cannot lie on the first one.");
        return false;
    }
    const int s1 = sectorAt(x1, y1), s2 = sectorAt(x2, y2);
    if (s1 == em_map::kNoObject || s2 == em_map::kNoObject || !padFits(x1, y1) || !padFits(x2, y2)) {
        em_map::queueError("Teleporter\\" + em_map::textString(130, "teleporter pad"));
        return false;
    }
    // Two pads need 4 corners, 4 lines, 8 sides and one sector each, plus one destination thing,
    // or two when both pads receive.
    if (!em_map::roomFor(8, 8, 16, 2, o.twoWay ? 2 : 1)) return false;
    // The tags cross over. If t1 is 5 and t2 is 6, the first pad's lines and the second pad's
    // sector carry 5; in a two-way pair the second pad's lines and the first pad's sector carry 6.
    const int t1 = newTag();
    const em_map::Sector s1Record = st().getSector(s1);
    int first1 = 0, first2 = 0;
    const int p1 = rectangleSector(x1 - 32, y1 - 32, x1 + 32, y1 + 32, padRecord(s1, o), s1, first1);
    em_map::Sector r2 = padRecord(s2, o);
    r2.tag = i16(t1);
    rectangleSector(x2 - 32, y2 - 32, x2 + 32, y2 + 32, r2, s2, first2);
    const int t2 = newTag();
    addDestination(x2, y2, o.secondAngle);
    teleportOut(first1, t1);
    // The first pad's final record is written last because its tag depends on the direction: t2
    // when the pad also receives, otherwise the tag its surrounding sector had before building.
    em_map::Sector r1 = padRecord(s1, o);
    r1.tag = s1Record.tag;
    if (o.twoWay) {
        addDestination(x1, y1, o.firstAngle);
        teleportOut(first2, t2);
        r1.tag = i16(t2);
    }
    st().putSector(p1, r1);
    changed();
    return true;
}

bool buildLineTeleporter(int line, long x, long y, int angle) {
    const int d = sectorAt(x, y);
    if (d == em_map::kNoObject) {
        ui::statusBox("Invalid", "destination");
        return false;
    }
    // One destination thing per sector is enough, so a live one already in the clicked sector is
    // reused. The new line then leads to that thing's position, not to the clicked point, and
    // `angle` is ignored.
    bool shared = false;
    for (int i = 0; i < st().things() && !shared; ++i) {
        if (!em_map::thingLive(st(), i)) continue;
        const em_map::Thing t = st().getThing(i);
        shared = t.type == kDestination && sectorAt(t.x, t.y) == d;
    }
    if (shared) {
        ui::statusBox("sharing", "destination");
    } else {
        if (!em_map::roomFor(0, 0, 0, 0, 1)) return false;
        addDestination(x, y, angle);
    }
    em_map::Sector rec = st().getSector(d);
    // A sector that already has a tag keeps it, so lines that refer to it go on working; the new
    // line simply takes the same number.
    if (rec.tag == 0) {
        rec.tag = i16(newTag());
        st().putSector(d, rec);
    }
    em_map::LineDef l = st().getLineDef(line);
    l.tag = rec.tag;
    l.action = kTeleport;
    st().putLineDef(line, l);
    changed();
    return true;
}

void teleporterCommand() {
    const em_map::EditMode mode = doc::current().view().editMode;
    if (mode == view::kLineDefs) {
        const int n = selection::current(doc::current());
        if (!em_map::lineDefLive(st(), n)) {
            em_map::queueError("Auto-teleporter\\" + em_map::textString(137, "teleporter"));
            return;
        }
        const em_map::LineDef l = st().getLineDef(n);
        // Setting the teleport would overwrite the line's present action and tag, so a line with
        // an action is refused.
        if (l.action > 0) {
            em_map::queueError("Auto-teleporter\\This LineDef already triggers an action.");
            return;
        }
        if ((l.flags & em_map::kBlockAll) || !(l.flags & em_map::kTwoSided)) {
            em_map::queueError("Auto-teleporter\\This LineDef cannot be crossed to trigger.");
            return;
        }
        startPlacement(Placing::TeleDestination, mode, n);
        return;
    }
    if (mode != view::kSectors) {
        em_map::queueError("Auto-teleporter\\Must be in LineDef or Sectors mode to make teleporters.");
        return;
    }
    PadOptions o = padOptions();
    OptionBox box;
    box.title = "Teleporter";
    box.help = "Teleporter";
    box.width = 270;
    box.height = 156;
    // The rows and the key handler hold references to the local `o`, so each key changes the value
    // the rows show next. The configuration is untouched until the box is accepted.
    box.rows = {
        {"two way?", "two way", '2', true, [&] { return std::string(o.twoWay ? "yes" : "no"); }, [&] { return o.twoWay; }},
        {"  first pad dir", "Tx dir", 'R', false, [&] { return angleName(o.firstAngle); }, {}},
        {"second pad dir", "Rx dir", 'D', false, [&] { return angleName(o.secondAngle); }, {}},
        {"(floor) texture", "texture", 'T', false, [&] { return o.flat; }, {}},
        {"texture ceiling?", "ceiling", 'C', true, [&] { return std::string(o.ceiling ? "yes" : "no"); },
         [&] { return o.ceiling; }},
        {"sector type", "type", 'S', false, [&] { return sectorTypeText(o.sectorType); }, {}},
    };
    box.onKey = [&](char k) {
        switch (k) {
        case '2': o.twoWay = !o.twoWay; break;
        case 'C': o.ceiling = !o.ceiling; break;
        case 'R': o.firstAngle = choosers::chooseAngle(o.firstAngle); break;
        case 'D': o.secondAngle = choosers::chooseAngle(o.secondAngle); break;
        case 'T': choosers::chooseFlat(o.flat); break;
        case 'S': o.sectorType = choosers::chooseSectorType(o.sectorType); break;
        default: break;
        }
    };
    if (!runOptionBox(box)) return;
    // Must come before the placement starts: padPrompt and padsClick read the options from the
    // configuration, not from this copy.
    storeOptions(o);
    saveOptions();
    startPlacement(Placing::TelePad, mode);
}

void lineTeleporterClick(int line, int x, int y) {
    // The number was taken when the placement began, so the line is checked again at the click.
    if (!em_map::lineDefLive(st(), line)) return;
    if (sectorAt(x, y) == em_map::kNoObject) {
        ui::statusBox("Invalid", "destination");
        return;
    }
    bool shared = false;
    const int d = sectorAt(x, y);
    for (int i = 0; i < st().things() && !shared; ++i)
        shared = em_map::thingLive(st(), i) && st().getThing(i).type == kDestination &&
                 sectorAt(st().getThing(i).x, st().getThing(i).y) == d;
    // The same search as in buildLineTeleporter, made first so that the user is asked for an angle
    // only when a new thing will use it. The 0 passed for a shared destination is never read.
    const int angle = shared ? 0 : choosers::chooseAngle(padOptions().secondAngle);
    buildLineTeleporter(line, x, y, angle);
}

bool padsClick(int x1, int y1, int x2, int y2) {
    if (!padFits(x2, y2)) {
        em_map::queueError("Teleporter\\" + em_map::textString(130, "teleporter pad"));
        return false;
    }
    // Verify operations and alignment stay out of the way while the pads go in.
    int& placing = edit::constructionInProgress(doc::current());
    placing = 1;
    // A refusal returns normally too, so the flag is cleared on both outcomes.
    const bool ok = buildPads(x1, y1, x2, y2, padOptions());
    placing = 0;
    return ok;
}

}  // namespace construct
