#include "editor/shell/dispatch.h"

#include <algorithm>
#include <cstring>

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

struct Binding {
    std::uint8_t number;
    const char* operation;
};

// Key codes (the typed character, upper-cased) bound to named operations.
// Escape, Ctrl-S, the mode keys, Enter, Ctrl-Enter, "+", "-", Ctrl-E and
// Ctrl-O are handled by the dispatcher itself.
constexpr Binding kKeyCodes[] = {
    {32, "Pro-Mode panel"}, {90, "Size"},         {82, "Rotate"},       {8, "Delete/merge"},
    {127, "Delete/merge"},  {60, "Previous object"}, {62, "Next object"}, {63, "Help"},
    {16, "Polygon"},        {7, "Goto object"},   {6, "Find objects"},  {12, "Error list"},
    {26, "Undo"},           {25, "Redo"},
};

// Menu-only commands (key code 1, the command in the scan code).
constexpr Binding kCommands[] = {
    {1, "New map"},
    {2, "Rename map"},
    {3, "Preferences"},
    {10, "Textures"},
    {11, "Associations"},
    {12, "Heights/widths"},
    {13, "Sector integrety"},
    {14, "Begin & end"},
    {15, "LineDefs"},
    {20, "Shift Map (X/Y/Z)"},
    {21, "Expand/reduce map"},
    {22, "Light adjustment"},
    {23, "Texture replace"},
    {25, "Center map"},
    {30, "System Information"},
    {31, "Grid on/off"},
    {32, "Map Information"},
    {33, "Load config file"},
    {34, "Edit config (TARVOCFG)"},
    {35, "Refresh display"},
    {36, "Write ADD file"},
    {40, "Undo from last save"},
    {50, "Snap/grid"},
    {55, "Configure align"},
    {60, "Shift object"},
};

// Extended keys by scan code. The mode keys and the arrows are handled by
// the dispatcher itself.
constexpr Binding kScans[] = {
    {59, "Help"},
    {60, "Save map data"},
    {95, "Save as PWAD..."},
    {61, "Open map file"},
    {86, "Load PWAD map"},
    {96, "Load IWAD map"},
    {62, "List WADs"},
    {97, "Add PWAD file"},
    {63, "Quick check"},
    {98, "Check all"},
    {65, "Tag line to sector"},
    {66, "Align textures (X,Y)"},
    {91, "Grab style"},
    {101, "Edit styles"},
    {111, "Texture style"},
    {67, "Build & save map"},
    {112, "Alternate build"},
    {102, "Play map"},
    {68, "Viewer"},
    {255, "Calculator"},
    {20, "Teleporter"},
    {31, "Stairs"},
    {32, "Door"},
    {38, "Lift"},
    {30, "About Tarvo"},
    {82, "Add/split"},
    {45, "Quit to DOS"},
};

template <std::size_t N>
std::string find(const Binding (&table)[N], std::uint8_t n) {
    for (const Binding& b : table)
        if (b.number == n) return b.operation;
    return {};
}

constexpr std::uint8_t kRightShift = 0x01, kCtrl = 0x04, kAlt = 0x08;

// Button state of the previous pass, so a press is seen once.
int gPreviousButtons = 0;

// The menu column and the left panel: a click on a title opens its menu, on
// the product name About, the secondary button gives help on the title; a
// click on a row-key box types its key.
void leftPanelMouse(ui::Key& key) {
    const ui::MouseState& m = ui::mouseState();
    const int pressed = m.buttons & ~gPreviousButtons;
    gPreviousButtons = m.buttons;
    if (!pressed || ui::layout().fullScreen) return;
    const int x = m.pixelX(), y = m.y;
    if (x >= ui::kPanelWidth) return;
    if (y <= ui::kMenuColumnBottom) {
        const ui::ColumnClick c = ui::menuColumnClick(x, y, pressed);
        ui::waitForRelease();
        gPreviousButtons = 0;
        if (c.menu) {
            key = ui::Key{static_cast<std::uint8_t>(kMenuKeys[c.menu - 1]), 0, 0};
        } else if (c.about) {
            key = ui::Key{0, 30, 0};
        } else if (!c.helpKeyword.empty()) {
            ui::helpKeyword() = c.helpKeyword;
            key = ui::Key{0, 59, 0};
        }
        return;
    }
    for (int i = 1; i <= 20; ++i)
        if (x <= 8 && y >= 12 * i + 217 && y <= 12 * i + 224) {
            ui::waitForRelease();
            gPreviousButtons = 0;
            key = ui::Key{static_cast<std::uint8_t>(ui::kRowKeys[i - 1]), 0, 0};
            return;
        }
}

// Opens menu m and follows clicks from one title to the next; the chosen
// item's command becomes the key.
void menuFromKey(ui::Key& key) {
    int m = static_cast<int>(std::strchr(kMenuKeys, key.code) - kMenuKeys) + 1;
    key = ui::Key{};
    while (m >= 1 && m <= 9) {
        const ui::MenuResult r = ui::openMenu(m);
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
                key = ui::Key{0, 30, 0};
        }
    }
}

void toggleFullScreen() {
    const bool on = !ui::layout().fullScreen;
    ui::setFullScreen(on);
    if (!on) {
        ui::drawLeftPanel(view::state().editMode);
        dispatchState().shownMode = view::state().editMode;
        ui::setMapViewport();
        view::invalidateStatusLines();
    }
    selection::forgetHovered();
    dispatchState().shownObject = -2;
    view::state().redraw = true;
}

void runKeyCode(ui::Key& key) {
    DispatchState& d = dispatchState();
    view::ViewState& v = view::state();
    switch (key.code) {
    case 27:
        d.placement = false;
        d.placementStep = 0;
        v.redraw = true;
        ui::statusBox("", "");
        return;
    case 19: toggleFullScreen(); return;
    case 9:
    case 46: v.editMode = stepEditMode(v.editMode, +1); return;
    case 44: v.editMode = stepEditMode(v.editMode, -1); return;
    case 10: selection::markHovered(); return;
    case 13:
        if (!d.placement) selection::toggleHovered();
        return;
    case 43: v.zoom = v.zoom - v.zoom / 25 - 1; return;
    case 45: v.zoom = v.zoom + v.zoom / 25 + 1; return;
    case 5:
        v.enhanced = !v.enhanced;
        v.redraw = true;
        return;
    case 15:
        v.origin = !v.origin;
        v.redraw = true;
        return;
    case 63:
        ui::helpKeyword() = "Tarvo basics";
        runOperation("Help");
        return;
    case 6:
        // Find may change the edit mode: the change is handled as any other.
        runOperation("Find objects");
        return;
    default: break;
    }
    const std::string op = operationForKeyCode(key.code);
    if (!op.empty()) runOperation(op);
}

void runScan(std::uint8_t scan) {
    view::ViewState& v = view::state();
    const int step = 1000 / v.zoom + 1;
    switch (scan) {
    case 15: v.editMode = stepEditMode(v.editMode, -1); return;
    case 71: v.editMode = view::kVertices; return;
    case 73: v.editMode = view::kLineDefs; return;
    case 79: v.editMode = view::kSectors; return;
    case 81: v.editMode = view::kThings; return;
    case 72: v.centreY = static_cast<std::int16_t>(std::clamp(v.centreY + step, -32768, 32767)); return;
    case 80: v.centreY = static_cast<std::int16_t>(std::clamp(v.centreY - step, -32768, 32767)); return;
    case 77: v.centreX = static_cast<std::int16_t>(std::clamp(v.centreX + step, -32768, 32767)); return;
    case 75: v.centreX = static_cast<std::int16_t>(std::clamp(v.centreX - step, -32768, 32767)); return;
    case 131:
        if (dispatchState().debug) runOperation("Object allocation");
        return;
    case 82:
        dispatchState().insertHappened = true;
        runOperation("Add/split");
        return;
    case 59:
        // Help needs room for its text; short of it, the basics page.
        if (platform::memory::freeBytes() <= 65535) ui::helpKeyword() = "Tarvo basics";
        runOperation("Help");
        return;
    default: break;
    }
    const std::string op = operationForScan(scan);
    if (!op.empty()) runOperation(op);
}

}  // namespace

DispatchState& dispatchState() {
    static DispatchState s;
    return s;
}

std::string operationForKeyCode(std::uint8_t code) { return find(kKeyCodes, code); }
std::string operationForCommand(std::uint8_t command) { return find(kCommands, command); }
std::string operationForScan(std::uint8_t scan) { return find(kScans, scan); }

int stepEditMode(int mode, int step) {
    int m = mode;
    if (mode == view::kSectors || mode == view::kThings)
        m += step;
    else
        m = step > 0 ? view::kSectors : view::kThings;
    if (m > 4) m = 1;
    if (m < 1) m = 4;
    return m;
}

void dispatch() {
    DispatchState& d = dispatchState();
    view::ViewState& v = view::state();
    ui::Key& key = ui::currentKey();

    // Preparation.
    const int mapNumber = em_map::mapState().mapNumber;
    // A gesture may have changed the mode before this pass's key.
    const int oldMode = d.lastMode ? d.lastMode : v.editMode;
    const int oldZoom = v.zoom;
    const int oldX = v.centreX, oldY = v.centreY;
    d.insertHappened = false;
    const std::uint8_t shift = ui::shiftState();
    if (d.debug && (shift & (kRightShift | kCtrl | kAlt)) == (kRightShift | kCtrl | kAlt)) runOperation("Debug control");
    leftPanelMouse(key);
    if (ui::mouseState().buttons & 4) {
        ui::waitForRelease();
        gPreviousButtons = 0;
        key = ui::Key{13, 0, 13};
    }
    if (key.code != 0 && key.code != 1 && std::strchr(kMenuKeys, key.code)) menuFromKey(key);
    if (key.code == 88 && !d.debug) key = ui::Key{};
    if (key.code == 0 && key.scan == 83) key = ui::Key{8, 0, 8};

    if (key.code == 1) {
        const std::string op = operationForCommand(key.scan);
        if (key.scan >= 10 && key.scan <= 15) ui::helpKeyword() = "check";
        if (!op.empty()) runOperation(op);
        key.scan = 0;
    } else if (key.code != 0) {
        runKeyCode(key);
    }
    if (key.code == 0 && key.scan != 0) runScan(key.scan);

    // After the command.
    view::computeWindow();
    if (em_map::mapState().mapNumber != mapNumber) {
        selection::reset();
        d.shownObject = -2;
    }
    for (int i = 1; i <= 20; ++i)
        if (key.code != 0 && key.code == static_cast<std::uint8_t>(ui::kRowKeys[i - 1])) {
            runOperation("Object panel row " + std::to_string(i));
        }
    if (v.editMode > 4) v.editMode = 1;
    if (v.editMode < 1) v.editMode = 4;
    if (v.editMode != oldMode) {
        selection::forgetHovered();
        const auto sectorsOrThings = [](int m) { return m == view::kSectors || m == view::kThings || m > 4; };
        if (sectorsOrThings(oldMode) || sectorsOrThings(v.editMode)) {
            if (!d.insertHappened) selection::clear();
            v.redraw = true;
            ui::statusBox("", "");
        }
        v.redraw = true;
        d.shownObject = -2;
    }
    d.lastMode = v.editMode;
    if (!ui::layout().fullScreen && d.shownMode != v.editMode) {
        if (d.shownMode >= 1 && d.shownMode <= 4) ui::showEditMode(d.shownMode, v.editMode);
        d.shownMode = v.editMode;
    }
    if ((ui::mouseState().buttons & 7) != 1) {
        if (v.zoom != oldZoom || v.centreX != oldX || v.centreY != oldY) {
            view::clampZoom();
            v.redraw = true;
        }
        if (v.redraw) {
            view::fullRedraw();
            selection::forgetHovered();
            d.shownObject = -2;
        }
    }
    if (ui::layout().fullScreen && key.code == 19) ui::statusBox(ui::text(132), "");
}

}  // namespace tarvo::shell
