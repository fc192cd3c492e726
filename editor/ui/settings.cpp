/*
 * Modal settings boxes built on the dialog toolkit: each opens a box, adds rows and buttons, loops
 * on key codes, then waits for the mouse release and closes the box. Grid/snap and snap options
 * work on local copies and store them after the loop, while Preferences changes the configuration
 * directly at each key and calls the save hook at the end. Preferences can open the snap options
 * and palette boxes, and the palette box opens the one-slot box. Colour changes go straight to the
 * live palette, so those two boxes take a copy on entry to undo them.
 */
#include "editor/ui/settings.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/strings.h"
#include "editor/ui/text.h"
#include "platform/dosfs.h"
#include "platform/display.h"
#include "platform/vga.h"

namespace vga = platform::vga;

namespace ui {
namespace {

// ScreenDrawing sets the whole screen for the length of the call, so the coordinates are absolute
// and the caller's viewport comes back afterwards.
void fill(int x1, int y1, int x2, int y2, int colour) {
    ScreenDrawing screen;
    vga::setFillColor(colour);
    vga::bar(x1, y1, x2, y2);
}

// Only the viewport is put back; the font, text colour and text position stay as this call left
// them.
void label(int x, int y, const std::string& s, int colour = 15) {
    ScreenDrawing screen;
    selectFont(0);
    setTextColour(colour);
    setTextPosition(x, y);
    drawText(s);
}

// The value shown beside an option row's label, ending at `right`,
// redrawn on change.
void valueText(int x, int y, int right, const std::string& s) {
    // Text drawing only sets pixels, so the old value must be cleared first or the two would
    // overlap.
    fill(x, y, right, y + 11, 0);
    // The width below is measured in the current font, before label() makes its own selection.
    selectFont(0);
    // Right-aligns the value: 20 pixels wide with `right` at 200 starts at 180. A value wider than
    // the field starts at x and runs past the right edge rather than over the row's label.
    label(std::max(x, right - textWidth(s)), y, s, 14);
}

// The frame lies one pixel outside the given rectangle, so callers must leave that margin. The
// fill uses the palette slot itself, so a later change to the slot recolours the swatch without a
// redraw.
void swatch(int x1, int y1, int x2, int y2, int colour) {
    fill(x1, y1, x2, y2, colour);
    ScreenDrawing screen;
    vga::setColor(7);
    vga::rectangle(x1 - 1, y1 - 1, x2 + 1, y2 + 1);
}

// Finds the row's button by its code and skips buttons that are not toggles. The cursor is hidden
// meanwhile so that its image does not mix with the button's pixels.
void redrawToggle(std::uint8_t code, bool state) {
    for (Button& b : buttons())
        if (b.code == code && b.toggle) {
            b.toggleState = state ? 1 : 0;
            hideCursor();
            drawButton(b);
            showCursor();
        }
}

class HelpScope {
public:
    // Copies the old keyword before replacing it, so boxes can nest: snap options opened from
    // Preferences hands back "preferences" on whichever way it returns.
    explicit HelpScope(const char* keyword) : saved_(helpKeyword()) { helpKeyword() = keyword; }
    ~HelpScope() { helpKeyword() = saved_; }
private:
    std::string saved_;
};

// The index is not checked here; callers pass one that is valid for kGridSnapSizes.
std::string gridText(int index) { return "(" + std::to_string(index) + "): " + std::to_string(tarvo::kGridSnapSizes[index]); }

}  // namespace

// The clamp comes before the step, so a stray index is first pulled to the nearer end: 2 with step
// 1 becomes 4, then 5. A step past one end lands on the other, so 8 with step 1 gives 4.
int stepGridIndex(int index, int step) {
    index = std::clamp(index, 4, 8) + step;
    if (index > 8) index = 4;
    if (index < 4) index = 8;
    return index;
}

// Works like stepGridIndex(): 0 with step -1 is clamped to 1, drops to 0 and wraps to 6.
int stepSnapIndex(int index, int step) {
    index = std::clamp(index, 1, 6) + step;
    if (index > 6) index = 1;
    if (index < 1) index = 6;
    return index;
}

// Enter and Escape end this box alike, and both keep the chosen sizes.
bool gridSnapDialog(tarvo::ConfigRecord& config) {
    HelpScope help("snap/grid");
    int grid = config.gridIndex(), snap = config.snapIndex();
    const int oldGrid = grid, oldSnap = snap;
    openBox("Grid/snap sizes", 240, 84);
    const Box b = currentBox();
    const int y1 = b.top + 24, y2 = b.top + 40;
    optionRow(y1, "Grid size", "", '+', 'G', 0);
    optionRow(y2, "Snap size", "", '+', 'S', 0);
    const int vx = b.optionX + 72, vr = b.right - 114;
    valueText(vx, y1, vr, gridText(grid));
    valueText(vx, y2, vr, gridText(snap));
    okButton();
    while (true) {
        const Key k = waitForKey(std::string_view("GS\r\x1b", 4));
        if (k.code == 13 || k.code == 27) break;
        // A scan value of 1 marks a step down; the plain letter key steps up.
        const int step = k.scan == 1 ? -1 : 1;
        hideCursor();
        if (k.code == 'G') {
            grid = stepGridIndex(grid, step);
            valueText(vx, y1, vr, gridText(grid));
        } else {
            snap = stepSnapIndex(snap, step);
            valueText(vx, y2, vr, gridText(snap));
        }
        showCursor();
    }
    waitForRelease();
    closeBox();
    // Stored even when nothing was stepped. The result compares with the indexes read at the
    // start, so a full turn back to the same size counts as unchanged.
    config.gridSizeIndex = static_cast<std::uint8_t>(grid);
    config.snapSizeIndex = static_cast<std::uint8_t>(snap);
    return grid != oldGrid || snap != oldSnap;
}

bool snapOptionsDialog(tarvo::ConfigRecord& config) {
    HelpScope help("SNAP OPTIONS");
    static const char* const kRows[10] = {" LineDef break (vertex)", " New 64x64 sector", " New thing-objects",
                                          " Polygons", " Stairs", " Thing-objects", " Multiple Thing-objects",
                                          " Multiple Vertices", " Rotating", " Resizing"};
    static const char* const kHeadings[3] = {"Snap when inserting", "Snap when constructing", "Snap when dragging"};
    const std::uint16_t old = config.snapFlags;
    std::uint16_t bits = old;
    openBox("Snap options", 280, 230);
    const Box b = currentBox();
    int y = b.top + 24;
    for (int i = 0; i < 10; ++i) {
        // Rows 0, 3 and 5 begin a group, which gives groups of three, two and five rows.
        if (i == 0 || i == 3 || i == 5) {
            label(b.left + 12, y, kHeadings[i == 0 ? 0 : i == 3 ? 1 : 2], 15);
            y += 13;
        }
        // The row number is both the digit of the button code and the bit in snapFlags, so
        // reordering kRows would change what stored flags mean.
        optionRow(y, kRows[i], "enabled", 'T', static_cast<std::uint8_t>('0' + i), 0, (bits >> i) & 1);
        y += 13;
    }
    okButton();
    bottomButton("cancel", 27, 0);
    while (true) {
        const Key k = waitForKey(std::string_view("0123456789\r\x1b", 12));
        if (k.code == 13) break;
        if (k.code == 27) {
            // Putting the old bits back lets the shared exit below store them and report no
            // change.
            bits = old;
            break;
        }
        const int i = k.code - '0';
        // Flips this row's bit alone; bits 10 to 15 pass through. From 0x0001, keys 0 and 9 give
        // 0x0000 and then 0x0200.
        bits = static_cast<std::uint16_t>(bits ^ (1u << i));
        redrawToggle(k.code, (bits >> i) & 1);
    }
    waitForRelease();
    closeBox();
    config.snapFlags = bits;
    return bits != old;
}

// Three bytes per slot in the order red, green, blue, so slot 2's green is byte 7. The mask keeps
// the six bits of a VGA colour level; 64 would be stored as 0.
bool writePaletteFile(const std::string& path, const tarvo::Palette& palette) {
    std::byte data[tarvo::kPaletteSize];
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c) data[i * 3 + c] = static_cast<std::byte>(palette.colours[i][c] & 63);
    return platform::dosfs::replaceFile(path, data) == 0;
}

bool adjustColourDialog(int slot) {
    // The slot indexes the palette and picks the role name 164 + slot, so it is kept within 0 to
    // 15; 17 becomes 1.
    slot &= 15;
    const tarvo::Palette before = currentPalette();
    std::array<int, 3> v = {before.colours[slot][0], before.colours[slot][1], before.colours[slot][2]};
    openBox("Adjust color " + std::to_string(slot), 230, 120);
    const Box b = currentBox();
    label(b.left + 12, b.top + 22, text(164 + slot), 7);
    swatch(b.right - 40, b.top + 22, b.right - 12, b.top + 34, slot);
    const int barLeft = b.left + 50, barRight = barLeft + 150;
    auto rowY = [&](int i) { return b.top + 38 + 12 * i; };
    auto drawRows = [&]() {
        hideCursor();
        const char* names[4] = {"R: ", "G: ", "B: ", "I: "};
        const int mean = (v[0] + v[1] + v[2]) / 3;
        for (int i = 0; i < 4; ++i) {
            const int value = i < 3 ? v[i] : mean;
            const int y = rowY(i);
            // Clears the row to the bar's full length, so a smaller value leaves no old digits or
            // bar end behind.
            fill(b.left + 12, y, barRight, y + 10, 0);
            label(b.left + 12, y, names[i] + std::to_string(value));
            // Scales 0 to 63 onto 150 pixels: 31 gives 31 * 150 / 63 = 73. The fourth bar shows
            // the mean and is display only, as the click test below covers three rows.
            fill(barLeft, y + 2, barLeft + value * 150 / 63, y + 8, i == 3 ? 7 : 2);
        }
        showCursor();
    };
    drawRows();
    okButton();
    bottomButton("grey", 'Y', 0);
    bottomButton("cancel", 27, 0);
    bool keep = false;
    bool wasDown = false;
    showCursor();
    while (true) {
        pollInput();
        const MouseState m = mouseState();
        const bool down = m.buttons & 1;
        // Acts on the press alone; holding the button or dragging along the bar changes nothing
        // more.
        if (down && !wasDown) {
            for (int i = 0; i < 3; ++i) {
                const int y = rowY(i);
                if (m.y >= y && m.y <= y + 10 && m.pixelX() >= barLeft && m.pixelX() <= barRight) {
                    // The reverse of the bar scaling: 75 pixels in gives 75 * 63 / 150 = 31, and
                    // the right end gives 63.
                    v[i] = std::clamp((m.pixelX() - barLeft) * 63 / 150, 0, 63);
                    setPaletteSlot(slot, v[0], v[1], v[2]);
                    drawRows();
                }
            }
        }
        wasDown = down;
        const Key k = readKey();
        if (k.none()) {
            // Ends the wait when no more input can come. `keep` is still false, so the slot is
            // restored as with Escape.
            if (platform::display::inputEnded()) break;
            continue;
        }
        if (k.code == 13) {
            keep = true;
            break;
        }
        if (k.code == 27) break;
        if (k.code == 'Y') {
            // Whole-number mean, so 60, 0, 0 becomes 20, 20, 20.
            const int mean = (v[0] + v[1] + v[2]) / 3;
            v = {mean, mean, mean};
            setPaletteSlot(slot, v[0], v[1], v[2]);
            drawRows();
        }
    }
    if (!keep) setPaletteSlot(slot, before.colours[slot][0], before.colours[slot][1], before.colours[slot][2]);
    waitForRelease();
    closeBox();
    return keep;
}

bool paletteDialog(const std::string& paletteFile) {
    HelpScope help("PALETTE ADJUSTMENT");
    // Taken before any adjustment, so Escape here also undoes slots that were kept with Enter in
    // the one-slot box.
    const tarvo::Palette before = currentPalette();
    openBox("Palette", 240, 333);
    const Box b = currentBox();
    auto drawRows = [&]() {
        for (int i = 0; i < 16; ++i) {
            const int y = b.top + 24 + 18 * i;
            swatch(b.left + 12, y, b.left + 30, y + 11, i);
            label(b.left + 36, y, text(164 + i));
        }
    };
    drawRows();
    for (int i = 0; i < 16; ++i) {
        const int y = b.top + 24 + 18 * i;
        // Slots 0 to 9 use the digits and 10 to 15 the letters A to F, so slot 11 is 'B'; the loop
        // below turns the code back with 'B' - 'A' + 10.
        addButton(b.right - 70, y - 1, b.right - 12, y + 11, "adjust", static_cast<std::uint8_t>(i < 10 ? '0' + i : 'A' + i - 10), 0);
    }
    okButton();
    bottomButton("cancel", 27, 0);
    bool write = false;
    while (true) {
        const Key k = waitForKey(std::string_view("0123456789ABCDEF\r\x1b", 18));
        if (k.code == 13) {
            write = true;
            break;
        }
        if (k.code == 27) {
            setPalette(before);
            break;
        }
        const int slot = k.code <= '9' ? k.code - '0' : k.code - 'A' + 10;
        // The result is not needed: a cancelled adjustment has restored its slot, and a kept one
        // is in the live palette, which is what gets written.
        adjustColourDialog(slot);
    }
    waitForRelease();
    closeBox();
    if (!write) return false;
    if (!writePaletteFile(paletteFile, currentPalette())) {
        setPending("Palette\\Cannot write the palette file.");
        return false;
    }
    return true;
}

// There is no cancel: each key changes `config` itself, and both Enter and Escape lead to the save
// hook.
void preferencesDialog(tarvo::ConfigRecord& config, const std::string& paletteFile) {
    HelpScope help("preferences");
    openBox("Preferences", 300, 292);
    const Box b = currentBox();
    const int vx = b.left + 130, vr = b.right - 114;
    struct Row {
        const char* label;
        char kind;
        std::uint8_t code;
    };
    int y = b.top + 24;
    // This and the next three lambdas share `y` and move it on after each row, so the order of the
    // calls below is the order on screen.
    auto heading = [&](const char* s) {
        label(b.left + 12, y, s, 15);
        y += 13;
    };
    // Remembers the code and height of each number row so that showValues() can redraw the values
    // later.
    std::vector<std::pair<std::uint8_t, int>> valueRows;
    auto number = [&](const char* s, std::uint8_t code) {
        optionRow(y, s, "", '+', code, 0);
        valueRows.push_back({code, y});
        y += 14;
    };
    auto toggle = [&](const char* s, std::uint8_t code, bool on) {
        optionRow(y, s, "yes", 'T', code, 0, on);
        y += 14;
    };
    auto action = [&](const char* s, std::uint8_t code, const char* caption) {
        optionRow(y, s, caption, ' ', code, 0);
        y += 14;
    };
    heading("Play map");
    number(" Use panel? Skill?", 'U');
    heading("Mouse");
    number(" X-Sensitivity", 'X');
    number(" Y-Sensitivity", 'Y');
    number(" Double-Speed", 'D');
    toggle(" Allow move? (Int.33h,04h)", 'A', config.allowMouseMove);
    heading("Editor");
    toggle(" Verify sector operations?", 'V', config.verifyOperations);
    toggle(" Pick textures from viewer?", 'T', config.pickTexturesFromViewer);
    toggle(" Num``Lock for calculator?", 'N', config.numLockCalculator);
    toggle(" Always save (when asked)?", 'W', config.alwaysSave);
    number(" Timed save:", 'M');
    heading("Additional");
    action(" Checking options", 'C', "open");
    action(" Snap options", 'S', "open");
    action(" Palette", 'P', "open");
    okButton();

    auto valueOf = [&](std::uint8_t code) -> std::string {
        switch (code) {
            case 'U': return config.playSkill <= 0 ? std::string("panel") : std::to_string(config.playSkill);
            case 'X': return std::to_string(config.mouseXRatio);
            case 'Y': return std::to_string(config.mouseYRatio);
            case 'D': return std::to_string(config.mouseDoubleSpeed);
            case 'M': return config.timedSaveMinutes == 0 ? std::string("off") : std::to_string(config.timedSaveMinutes);
            default: return {};
        }
    };
    auto showValues = [&]() {
        hideCursor();
        // Redraws all the number rows, which spares the key handling from tracking which one
        // changed.
        for (auto [code, ry] : valueRows) valueText(vx, ry, vr, valueOf(code));
        showCursor();
    };
    showValues();
    while (true) {
        const Key k = waitForKey(std::string_view("UXYDAVTNWMCSP\r\x1b", 15));
        if (k.code == 13 || k.code == 27) break;
        const int step = k.scan == 1 ? -1 : 1;
        switch (k.code) {
            case 'U': config.playSkill = static_cast<std::int16_t>(std::clamp(config.playSkill + step, 0, 5)); break;
            case 'X': config.mouseXRatio = static_cast<std::int16_t>(std::clamp(config.mouseXRatio + step, 1, 100)); break;
            case 'Y': config.mouseYRatio = static_cast<std::int16_t>(std::clamp(config.mouseYRatio + step, 1, 100)); break;
            case 'D':
                // Moves in steps of 8 but stops at the limits, so 5 steps down to 0 and 9999 steps
                // down to 9991.
                config.mouseDoubleSpeed = static_cast<std::int16_t>(std::clamp(config.mouseDoubleSpeed + 8 * step, 0, 9999));
                break;
            case 'M':
                // The sum is an int and is clamped before the cast, so stepping down from 0 stays
                // 0 and does not wrap to 255.
                config.timedSaveMinutes = static_cast<std::uint8_t>(std::clamp(config.timedSaveMinutes + step, 0, 60));
                break;
            case 'A': config.allowMouseMove = !config.allowMouseMove; redrawToggle('A', config.allowMouseMove); break;
            case 'V': config.verifyOperations = !config.verifyOperations; redrawToggle('V', config.verifyOperations); break;
            case 'T':
                config.pickTexturesFromViewer = !config.pickTexturesFromViewer;
                redrawToggle('T', config.pickTexturesFromViewer);
                break;
            case 'N':
                config.numLockCalculator = !config.numLockCalculator;
                redrawToggle('N', config.numLockCalculator);
                // The hooks hold their own copy of this flag, which must follow the configuration.
                hooks().numLockCalculator = config.numLockCalculator;
                break;
            case 'W': config.alwaysSave = !config.alwaysSave; redrawToggle('W', config.alwaysSave); break;
            case 'C':
                if (hooks().checkingOptions) hooks().checkingOptions();
                else notAvailable("Checking options");
                break;
            // The nested box writes to the same `config`, so its result can be ignored; the save
            // on closing covers it.
            case 'S': snapOptionsDialog(config); break;
            case 'P': paletteDialog(paletteFile); break;
            default: break;
        }
        // Runs after each handled key, so new mouse values can be felt while the box is still
        // open.
        applyMouseSettings(config);
        showValues();
    }
    waitForRelease();
    closeBox();
    if (hooks().saveConfig) hooks().saveConfig();
}

}  // namespace ui
