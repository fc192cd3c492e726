/*
 * Runs the calculator box: it saves the screen behind it, then passes keys to the tape and redraws
 * after each one that the tape takes. The tape belongs to the caller, so its rows and entry
 * outlast the box. Num Lock can serve as the open and close switch, and then the key's state and
 * the hook that watches it must be left consistent on each way out.
 */
#include "editor/help/calculator.h"

#include "editor/help/box_guard.h"
#include "editor/help/help_viewer.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/strings.h"
#include "editor/ui/text.h"
#include "platform/bios.h"
#include "platform/display.h"
#include "platform/vga.h"

namespace bios = platform::bios;

namespace help {
namespace {

constexpr int kValueWidth = 150;

// Changes the Num Lock bit alone and keeps the other keyboard flags.
void setNumLock(bool on) {
    const std::uint8_t f = bios::keyboardFlags();
    bios::setKeyboardFlags(static_cast<std::uint8_t>(on ? f | bios::kNumLock : f & ~bios::kNumLock));
}

std::string shown(double v) {
    return showValue(v, kValueWidth, [](const std::string& s) { return ui::textWidth(s); });
}

}  // namespace

void drawCalculator(const Tape& tape) {
    const ui::Box b = ui::currentBox();
    ui::ScreenDrawing screen;
    ui::hideCursor();
    ui::selectFont(0);
    const int valueRight = b.right - 24;
    for (int n = Tape::kRows; n >= 1; --n) {
        // Row 1 is at the bottom: with eight rows, row 8 starts at top + 22 and row 1 at top +
        // 106. The bars are 12 pixels high, so they clear the old text without gaps.
        const int y = b.top + 22 + 12 * (Tape::kRows - n);
        ui::fillBar(b.left + 4, y, b.right - 5, y + 11, 0);
        ui::setTextColour(7);
        ui::setTextPosition(b.left + 8, y);
        ui::drawText(std::to_string(n));
        const Tape::Row& r = tape.row(n);
        const std::string value = shown(r.value);
        // An empty row is written in colour 0 on a bar of colour 0, so its value cannot be seen.
        ui::setTextColour(r.op == Tape::kEmpty ? 0 : r.op == Tape::kPlain ? 6 : 15);
        ui::setTextPosition(valueRight - ui::textWidth(value), y);
        ui::drawText(value);
        if (r.op != Tape::kEmpty && r.op != Tape::kPlain) {
            ui::setTextColour(15);
            ui::setTextPosition(valueRight + 6, y);
            ui::drawText(std::string(1, static_cast<char>(r.op)));
        }
    }
    // The entry, right-aligned in its frame.
    const int top = b.bottom - 28;
    ui::fillBar(b.left + 8, top, b.right - 9, top + 15, 0);
    platform::vga::setColor(5);
    platform::vga::rectangle(b.left + 8, top, b.right - 9, top + 15);
    std::string entry = tape.entry().empty() ? std::string("0") : tape.entry();
    // Only the display says "error"; the tape keeps the entry as it was typed.
    if (ui::textWidth(entry) > kValueWidth) entry = "error";
    ui::setTextColour(15);
    ui::setTextPosition(valueRight - ui::textWidth(entry), top + 2);
    ui::drawText(entry);
}

void calculator(Tape& tape) {
    if (viewerOpen()) return;
    ui::Hooks& hooks = ui::hooks();
    const bool numLockMode = hooks.numLockCalculator;
    em_map::BackgroundSaver& saver = em_map::backgroundSaver();
    connectBackgroundSaver(saver);
    if (!saver.save(em_map::BackgroundSaver::Calculator, ui::layout().mapCentreX())) {
        ui::setPending(ui::text(103));
        // Num Lock left on would ask for the calculator again although there is no room for it.
        if (numLockMode) setNumLock(false);
        return;
    }
    // While the calculator is open Num Lock is its own switch, not a key
    // that opens it again.
    hooks.numLockCalculator = false;
    if (numLockMode) setNumLock(true);
    const std::string keyword = ui::helpKeyword();
    ui::helpKeyword() = "calculator";
    ui::openBox("Calculator", 200, 150, false);
    drawCalculator(tape);
    ui::showCursor();
    while (true) {
        ui::pollInput();
        if (numLockMode && !(bios::keyboardFlags() & bios::kNumLock)) break;
        const ui::Key k = ui::readKey();
        if (k.none()) {
            if (!platform::display::inputEnded()) continue;
            // Left with Num Lock still on, the next poll would open it again.
            if (numLockMode) setNumLock(false);
            break;
        }
        // When Num Lock is the switch, Escape falls through to the last branch and is ignored.
        if (k.code == 27 && !numLockMode) break;
        const char c = static_cast<char>(k.typed ? k.typed : k.code);
        if ((c >= '0' && c <= '9') || c == '.') {
            tape.type(c);
        } else if (k.code == 8 || (k.code == 0 && (k.scan == 75 || k.scan == 77))) {
            tape.erase();
        } else if (c == '+' || c == '-' || c == '*' || c == '/') {
            tape.close(c);
        } else if (k.code == 13) {
            tape.close('=');
        } else if (k.code == 0 && k.scan == 59) {
            helpFromF1("calculator");
            continue;
        } else {
            continue;
        }
        drawCalculator(tape);
        ui::showCursor();
    }
    ui::hideCursor();
    // The saver holds the background, so the box closes without a map redraw and restore() then
    // puts the picture back.
    closeBoxKept(false);
    saver.restore();
    ui::helpKeyword() = keyword;
    hooks.numLockCalculator = numLockMode;
}

}  // namespace help
