// The interactive parts of moving: the mouse drag and keyboard shift, the
// resize and the rotate. Each polls input itself, like every modal
// operation, so a script drives them as it drives a person's hands.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/strings.h"
#include "editor/ui/text.h"
#include "editor/view/drag.h"
#include "editor/view/edit_ops.h"
#include "editor/view/select.h"
#include "editor/view/view.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "platform/vga.h"

namespace drag {

namespace vga = platform::vga;

namespace {

void show(doc::Document& d, const std::string& message) {
    if (hooks(d).showMessage) {
        hooks(d).showMessage(message);
        return;
    }
    ui::setPending(message);
    ui::showPendingMessage();
}

// Shows the pending message, if any, and clears it.
void showPending(doc::Document& d) {
    const std::string m = ui::pendingMessage();
    if (m.empty()) return;
    ui::pendingMessage().clear();
    show(d, m);
}

int mapLeft() { return ui::layout().mapLeft(); }
int screenXOf(doc::Document& d, int mapX) { return static_cast<int>(view::screenX(d, mapX)) + mapLeft(); }
int screenYOf(doc::Document& d, int mapY) { return static_cast<int>(view::screenY(d, mapY)); }

Point positionOf(em_map::Store& st, int n, bool thing) {
    if (thing) {
        const em_map::Thing t = st.getThing(n);
        return {t.x, t.y};
    }
    const em_map::Vertex v = st.getVertex(n);
    return {v.x, v.y};
}

void setPosition(em_map::Store& st, int n, bool thing, Point p) {
    if (thing) {
        em_map::Thing t = st.getThing(n);
        t.x = static_cast<std::int16_t>(p.x);
        t.y = static_cast<std::int16_t>(p.y);
        st.putThing(n, t);
    } else {
        st.putVertex(n, em_map::Vertex{static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)});
    }
}

// The saved positions of a move, counted against conventional memory.
class SavedPositions {
public:
    bool take(em_map::Store& st, const PickUp& p) {
        const std::uint32_t bytes = static_cast<std::uint32_t>(p.objects.size()) * 4;
        if (!platform::memory::reserve(bytes)) return false;
        bytes_ = bytes;
        for (int n : p.objects) positions_.push_back(positionOf(st, n, p.things));
        return true;
    }
    bool held() const { return bytes_ > 0; }
    void restore(em_map::Store& st, const PickUp& p) const {
        for (std::size_t i = 0; i < positions_.size() && i < p.objects.size(); ++i)
            setPosition(st, p.objects[i], p.things, positions_[i]);
    }
    ~SavedPositions() {
        if (bytes_ > 0) platform::memory::release(bytes_);
    }

private:
    std::vector<Point> positions_;
    std::uint32_t bytes_ = 0;
};

// "Warning": not enough memory for the undo. True for "drag anyway".
bool dragAnyway() {
    ui::openBox("Warning", 192, 100);
    {
        ui::ScreenDrawing screen;
        const ui::Box box = ui::currentBox();
        ui::selectFont(0);
        ui::setTextColour(15);
        ui::setTextPosition(box.left + 12, box.top + 24);
        ui::wrappedText(ui::text(129));
    }
    ui::bottomButton("drag anyway", 'D', 0);
    ui::bottomButton("cancel", 27, 0);
    const ui::Key k = ui::waitForKey(std::string_view("D\x1b", 2));
    ui::waitForRelease();
    ui::closeBox();
    return k.code == 'D';
}

void refreshDisplays(em_map::Store& st, const PickUp& p) {
    if (p.things) return;
    for (int l : p.lines)
        if (l >= 0 && l < st.lineDefs()) st.computeDisplay(l);
}

// The map area while objects move: the LineDefs, and the markers of the
// objects that stay (vertices) or every thing (the moved ones highlighted).
void drawMoving(doc::Document& d, const PickUp& p) {
    const bool shown = ui::cursorShown();
    ui::hideCursor();
    view::clearMapArea();
    view::backgroundPass(d, false, false);
    em_map::Store& st = d.store();
    const em_map::EditMode mode = d.view().editMode;
    std::vector<char> movedMask(static_cast<std::size_t>(p.things ? st.things() : st.vertices()), 0);
    for (int n : p.objects)
        if (n >= 0 && static_cast<std::size_t>(n) < movedMask.size()) movedMask[static_cast<std::size_t>(n)] = 1;
    const auto moved = [&movedMask](int n) { return movedMask[static_cast<std::size_t>(n)] != 0; };
    if (p.things) {
        for (int i = 0; i < st.things(); ++i) {
            const em_map::Thing t = st.getThing(i);
            if (!view::visible(d, t.x, t.y)) continue;
            view::drawThingGlyph(static_cast<int>(view::screenX(d, t.x)), static_cast<int>(view::screenY(d, t.y)),
                                 view::thingCategory(d, t.type), t.angle, moved(i) ? 15 : 6);
        }
    } else if (mode == view::kVertices) {
        vga::setColor(6);
        for (int i = 0; i < st.vertices(); ++i) {
            const em_map::Vertex v = st.getVertex(i);
            if (v.x == em_map::kDeletedCoord || !view::visible(d, v.x, v.y) || moved(i)) continue;
            const int sx = static_cast<int>(view::screenX(d, v.x)), sy = static_cast<int>(view::screenY(d, v.y));
            vga::rectangle(sx - 2, sy - 2, sx + 2, sy + 2);
        }
    }
    ui::setScreenViewport();
    if (shown) ui::showCursor();
}

// Moves every picked-up object by (dx, dy); false (nothing moved) when one
// would leave the coordinate range.
bool shiftAll(em_map::Store& st, const PickUp& p, int dx, int dy) {
    for (int n : p.objects) {
        const Point q = positionOf(st, n, p.things);
        if (!inRange(static_cast<long>(q.x) + dx, static_cast<long>(q.y) + dy, p.things)) return false;
    }
    for (int n : p.objects) {
        const Point q = positionOf(st, n, p.things);
        setPosition(st, n, p.things, {q.x + dx, q.y + dy});
    }
    return true;
}

bool multiSelection(doc::Document& d, em_map::EditMode mode) { return selection::count(d) > 0 && selection::selectionMode(d) == mode; }

void stepStatus(doc::Document& d) { ui::statusBox("Step : " + std::to_string(keyboardStep(d)), "F1^for^help"); }

// The end of a resize or rotate: wait for the buttons, and the status box empty.
void endTransform(doc::Document& d, bool enhanced) {
    d.view().enhanced = enhanced;
    ui::waitForRelease();
    ui::statusBox("", "");
    d.view().redraw = true;
}

// The LineDefs an outline shows: those of s, or of every selected sector.
std::vector<int> outlineLines(doc::Document& d, em_map::Store& st, int s) {
    std::vector<int> wanted = multiSelection(d, view::kSectors) ? selection::list(d) : std::vector<int>{s};
    std::vector<int> lines;
    for (int i = 0; i < st.lineDefs(); ++i) {
        if (st.getLineDef(i).start < 0) continue;
        const int a = st.sideSector(i), b = st.sideSector(i + em_map::kSecondSide);
        if (std::find(wanted.begin(), wanted.end(), a) != wanted.end() ||
            std::find(wanted.begin(), wanted.end(), b) != wanted.end())
            lines.push_back(i);
    }
    return lines;
}

// A line in map coordinates far outside the view is held to a range the
// line drawing clips safely.
int holdScreen(long v) { return static_cast<int>(std::clamp<long>(v, -30000, 30000)); }

// Draws the outline with every picked-up vertex at the position `place`
// gives it, by exclusive-or in colour 2 (a second drawing erases it).
template <class Place>
void drawOutline(doc::Document& d, em_map::Store& st, const std::vector<int>& lines, const Place& place) {
    const bool shown = ui::cursorShown();
    ui::hideCursor();
    ui::setMapViewport();
    vga::setWriteMode(vga::WriteMode::Xor);
    vga::setLineWidth(1);
    vga::setColor(2);
    for (int i : lines) {
        const em_map::LineDef l = st.getLineDef(i);
        const Point a = place(l.start), b = place(l.end);
        vga::line(holdScreen(view::screenX(d, a.x)), holdScreen(view::screenY(d, a.y)), holdScreen(view::screenX(d, b.x)),
                  holdScreen(view::screenY(d, b.y)));
    }
    vga::setWriteMode(vga::WriteMode::Copy);
    ui::setScreenViewport();
    if (shown) ui::showCursor();
}

// Stores the new positions of every picked-up vertex; false with the range
// notice (and nothing stored) when one falls outside the coordinate range.
template <class Place>
bool applyPositions(doc::Document& d, const PickUp& p, const Place& place) {
    std::vector<Point> to;
    for (int v : p.objects) {
        const Point q = place(v);
        if (!inRange(q.x, q.y, false)) {
            ui::setPending(kOutOfRange);
            return false;
        }
        to.push_back(q);
    }
    for (std::size_t i = 0; i < to.size(); ++i) setPosition(d.store(), p.objects[i], false, to[i]);
    d.mapState().modified = true;
    d.store().computeAllDisplays();
    return true;
}

bool cancelled(const ui::Key& k) { return k.code == 27 || (k.none() && platform::display::inputEnded()); }

}  // namespace

// ---------------------------------------------------------------- start

void startMove(doc::Document& d, int object, bool keyboard) {
    if (keyboard && transformState(d) != kNormal) {
        ui::setPending(kOnlyNormalShift);
        return;
    }
    if (object == kNoObject) return;
    if (!pickUp(d, object, true)) {
        // Only the pick-up limit empties a pick-up with a message; an object
        // without vertices (a sector with no LineDefs) just has nothing to move.
        if (ui::pendingMessage().empty()) return;
        showPending(d);
        show(d, kTooManyToChange);
        return;
    }
    const em_map::EditMode mode = d.view().editMode;
    // A resize or rotate left switched on when the mode changed does not
    // apply to the objects of another mode.
    const int transform = mode == view::kSectors ? transformState(d) : kNormal;
    if (transform != kNormal) {
        // Resize and rotate do not use the dragged-LineDef list: its limits
        // do not concern them.
        const std::string& pending = ui::pendingMessage();
        if (pending == kTooManyForVertex || pending == kTooManyLines) ui::pendingMessage().clear();
        if (transform == kResize)
            runResize(d, object);
        else
            runRotate(d, object);
        setTransformState(d, kNormal);
        return;
    }
    setTransformState(d, kNormal);
    if (!ui::pendingMessage().empty()) {
        showPending(d);
        return;
    }
    const PickUp& p = pickUpList(d);
    ui::moveCursor(std::clamp(screenXOf(d, p.centreX), 0, 639), std::clamp(screenYOf(d, p.centreY), 0, 479));
    runMove(d, keyboard);
}

void toggleTransform(doc::Document& d, char key) {
    const em_map::EditMode mode = d.view().editMode;
    const bool resize = key == 'Z' || key == 'z';
    if (mode != view::kSectors) {
        if (resize)
            ui::setPending(kOnlyResizeSectors);
        else if (mode == view::kThings)
            ui::typeKey('6', 7);  // the angle row of the thing panel
        else
            ui::setPending(kOnlyRotate);
        return;
    }
    const int wanted = resize ? kResize : kRotate;
    if (transformState(d) == wanted) {
        setTransformState(d, kNormal);
        ui::statusBox("", "");
        return;
    }
    setTransformState(d, wanted);
    ui::statusBox(resize ? "Resize" : "Rotate", "");
    ui::helpKeyword() = resize ? "Size" : "Rotate";
}

// ---------------------------------------------------------------- move

bool runMove(doc::Document& d, bool keyboard) {
    const PickUp& p = pickUpList(d);
    if (p.objects.empty()) return false;
    em_map::Store& st = d.store();
    const em_map::EditMode mode = d.view().editMode;
    SavedPositions saved;
    if (!saved.take(st, p) && !dragAnyway()) return false;

    const int size = d.view().snapSize;
    const bool snapping =
        snapDecision(p.things ? view::kThings : mode, static_cast<int>(p.objects.size()), multiSelection(d, mode),
                     snapFlags(d));
    bool moved = false;
    if (snapping) {
        for (int n : p.objects) {
            const Point q = positionOf(st, n, p.things);
            const Point s{snap(q.x, size), snap(q.y, size)};
            if (s == q) continue;
            setPosition(st, n, p.things, s);
            moved = true;
        }
        if (moved) refreshDisplays(st, p);
    }

    // The anchor is taken where the pointer was put, before any input is
    // polled: a movement made while the buttons are released counts.
    const ui::MouseState m0 = ui::readMouse();
    Point anchor{view::mapXAt(d, m0.pixelX()), view::mapYAt(d, m0.y)};
    if (snapping) anchor = {snap(anchor.x, size), snap(anchor.y, size)};
    ui::waitForRelease();

    drawMoving(d, p);
    if (keyboard) {
        ui::helpKeyword() = "shift object";
        stepStatus(d);
    } else {
        ui::helpKeyword() = "dragging objects";
        ui::setCursorShape(11);
    }
    ui::showCursor();

    bool restore = false;
    while (true) {
        ui::pollInput();
        const ui::MouseState m = ui::readMouse();
        const ui::Key k = ui::readKey();
        Point step{0, 0};
        Point next = anchor;
        if (keyboard) {
            if (k.code >= '1' && k.code <= '9') {
                setKeyboardStep(d, k.code - '0');
                stepStatus(d);
            } else if (k.code == 0) {
                step = shiftKeyMovement(k.scan, keyboardStep(d));
            }
        } else {
            // The objects follow the pointer up to where it is clicked.
            next = {view::mapXAt(d, m.pixelX()), view::mapYAt(d, m.y)};
            if (snapping) next = {snap(next.x, size), snap(next.y, size)};
            step = {next.x - anchor.x, next.y - anchor.y};
        }
        if (step.x != 0 || step.y != 0) {
            if (shiftAll(st, p, step.x, step.y)) {
                anchor = next;
                moved = true;
                refreshDisplays(st, p);
                drawMoving(d, p);
                if (mode == view::kVertices && !p.things && p.objects.size() == 1) {
                    if (hooks(d).vertexInfo)
                        hooks(d).vertexInfo(p.objects.front());
                    else
                        view::drawInfoPanel(d, p.objects.front());
                }
            } else {
                ui::setPending(kOutOfRange);
            }
        }
        if (m.buttons & 7) break;
        if (k.code == 13) break;
        if (cancelled(k)) {
            if (saved.held()) {
                restore = true;
                break;
            }
            if (k.code == 27) {
                ui::statusBox("Can't", "Undo!");
                continue;
            }
            break;  // no more input and no undo: the objects stay
        }
    }

    bool changed = false;
    if (restore) {
        saved.restore(st, p);
        refreshDisplays(st, p);
        // Nothing but the positions changes: a range notice goes too.
        if (ui::pendingMessage() == kOutOfRange) ui::pendingMessage().clear();
    } else if (moved) {
        d.mapState().modified = true;
        changed = true;
        if (!p.things) {
            const std::vector<int> vertices = p.objects, lines = p.lines;
            if (hooks(d).afterMove)
                hooks(d).afterMove(d, vertices);
            else
                edit::afterMove(d, vertices, lines);
        }
    }
    d.view().redraw = true;
    ui::statusBox("", "");
    ui::waitForRelease();
    ui::setCursorShape(1);
    return changed;
}

// The poll loop of a resize or rotate: `follow` sees every pointer position;
// the secondary button puts the pointer back on the handle. True when the
// primary button applies the transform, false when Escape cancels it.
template <class Follow>
bool followHandle(int handleX, int handleY, Follow follow) {
    while (true) {
        ui::pollInput();
        const ui::MouseState m = ui::readMouse();
        const ui::Key k = ui::readKey();
        if (cancelled(k)) return false;
        if (m.buttons & 2) {
            ui::moveCursor(handleX, handleY);
            continue;
        }
        follow(m);
        if (m.buttons & 1) return true;
    }
}

// ---------------------------------------------------------------- resize

bool runResize(doc::Document& d, int sector) {
    ui::helpKeyword() = "resize sector";
    const bool enhanced = d.view().enhanced;
    d.view().enhanced = false;
    const PickUp& p = pickUpList(d);
    em_map::Store& st = d.store();

    // The handle: the corner (largest x, smallest y) of the sector's box.
    long maxX = 0, minY = 0;
    bool any = false;
    for (int i = 0; i < st.lineDefs(); ++i) {
        const em_map::LineDef l = st.getLineDef(i);
        if (l.start < 0) continue;
        if (st.sideSector(i) != sector && st.sideSector(i + em_map::kSecondSide) != sector) continue;
        for (int v : {l.start, l.end}) {
            const em_map::Vertex q = st.getVertex(v);
            if (!any || q.x > maxX) maxX = q.x;
            if (!any || q.y < minY) minY = q.y;
            any = true;
        }
    }
    if (!any || p.objects.empty() || p.things) {
        endTransform(d, enhanced);
        return false;
    }
    const int handleX = screenXOf(d, static_cast<int>(maxX)), handleY = screenYOf(d, static_cast<int>(minY));
    if (handleX < 0 || handleX > 639 || handleY < 0 || handleY > 479) {
        ui::setPending(kResizeTooLarge);
        endTransform(d, enhanced);
        return false;
    }
    const Point centre{p.centreX, p.centreY};
    const int cx = screenXOf(d, centre.x), cy = screenYOf(d, centre.y);
    const int hx = handleX - cx, hy = handleY - cy;
    if (hx == 0 || hy == 0) {
        // The handle on the centre's row or column: no factor can be taken.
        ui::setPending(kResizeTooSmall);
        endTransform(d, enhanced);
        return false;
    }
    const int snapSize = (snapFlags(d) & kSnapResizing) ? d.view().snapSize : 0;

    ui::waitForRelease();
    ui::moveCursor(handleX, handleY);
    double fx = 1.0, fy = 1.0;
    const std::vector<int> lines = outlineLines(d, st, sector);
    const auto place = [&](int v) {
        const Point q = positionOf(st, v, false);
        if (std::find(p.objects.begin(), p.objects.end(), v) == p.objects.end()) return q;
        return resizePosition(q, centre, fx, fy, snapSize);
    };
    drawOutline(d, st, lines, place);
    ui::statusBox(resizeStatusX(fx), resizeStatusY(fy));
    ui::showCursor();

    const bool apply = followHandle(handleX, handleY, [&](const ui::MouseState& m) {
        const double nfx = resizeFactor(m.pixelX(), cx, hx), nfy = resizeFactor(m.y, cy, hy);
        if (nfx == fx && nfy == fy) return;
        drawOutline(d, st, lines, place);
        fx = nfx;
        fy = nfy;
        drawOutline(d, st, lines, place);
        ui::statusBox(resizeStatusX(fx), resizeStatusY(fy));
    });
    drawOutline(d, st, lines, place);
    const bool changed = apply && applyPositions(d, p, place);
    endTransform(d, enhanced);
    return changed;
}

// ---------------------------------------------------------------- rotate

bool runRotate(doc::Document& d, int sector) {
    ui::helpKeyword() = "rotate sector";
    const bool enhanced = d.view().enhanced;
    d.view().enhanced = false;
    const PickUp& p = pickUpList(d);
    em_map::Store& st = d.store();
    if (p.objects.empty() || p.things) {
        endTransform(d, enhanced);
        return false;
    }
    const Point centre{p.centreX, p.centreY};
    const int cx = screenXOf(d, centre.x), cy = screenYOf(d, centre.y);
    const int handleX = screenXOf(d, centre.x + 60) + 20, handleY = screenYOf(d, centre.y - 60) + 20;
    if (handleX < 0 || handleX > 639 || handleY < 0 || handleY > 479) {
        ui::setPending(kRotateTooLarge);
        endTransform(d, enhanced);
        return false;
    }
    const int snapSize = (snapFlags(d) & kSnapRotating) ? d.view().snapSize : 0;

    ui::waitForRelease();
    ui::moveCursor(handleX, handleY);
    const ui::MouseState m0 = ui::readMouse();
    int rotation = rotationAt(m0.pixelX(), m0.y, cx, cy);
    const std::vector<int> lines = outlineLines(d, st, sector);
    const auto place = [&](int v) {
        const Point q = positionOf(st, v, false);
        if (std::find(p.objects.begin(), p.objects.end(), v) == p.objects.end()) return q;
        return rotatePosition(q, centre, rotation, snapSize);
    };
    drawOutline(d, st, lines, place);
    ui::statusBox(rotateStatus(rotation), "");
    ui::showCursor();

    const bool apply = followHandle(handleX, handleY, [&](const ui::MouseState& m) {
        const int next = rotationAt(m.pixelX(), m.y, cx, cy);
        if (next == rotation) return;
        drawOutline(d, st, lines, place);
        rotation = next;
        drawOutline(d, st, lines, place);
        ui::statusBox(rotateStatus(rotation), "");
    });
    drawOutline(d, st, lines, place);
    const bool changed = apply && applyPositions(d, p, place);
    endTransform(d, enhanced);
    return changed;
}

}  // namespace drag
