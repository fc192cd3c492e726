#include "editor/shell/main_loop.h"

#include <cstdlib>

#include "editor/construct/construct_operations.h"
#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/map_save.h"
#include "editor/shell/dispatch.h"
#include "editor/shell/editor_session.h"
#include "editor/shell/fatal.h"
#include "editor/shell/operations.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/view/drag.h"
#include "editor/view/select.h"
#include "editor/view/view.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/display.h"

namespace tarvo::shell {
namespace {

bool gHoldKeyword = false;

// The mouse in the map area between passes.
struct MapMouse {
    int x = -1, y = -1;          // pixel position of the last pass
    int buttons = 0;
    bool secondaryFirst = false; // the secondary button went down before the primary
    bool addedWhileHeld = false; // Add/split already ran for this press
    selection::GestureTracker gesture;
};
MapMouse gMouse;

bool inMapArea(int x) { return x >= ui::layout().mapLeft(); }

// The primary button's release in the map area: a gesture changes the mode
// or clears the selection; a click toggles (Ctrl held) or starts a drag.
void primaryReleased(doc::Document& d, int x, int y) {
    const selection::Gesture g = gMouse.gesture.release(x, y);
    view::ViewState& v = d.view();
    switch (g) {
    case selection::Gesture::Things: v.editMode = view::kThings; break;
    case selection::Gesture::Sectors: v.editMode = view::kSectors; break;
    case selection::Gesture::Vertices: v.editMode = view::kVertices; break;
    case selection::Gesture::LineDefs: v.editMode = view::kLineDefs; break;
    case selection::Gesture::ClearSelection:
        if (selection::count(d) > 0) {
            selection::clear(d);
            v.redraw = true;
            selection::showStatus(d);
        }
        break;
    case selection::Gesture::Click:
        if (d.dispatchState().placement) {
            runOperation(d, construct::kPlacementClick);
        } else if (selection::current(d) == selection::kNoObject) {
        } else if (ui::shiftState() & platform::bios::kCtrl) {
            selection::toggleHovered(d);
        } else {
            runOperation(d, "Drag");
        }
        break;
    }
}

// Hover, panning and zooming with the secondary button, the gestures of the
// primary one, and Add/split with the secondary pressed during a primary press.
void mapAreaMouse(doc::Document& d) {
    const ui::MouseState m = ui::mouseState();
    const int x = m.pixelX(), y = m.y, b = m.buttons & 3;
    const int was = gMouse.buttons;
    const bool moved = x != gMouse.x || y != gMouse.y;
    const int dx = gMouse.x < 0 ? 0 : x - gMouse.x, dy = gMouse.y < 0 ? 0 : y - gMouse.y;
    gMouse.x = x;
    gMouse.y = y;
    gMouse.buttons = b;

    if ((b & 1) && !(was & 1)) {
        gMouse.secondaryFirst = (was & 2) != 0;
        gMouse.addedWhileHeld = false;
        if (!gMouse.secondaryFirst && inMapArea(x)) gMouse.gesture.press(x, y);
    }
    if (gMouse.gesture.active()) {
        if (b & 1) {
            if (moved) gMouse.gesture.move(x, y);
            if ((b & 2) && !(was & 2) && !gMouse.addedWhileHeld) {
                gMouse.addedWhileHeld = true;
                gMouse.gesture.release(x, y);
                d.dispatchState().insertHappened = true;
                runOperation(d, "Add/split");
            }
        } else {
            primaryReleased(d, x, y);
        }
        return;
    }
    if (!inMapArea(x)) return;
    if (b == 3 && gMouse.secondaryFirst) {
        if (dy) view::zoomByMouse(d, dy);
        return;
    }
    if (b == 2) {
        if (dx || dy) view::panByMouse(d, dx, dy);
        return;
    }
    if (b == 0 && moved) selection::updateCurrent(d, x, y);
}

}  // namespace

void holdHelpKeyword(bool on) { gHoldKeyword = on; }

void startMainLoop(doc::Document& d) {
    ui::currentKey() = ui::Key{};
    dispatch(d);
    ui::statusBox("", "");
}

void mainLoopPass(doc::Document& d) {
    if (!ui::setCursorShape(1)) {
        fatalExit("Corrupt data file: MOUSEPIC.DAT");
        endProgram(1);
    }
    ui::showCursor();
    ui::pollInput();
    // A resize or rotate waiting for its click keeps its own help.
    const int transform = drag::transformState(doc::current());
    if (transform == drag::kResize)
        ui::helpKeyword() = "Size";
    else if (transform == drag::kRotate)
        ui::helpKeyword() = "Rotate";
    else if (!gHoldKeyword)
        ui::helpKeyword() = kBasicsKeyword;
    gHoldKeyword = false;
    mapAreaMouse(d);
    // The wheel zooms about the pointer, in the steps of "+" and "-".
    if (const int notches = platform::display::takeWheel(); notches != 0) {
        const ui::MouseState w = ui::mouseState();
        if (inMapArea(w.pixelX()) && (w.buttons & 3) == 0) view::zoomAbout(d, w.pixelX(), w.y, notches);
    }
    const bool hovering = selection::hoveredEntry(d) != selection::kNoObject ||
                          selection::hoveredSector(d) != selection::kNoObject;
    const bool keyCame = !ui::readKey().none();
    dispatch(d);
    // A redraw leaves nothing highlighted: pick again where the mouse is.
    const bool highlightLost = hovering && selection::hoveredEntry(d) == selection::kNoObject &&
                               selection::hoveredSector(d) == selection::kNoObject;
    if (!ui::buttons().empty()) {
        ui::clearButtons();
        ui::currentKey() = ui::Key{};
    }
    const ui::MouseState m = ui::mouseState();
    if ((keyCame || highlightLost) && (m.buttons & 3) == 0 && inMapArea(m.pixelX())) selection::updateCurrent(d, m.pixelX(), m.y);
    // On every pass: a timed save that did not go through is offered again
    // until its minute is over. Only a modified map can be due.
    if (d.mapState().modified) em_map::timedSaveCheck(saveContext(), platform::clock::minuteOfHour());
    view::updateStatusLines(d, m.pixelX(), m.y);
    DispatchState& ds = d.dispatchState();
    if (selection::current(d) != ds.shownObject) {
        ds.shownObject = selection::current(d);
        if (!ui::layout().fullScreen) view::drawInfoPanel(d, ds.shownObject);
    }
    if (ds.debug) view::drawDebugLine(d, m.pixelX(), m.y, selection::current(d));
    ui::showPendingMessage(paletteFileName());
    // A closed window arrives as Alt-X (Quit with its prompts); a script that
    // has ended leaves nobody to answer them.
    if (platform::display::closing() && platform::display::inputEnded()) quitFromClosedWindow();
}

void runMainLoop(doc::Document& d) {
    startMainLoop(d);
    while (true) mainLoopPass(d);
}

}  // namespace tarvo::shell
