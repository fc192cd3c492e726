/*
 * Runs one pass of the editor's command handling. dispatch lets mouse clicks and menus replace the
 * current key, acts on it, then compares the view, mode and map with what it noted beforehand to
 * choose what to reset or redraw. Keys with a character code go to runKeyCode and those with only
 * a scan code to runScan; both handle some keys themselves and look up the rest in the command
 * table. DispatchState carries the modes from one pass to the next for a document, while the last
 * mouse buttons are kept in one variable for the file.
 */
#include "editor/shell/dispatch.h"

#include <algorithm>
#include <cstring>

#include "editor/commands/commands.h"
#include "editor/construct/placement.h"
#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/shell/operations.h"
#include "editor/ui/dialog.h"
#include "editor/ui/menus.h"
#include "editor/ui/screen.h"
#include "editor/ui/strings.h"
#include "editor/view/select.h"
#include "editor/view/view.h"
#include "platform/bios.h"
#include "platform/memory.h"

namespace tarvo::shell {
namespace {

// The operation a key runs, from the command table; keys the dispatcher
// handles itself give none.
std::string operationFor(keys::Stroke key) {
    const commands::Command* c = commands::commandForKey(key);
    // A key whose command has another kind of handler gives an empty name, just like an unbound
    // key, so callers need only test for empty.
    return c != nullptr && c->handler == commands::Handler::Operation ? c->name : std::string();
}

// Button state of the previous pass, so a press is seen once.
int gPreviousButtons = 0;

// The menu column and the left panel: a click on a title opens its menu, on
// the product name About, the secondary button gives help on the title; a
// click on a row of the object panel (its key box or its line) types the
// row's key.
void leftPanelMouse(ui::Key& key) {
    const ui::MouseState& m = ui::mouseState();
    // Keeps only the buttons that went down since the last pass: 1 before and 3 now gives 2, and a
    // button held down gives 0.
    const int pressed = m.buttons & ~gPreviousButtons;
    // Stored before the early returns, so a press made over the map or in full screen is not taken
    // for a new one later.
    gPreviousButtons = m.buttons;
    if (!pressed || ui::layout().fullScreen) return;
    const int x = m.pixelX(), y = m.y;
    if (x >= ui::kPanelWidth) return;
    if (y <= ui::kMenuColumnBottom) {
        const ui::ColumnClick c = ui::menuColumnClick(x, y, pressed);
        ui::waitForRelease();
        // The wait has ended the press, so the remembered state goes back to none; otherwise the
        // next click of the same button would be masked out.
        gPreviousButtons = 0;
        if (c.menu) {
            // Menus count from 1 and the key string from 0. The click only becomes a key here;
            // dispatch opens the menu when it tests for menu keys.
            key = ui::Key{static_cast<std::uint8_t>(kMenuKeys[c.menu - 1]), 0, 0};
        } else if (c.about) {
            key = ui::Key{0, keys::AltA, 0};
        } else if (!c.helpKeyword.empty()) {
            // Set before F1 is handed on, so that Help opens on the clicked title; runScan
            // replaces it when memory is short.
            ui::helpKeyword() = c.helpKeyword;
            key = ui::Key{0, keys::F1, 0};
        }
        return;
    }
    // Rows are 12 pixels high and touch each other: row 1 covers 229 to 240, row 2 starts at 241
    // and row 20 ends at 468.
    for (int i = 1; i <= 20; ++i)
        if (y >= 12 * i + 217 && y <= 12 * i + 228) {
            ui::waitForRelease();
            gPreviousButtons = 0;
            key = ui::Key{static_cast<std::uint8_t>(ui::kRowKeys[i - 1]), 0, 0};
            return;
        }
}

// Opens menu m and follows clicks from one title to the next; the chosen
// item's command becomes the key.
void menuFromKey(ui::Key& key) {
    // The code must be one of kMenuKeys, as dispatch checks first: strchr gives null for any other
    // character and finds the closing null for code 0. 'F' is second in the string and gives menu
    // 2.
    int m = static_cast<int>(std::strchr(kMenuKeys, key.code) - kMenuKeys) + 1;
    // Cleared first, so leaving a menu without a choice leaves no key to run.
    key = ui::Key{};
    while (m >= 1 && m <= 9) {
        const ui::MenuResult r = ui::openMenu(m);
        // Ends the loop unless a click on another title sets a new menu below.
        m = 0;
        if (r.item > 0 && !r.key.none()) {
            key = r.key;
            return;
        }
        if (r.clickPending) {
            const ui::ColumnClick c = ui::menuColumnClick(r.clickX, r.clickY, r.clickButtons);
            if (c.menu)
                m = c.menu;
            else if (c.about)
                key = ui::Key{0, keys::AltA, 0};
        }
    }
}

void toggleFullScreen(doc::Document& d) {
    // The left panel is not kept up to date in full screen, so leaving it draws the panel again
    // for the current mode. shownMode is set along with it, so dispatch finds no difference and
    // does not redraw the labels.
    const bool on = !ui::layout().fullScreen;
    ui::setFullScreen(on);
    if (!on) {
        ui::drawLeftPanel(em_map::modeNumber(d.view().editMode));
        d.dispatchState().shownMode = d.view().editMode;
        ui::setMapViewport();
        view::invalidateStatusLines(d);
    }
    selection::forgetHovered(d);
    d.dispatchState().shownObject = -2;
    d.view().redraw = true;
}

// Cases that return have handled the key completely; only codes without a case reach the command
// table at the end.
void runKeyCode(doc::Document& d, ui::Key& key) {
    DispatchState& ds = d.dispatchState();
    view::ViewState& v = d.view();
    switch (key.code) {
    case keys::Escape:
        construct::cancelPlacement();
        ds.placement = false;
        ds.placementStep = 0;
        v.redraw = true;
        ui::statusBox("", "");
        return;
    case keys::CtrlS: toggleFullScreen(d); return;
    case keys::Tab:
    case keys::Period: v.editMode = stepEditMode(v.editMode, +1); return;
    case keys::Comma: v.editMode = stepEditMode(v.editMode, -1); return;
    case keys::CtrlEnter: selection::markHovered(d); return;
    case keys::Enter:
        if (!ds.placement) selection::toggleHovered(d);
        return;
    // Plus lowers the zoom value and Minus raises it, by a twenty-fifth and one more: 100 becomes
    // 95 or 105. The extra 1 keeps small values moving, since 10 / 25 is 0. The limits are applied
    // later, by clampZoom in dispatch.
    case keys::Plus: v.zoom = v.zoom - v.zoom / 25 - 1; return;
    case keys::Minus: v.zoom = v.zoom + v.zoom / 25 + 1; return;
    case keys::CtrlE:
        v.enhanced = !v.enhanced;
        v.redraw = true;
        return;
    case keys::CtrlO:
        v.origin = !v.origin;
        v.redraw = true;
        return;
    case keys::Question:
        ui::helpKeyword() = "Tarvo basics";
        runOperation(d, "Help");
        return;
    case keys::CtrlF:
        // Find may change the edit mode: the change is handled as any other.
        runOperation(d, "Find objects");
        return;
    default: break;
    }
    const std::string op = operationForKeyCode(key.code);
    if (!op.empty()) runOperation(d, op);
}

void runScan(doc::Document& d, std::uint8_t scan) {
    view::ViewState& v = d.view();
    // Makes the scroll step smaller as the zoom value grows: 11 at 100, 1 above 1000. The added 1
    // keeps the step from becoming 0. The zoom must not be 0 here.
    const int step = 1000 / v.zoom + 1;
    switch (scan) {
    case keys::ShiftTab: v.editMode = stepEditMode(v.editMode, -1); return;
    case keys::Home: v.editMode = view::kVertices; return;
    case keys::PgUp: v.editMode = view::kLineDefs; return;
    case keys::End: v.editMode = view::kSectors; return;
    case keys::PgDn: v.editMode = view::kThings; return;
    // The sum is made in int and clamped before it is narrowed; without that, 32767 plus a step
    // would wrap round to the opposite side of the map. Up adds, so map y grows upwards.
    case keys::Up: v.centreY = static_cast<std::int16_t>(std::clamp(v.centreY + step, -32768, 32767)); return;
    case keys::Down: v.centreY = static_cast<std::int16_t>(std::clamp(v.centreY - step, -32768, 32767)); return;
    case keys::Right: v.centreX = static_cast<std::int16_t>(std::clamp(v.centreX + step, -32768, 32767)); return;
    case keys::Left: v.centreX = static_cast<std::int16_t>(std::clamp(v.centreX - step, -32768, 32767)); return;
    case keys::AltEquals:
        if (d.dispatchState().debug) runOperation(d, "Object allocation");
        return;
    case keys::Insert:
        // Tells dispatch to keep the selection if this operation changes the edit mode.
        d.dispatchState().insertHappened = true;
        runOperation(d, "Add/split");
        return;
    case keys::F1:
        // Help needs room for its text; short of it, the basics page.
        if (platform::memory::freeBytes() <= 65535) ui::helpKeyword() = "Tarvo basics";
        runOperation(d, "Help");
        return;
    default: break;
    }
    const std::string op = operationForScan(scan);
    if (!op.empty()) runOperation(d, op);
}

}  // namespace


// The part left at zero tells the two kinds of stroke apart: a character has no scan code here,
// and a scan key has no character.
std::string operationForKeyCode(std::uint8_t code) { return operationFor(keys::Stroke(code, 0)); }
std::string operationForCommand(std::uint8_t command) { return operationFor(keys::menuCommand(command)); }
std::string operationForScan(std::uint8_t scan) { return operationFor(keys::Stroke(0, scan)); }

// From sectors or things the mode number moves by `step` and wraps, 5 to 1 and 0 to 4. From any
// other mode, forward goes straight to sectors and backward to things, so vertices and linedefs
// are not stepped between.
em_map::EditMode stepEditMode(em_map::EditMode mode, int step) {
    int m = em_map::modeNumber(mode);
    if (mode == view::kSectors || mode == view::kThings)
        m += step;
    else
        m = em_map::modeNumber(step > 0 ? view::kSectors : view::kThings);
    if (m > 4) m = 1;
    if (m < 1) m = 4;
    return em_map::modeFromNumber(m);
}

void dispatch(doc::Document& d) {
    DispatchState& ds = d.dispatchState();
    view::ViewState& v = d.view();
    // A reference to the shared key, not a copy: the mouse and menu steps below rewrite it, and
    // the rest of the pass acts on the result.
    ui::Key& key = ui::currentKey();

    // Preparation.
    const int mapNumber = d.mapState().mapNumber;
    // A gesture may have changed the mode before this pass's key.
    const em_map::EditMode oldMode = ds.lastMode != em_map::EditMode::None ? ds.lastMode : v.editMode;
    // Noted before anything runs, so the end of the pass can tell whether zoom or centre moved,
    // whatever moved them.
    const int oldZoom = v.zoom;
    const int oldX = v.centreX, oldY = v.centreY;
    ds.insertHappened = false;
    const std::uint8_t shift = ui::shiftState();
    constexpr std::uint8_t kDebugPanel = platform::bios::kRightShift | platform::bios::kCtrl | platform::bios::kAlt;
    // Compares with the full mask, because all three keys must be down together; a plain non-zero
    // test would accept any one of them.
    if (ds.debug && (shift & kDebugPanel) == kDebugPanel) runOperation(d, "Debug control");
    leftPanelMouse(key);
    // This button acts as Enter and overrides any key already present. Waiting for the release
    // makes one press count once.
    if (ui::mouseState().buttons & 4) {
        ui::waitForRelease();
        gPreviousButtons = 0;
        key = ui::Key{keys::Enter, 0, keys::Enter};
    }
    // Code 0 is excluded because strchr would find the string's closing null. Menu commands are
    // excluded because their number is in the scan field. Running this before the command step
    // lets a chosen item run in the same pass.
    if (key.code != 0 && key.code != keys::MenuCommand && std::strchr(kMenuKeys, key.code)) menuFromKey(key);
    if (key.code == keys::LetterX && !ds.debug) key = ui::Key{};
    // Delete takes on Backspace's code, so both keys run the same command.
    if (key.code == 0 && key.scan == keys::Delete) key = ui::Key{keys::Backspace, 0, keys::Backspace};

    if (key.code == keys::MenuCommand) {
        const std::string op = operationForCommand(key.scan);
        // The map checks share one help page.
        const commands::Command* c = commands::commandForKey(keys::menuCommand(key.scan));
        if (c != nullptr && c->menu == commands::Menu::Check) ui::helpKeyword() = "check";
        if (!op.empty()) runOperation(d, op);
        key.scan = 0;
    } else if (key.code != 0) {
        runKeyCode(d, key);
    }
    // Tests the key again instead of using an else, so a key left by the step above with only a
    // scan code is still run in this pass.
    if (key.code == 0 && key.scan != 0) runScan(d, key.scan);

    // After the command.
    view::computeWindow(d);
    // The command brought in another map, so a selection made in the old one no longer applies.
    if (d.mapState().mapNumber != mapNumber) {
        selection::reset(d);
        ds.shownObject = -2;
    }
    // Row keys arrive here both typed and from a click in leftPanelMouse; the row number is the
    // key's place in kRowKeys, counted from 1.
    for (int i = 1; i <= 20; ++i)
        if (key.code != 0 && key.code == static_cast<std::uint8_t>(ui::kRowKeys[i - 1])) {
            runOperation(d, "Object panel row " + std::to_string(i));
        }
    // Gives the rest of the pass a real mode, since the comparisons and labels below work with
    // mode numbers.
    if (v.editMode == em_map::EditMode::None) v.editMode = view::kThings;
    if (v.editMode != oldMode) {
        selection::forgetHovered(d);
        const auto sectorsOrThings = [](em_map::EditMode m) { return m == view::kSectors || m == view::kThings; };
        // Going between vertices and linedefs keeps the selection; it is at risk only when sectors
        // or things are on either side of the change.
        if (sectorsOrThings(oldMode) || sectorsOrThings(v.editMode)) {
            // A selection made in the new mode (Find's) is what the command left.
            const bool selectedInNewMode = selection::count(d) > 0 && selection::selectionMode(d) == v.editMode;
            if (!ds.insertHappened && !selectedInNewMode) selection::clear(d);
            v.redraw = true;
            ui::statusBox("", "");
        }
        v.redraw = true;
        ds.shownObject = -2;
    }
    ds.lastMode = v.editMode;
    // In full screen the labels are left alone and toggleFullScreen catches up later. When no mode
    // has been shown yet, the current one is only recorded.
    if (!ui::layout().fullScreen && ds.shownMode != v.editMode) {
        if (ds.shownMode != em_map::EditMode::None)
            ui::showEditMode(em_map::modeNumber(ds.shownMode), em_map::modeNumber(v.editMode));
        ds.shownMode = v.editMode;
    }
    // While the first button alone is held, drawing is put off; a redraw flag already set stays
    // set for a later pass.
    if ((ui::mouseState().buttons & 7) != 1) {
        if (v.zoom != oldZoom || v.centreX != oldX || v.centreY != oldY) {
            view::clampZoom(d);
            v.redraw = true;
        }
        if (v.redraw) {
            // Order matters: the hovered object and the shown object are forgotten only after the
            // map is drawn, so that both are worked out afresh on the new picture.
            view::fullRedraw(d);
            construct::outlineLost();
            selection::forgetHovered(d);
            ds.shownObject = -2;
        }
    }
    // The layout has already been switched at this point, so the text appears on entering full
    // screen and not on leaving it.
    if (ui::layout().fullScreen && key.code == keys::CtrlS) ui::statusBox(ui::text(132), "");
    // The constructions keep their own placement; the pass follows it and
    // lets the outline follow the mouse.
    ds.placement = construct::placementActive();
    if (ds.placement) {
        const ui::MouseState& m = ui::mouseState();
        // Positions left of the map belong to the panel and have no map coordinates, so the
        // outline stays where it was.
        if (m.pixelX() >= ui::layout().mapLeft()) construct::trackPlacement(view::mapXAt(d, m.pixelX()), view::mapYAt(d, m.y));
    }
}

}  // namespace tarvo::shell

tarvo::shell::DispatchState& doc::Document::dispatchState() { return part<tarvo::shell::DispatchState>(); }
