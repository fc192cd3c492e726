/*
 * Collects the vertices or Things that a drag moves, together with the LineDefs on those vertices,
 * and does the arithmetic for snapping, resizing and rotating them. A pick-up starts from the
 * multi-selection or one object, gathers its members under fixed limits and then takes their
 * average as the centre. That result, the transform state and the settings are kept per document
 * in DragState. The geometry functions use only their arguments, so a caller passes in the centre
 * and the snap size itself.
 */
#include "editor/view/drag.h"

#include "editor/map/map_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/ui/dialog.h"
#include "editor/view/edit_ops.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace drag {

// A document's drag state: the pick-up, the transform, the snap settings.
struct DragState {
    PickUp pick;
    int transform = kNormal;
    // Not owned: a bound record must outlive its use here or be unbound with a null pointer. While
    // it is null, the two defaults below are used.
    tarvo::ConfigRecord* config = nullptr;
    unsigned defaultSnapFlags = 246;
    int defaultStep = 1;
    Hooks hooks;
};

namespace {

// The objects of the edit mode the pick-up starts from: the multi-selection
// when it is of this mode, else the object.
std::vector<int> sources(doc::Document& d, em_map::EditMode mode, int object) {
    // With a selection of this mode the object is ignored, even when it is not in the selection.
    if (selection::count(d) > 0 && selection::selectionMode(d) == mode) return selection::list(d);
    return {object};
}

// Removes repeated entries; a repeated entry is replaced by the last one.
void removeRepeats(std::vector<int>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::size_t j = i + 1;
        while (j < list.size()) {
            if (list[j] == list[i]) {
                // j stays where it is, because the entry moved in from the end has not been
                // compared yet. Order is not kept: 1, 1, 2, 3 becomes 1, 3, 2.
                list[j] = list.back();
                list.pop_back();
            } else {
                ++j;
            }
        }
    }
}

// Adds a vertex (once) and the LineDefs on it. False when the pick-up is full.
bool addVertex(em_map::Store& st, PickUp& p, int v) {
    // Only a lack of room for the vertex itself gives false. Reaching a LineDef limit leaves a
    // message and ends the scan, but the vertex stays picked.
    if (std::find(p.objects.begin(), p.objects.end(), v) != p.objects.end()) return true;
    if (static_cast<int>(p.objects.size()) >= kMaxPickUp) {
        ui::setPending(kOutOfMarks);
        return false;
    }
    p.objects.push_back(v);
    int onVertex = 0;
    for (int i = 0; i < st.lineDefs(); ++i) {
        const em_map::LineDef l = st.getLineDef(i);
        if (l.start < 0 || (l.start != v && l.end != v)) continue;
        if (++onVertex > kMaxLinesPerVertex) {
            ui::setPending(kTooManyForVertex);
            break;
        }
        // A LineDef with both ends picked is entered once for each end. Repeats are removed only
        // when the list is full, so the finished list may still hold some.
        if (static_cast<int>(p.lines.size()) >= kMaxDraggedLines) {
            removeRepeats(p.lines);
            if (static_cast<int>(p.lines.size()) >= kMaxDraggedLines) {
                ui::setPending(kTooManyLines);
                break;
            }
        }
        p.lines.push_back(i);
    }
    return true;
}

void computeCentre(em_map::Store& st, PickUp& p) {
    // An empty list would divide by zero below.
    if (p.objects.empty()) return;
    long sx = 0, sy = 0;
    for (int n : p.objects) {
        if (p.things) {
            const em_map::Thing t = st.getThing(n);
            sx += t.x;
            sy += t.y;
        } else {
            const em_map::Vertex v = st.getVertex(n);
            sx += v.x;
            sy += v.y;
        }
    }
    const long count = static_cast<long>(p.objects.size());
    // Things truncate toward zero while vertices are rounded: a sum of 11 over 4 objects gives 2
    // for Things, but 2.75 goes to roundEven for vertices.
    if (p.things) {
        p.centreX = static_cast<int>(sx / count);
        p.centreY = static_cast<int>(sy / count);
    } else {
        p.centreX = static_cast<int>(view::roundEven(static_cast<double>(sx) / static_cast<double>(count)));
        p.centreY = static_cast<int>(view::roundEven(static_cast<double>(sy) / static_cast<double>(count)));
    }
}

}  // namespace

void PickUp::clear() {
    objects.clear();
    lines.clear();
    things = false;
    centreX = centreY = 0;
}

// Both functions return references to the document's own lists, so the next pickUp changes what
// the caller holds.
const PickUp& pickUpList(doc::Document& d) { return d.drag().pick; }
const std::vector<int>& draggedLineDefs(doc::Document& d) { return d.drag().pick.lines; }

int transformState(doc::Document& d) { return d.drag().transform; }
void setTransformState(doc::Document& d, int state) {
    // A state outside kNormal to kRotate becomes kNormal.
    d.drag().transform = state >= kNormal && state <= kRotate ? state : kNormal;
}

void bindConfig(doc::Document& d, tarvo::ConfigRecord* config) { d.drag().config = config; }

unsigned snapFlags(doc::Document& d) {
    const DragState& m = d.drag();
    return m.config ? m.config->snapFlags : m.defaultSnapFlags;
}

int keyboardStep(doc::Document& d) {
    const DragState& m = d.drag();
    return m.config ? m.config->shiftStepValue() : m.defaultStep;
}

void setKeyboardStep(doc::Document& d, int step) {
    // A step of 0 becomes 1 and 12 becomes 9, so the value also fits the byte in the
    // configuration.
    step = std::clamp(step, 1, 9);
    DragState& m = d.drag();
    if (m.config)
        m.config->shiftStep = static_cast<std::uint8_t>(step);
    else
        m.defaultStep = step;
}

Hooks& hooks(doc::Document& d) { return d.drag().hooks; }

// Without reset the new objects join those already picked. With kNoObject nothing is added, and
// the result tells whether anything is still picked.
bool pickUp(doc::Document& d, int object, bool reset) {
    PickUp& p = d.drag().pick;
    if (reset) p.clear();
    if (object == kNoObject) return !p.objects.empty();
    em_map::Store& st = d.store();
    const em_map::EditMode mode = d.view().editMode;
    const std::vector<int> from = sources(d, mode, object);
    bool ok = true;
    switch (mode) {
        case view::kVertices:
            for (int v : from)
                if (em_map::vertexLive(st, v) && !(ok = addVertex(st, p, v))) break;
            break;
        case view::kLineDefs:
            for (int l : from) {
                if (l < 0 || l >= st.lineDefs()) continue;
                const em_map::LineDef ld = st.getLineDef(l);
                if (ld.start < 0) continue;
                // The || skips the end vertex once the start vertex has failed, so ok keeps the
                // false that is tested after the switch.
                if (!(ok = addVertex(st, p, ld.start)) || !(ok = addVertex(st, p, ld.end))) break;
            }
            break;
        case view::kSectors: {
            std::vector<int> wanted;
            for (int s : from)
                if (em_map::sectorLive(st, s)) wanted.push_back(s);
            if (wanted.empty()) break;
            const auto isWanted = [&wanted](int s) {
                return std::find(wanted.begin(), wanted.end(), s) != wanted.end();
            };
            // A sector is moved through its LineDefs: one with either side in a wanted sector
            // gives both its vertices.
            for (int i = 0; i < st.lineDefs() && ok; ++i) {
                const em_map::LineDef ld = st.getLineDef(i);
                if (ld.start < 0) continue;
                if (!isWanted(st.sideSector(i)) && !isWanted(st.sideSector(i + em_map::kSecondSide))) continue;
                ok = addVertex(st, p, ld.start) && addVertex(st, p, ld.end);
            }
            break;
        }
        case view::kThings:
            // Things are not mixed into a list of picked vertices; that list stays as it is.
            if (!p.objects.empty() && !p.things) break;
            p.things = true;
            for (int t : from) {
                if (t < 0 || t >= st.things()) continue;
                if (std::find(p.objects.begin(), p.objects.end(), t) != p.objects.end()) continue;
                if (static_cast<int>(p.objects.size()) >= kMaxPickUp) {
                    ui::setPending(kOutOfMarks);
                    ok = false;
                    break;
                }
                p.objects.push_back(t);
            }
            break;
        default: break;
    }
    // A failure drops the whole pick-up, including objects from earlier calls without reset.
    if (!ok) {
        p.clear();
        return false;
    }
    computeCentre(st, p);
    return !p.objects.empty();
}

// ---------------------------------------------------------------- geometry

int snap(int v, int size) {
    // Division truncates toward zero, so with size 8 both 15 and -15 move inward, to 8 and -8.
    // Sizes of 1 or less change nothing, which also keeps 0 out of the division.
    if (size <= 1) return v;
    return size * (v / size);
}

bool snapDecision(em_map::EditMode mode, int picked, bool multiSelection, unsigned flags) {
    if (mode == view::kThings) return (flags & (multiSelection ? kSnapMultipleThings : kSnapThing)) != 0;
    // A single vertex without a multi-selection snaps whatever the flags say.
    if (picked == 1 && !multiSelection) return true;
    return (flags & kSnapMultipleVertices) != 0;
}

Point shiftKeyMovement(int scan, int step) {
    switch (scan) {
        case 71: return {-step, step};   // Home
        case 72: return {0, step};       // Up
        case 73: return {step, step};    // PgUp
        case 75: return {-step, 0};      // Left
        case 77: return {step, 0};       // Right
        case 79: return {-step, -step};  // End
        case 80: return {0, -step};      // Down
        case 81: return {step, -step};   // PgDn
        default: return {0, 0};
    }
}

// Only the lower bound differs between Things and vertices; both ends are included.
bool inRange(long x, long y, bool thing) {
    const long lo = thing ? kThingCoordMin : kCoordMin;
    return x >= lo && x <= kCoordMax && y >= lo && y <= kCoordMax;
}

namespace {

// Keeps a computed coordinate inside what an int holds, far outside the map
// range so that inRange still refuses it.
int holdInt(double v) {
    // Written as a negated comparison so that a NaN is caught here too and never reaches the cast.
    if (!(v > -1e9)) return -1000000000;
    if (v > 1e9) return 1000000000;
    return static_cast<int>(view::roundEven(v));
}

}  // namespace

// Snaps the final map coordinate, not the distance from the centre: x 100 about centre 60 with
// factor 1.5 gives 120, and snap size 16 makes it 112.
Point resizePosition(Point p, Point centre, double fx, double fy, int snapSize) {
    Point r{holdInt((p.x - centre.x) * fx + centre.x), holdInt((p.y - centre.y) * fy + centre.y)};
    if (snapSize > 0) {
        r.x = snap(r.x, snapSize);
        r.y = snap(r.y, snapSize);
    }
    return r;
}

// Here the offset from the centre is snapped, so points keep to a grid that starts at the centre.
// An offset of (10, 0) turned by 90 degrees is (0, 10), and (0, 8) with snap size 8.
Point rotatePosition(Point p, Point centre, int degrees, int snapSize) {
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    const double r = std::hypot(dx, dy);
    const double a = std::atan2(dy, dx) + degrees * std::numbers::pi / 180.0;
    int ox = holdInt(r * std::cos(a)), oy = holdInt(r * std::sin(a));
    if (snapSize > 0) {
        ox = snap(ox, snapSize);
        oy = snap(oy, snapSize);
    }
    return {centre.x + ox, centre.y + oy};
}

// The absolute value means that crossing the centre does not mirror: with centre 100 and offset
// 40, a mouse at 160 or at 40 gives 1.5.
double resizeFactor(int mouse, int centre, int handleOffset) {
    if (handleOffset == 0) return 1.0;
    return std::fabs(static_cast<double>(mouse - centre) / handleOffset);
}

// The result runs from -315 to 45 and is 0 for a mouse at equal distances right of and below the
// centre: the negated y gives -45, which becomes 315. Equally far right and above gives 45 - 315 =
// -270.
int rotationAt(int mouseX, int mouseY, int centreX, int centreY) {
    double deg = std::atan2(-static_cast<double>(mouseY - centreY), static_cast<double>(mouseX - centreX)) *
                 180.0 / std::numbers::pi;
    if (deg < 0) deg += 360.0;
    return static_cast<int>(view::roundEven(deg)) - 315;
}

namespace {

std::string percent(const char* axis, double f) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s``%.2f%%", axis, std::min(f * 100.0, 9999999.0));
    return buf;
}

}  // namespace

std::string resizeStatusX(double fx) { return percent("X:", fx); }
std::string resizeStatusY(double fy) { return percent("Y:", fy); }
// The sign is turned for display: a rotation of -270 reads as 270.
std::string rotateStatus(int rotation) { return "A:``" + std::to_string(-rotation); }

}  // namespace drag

drag::DragState& doc::Document::drag() { return part<drag::DragState>(); }
