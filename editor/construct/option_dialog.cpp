/*
 * Runs a modal box of option rows whose values belong to the caller. runOptionBox() lays out the
 * rows and waits for keys; the caller's onKey changes the values, and redraw() then asks each
 * row's functions again, so the screen follows the caller's state. The help keyword is replaced
 * while the box is open and put back on both ways out.
 */
#include "editor/construct/option_dialog.h"

#include <algorithm>

#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "platform/vga.h"

namespace construct {
namespace {

constexpr int kRowHeight = 16;

// The value stands between the row's label and its button, ending a few
// pixels before the button (whose left edge the toolkit puts 109 pixels in
// from the box's right).
void drawValue(const OptionRow& r, int y) {
    const ui::Box& b = ui::currentBox();
    ui::ScreenDrawing screen;
    ui::selectFont(0);
    const int x = b.optionX + ui::textWidth(r.label) + 4, right = b.right - 113;
    platform::vga::setFillColor(0);
    // Clears the old value first, or a shorter new one would leave part of it standing.
    if (right > x) platform::vga::bar(x, y, right, y + 11);
    if (!r.value) return;
    const std::string s = r.value();
    ui::setTextColour(14);
    // Right-aligned, but a value too wide for the gap starts at x rather than running over the
    // label.
    ui::setTextPosition(std::max(x, right - ui::textWidth(s)), y);
    ui::drawText(s);
}

void redraw(const OptionBox& box, int top) {
    ui::hideCursor();
    for (std::size_t i = 0; i < box.rows.size(); ++i) {
        const OptionRow& r = box.rows[i];
        const int y = top + static_cast<int>(i) * kRowHeight;
        drawValue(r, y);
        // The toolkit's button has a toggle state of its own, found by the key code and set from
        // on() before drawing.
        if (r.toggle && r.on)
            for (ui::Button& b : ui::buttons())
                if (b.code == static_cast<std::uint8_t>(r.key) && b.toggle) {
                    b.toggleState = r.on() ? 1 : 0;
                    ui::drawButton(b);
                }
    }
    ui::showCursor();
}

}  // namespace

bool runOptionBox(const OptionBox& box) {
    const std::string savedHelp = ui::helpKeyword();
    if (!box.help.empty()) ui::helpKeyword() = box.help;
    ui::openBox(box.title, box.width, box.height);
    const int top = ui::currentBox().top + 24;
    // Enter and Escape come first, then each row's key. The "cancel" button sends 27 as well and
    // so ends the loop like Escape.
    std::string keys = "\r\x1b";
    for (std::size_t i = 0; i < box.rows.size(); ++i) {
        const OptionRow& r = box.rows[i];
        ui::optionRow(top + static_cast<int>(i) * kRowHeight, r.label, r.caption, r.toggle ? 'T' : 'B',
                      static_cast<std::uint8_t>(r.key), 0, r.toggle && r.on && r.on());
        keys += r.key;
    }
    ui::bottomButton("cancel", 27, 0);
    redraw(box, top);
    bool ok = false;
    while (true) {
        const ui::Key k = ui::waitForKey(keys);
        if (k.code == 27) break;
        if (k.code == 13) {
            // Without an onEnter the box simply confirms. When it returns false, control falls to
            // redraw(), which shows the corrected values.
            if (!box.onEnter || box.onEnter()) {
                ok = true;
                break;
            }
        } else if (box.onKey) {
            box.onKey(static_cast<char>(k.code));
        }
        redraw(box, top);
    }
    ui::waitForRelease();
    ui::closeBox();
    ui::helpKeyword() = savedHelp;
    return ok;
}

bool askNumber(int& value, const std::string& prompt) { return ui::enterNumber(value, prompt); }

}  // namespace construct
