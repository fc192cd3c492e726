/*
 * Lets the user turn a pointer to one of eight directions and gives back the angle, a multiple of
 * 45. Directions are numbered 0 to 7 counterclockwise from east, and that number indexes the name,
 * target and unit tables alike. chooseAngle runs the box: mouse positions become directions
 * through nearestDirection, and AngleBox draws the field, the pointer and the name.
 */
#include "editor/choosers/angle_chooser.h"

#include "editor/choosers/chooser_list.h"
#include "editor/choosers/choosers.h"
#include "editor/document/document.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "editor/view/view.h"
#include "platform/display.h"
#include "platform/vga.h"

namespace vga = platform::vga;

namespace choosers {
namespace {

constexpr const char* kNames[8] = {"east", "northeast", "north", "northwest",
                                   "west", "southwest", "south", "southeast"};
// Target points around the centre (y down), in direction order.
constexpr int kTargets[8][2] = {{100, 0}, {70, -70}, {0, -100}, {-70, -70},
                                {-100, 0}, {-70, 70}, {0, 100}, {70, 70}};
// The unit of the tick and the pointer line per direction.
constexpr int kUnits[8][2] = {{3, 0}, {2, -2}, {0, -3}, {-2, -2}, {-3, 0}, {-2, 2}, {0, 3}, {2, 2}};

constexpr int kField = 7;
constexpr int kNameStrip = 15;

// Draws inside the open box; box, cx and cy have to be set before any of its methods is called.
struct AngleBox {
    ui::Box box;
    int cx = 0, cy = 0;

    // Distances are in units of the direction, not pixels: northeast from 10 to 14 runs from (cx +
    // 20, cy - 20) to (cx + 28, cy - 28).
    void unitLine(int d, int from, int to) const {
        vga::line(cx + kUnits[d][0] * from, cy + kUnits[d][1] * from, cx + kUnits[d][0] * to, cy + kUnits[d][1] * to);
    }

    void draw(int current) const {
        ui::ScreenDrawing screen;
        ui::fillBar(box.left + 4, box.top + 19, box.right - 4, box.bottom - 4 - kNameStrip, kField);
        vga::setLineWidth(1);
        vga::setColor(0);
        vga::circle(cx, cy, 5);
        const int d = directionOf(current);
        if (d >= 0) {
            vga::setColor(kCurrentColour);
            unitLine(d, 10, 14);
        }
    }

    // Exclusive-or, so the second drawing removes the pointer and keeps the tick.
    void pointer(int d) const {
        // Before the first turn there is no pointer to remove, and pick is -1.
        if (d < 0) return;
        ui::ScreenDrawing screen;
        vga::setWriteMode(vga::WriteMode::Xor);
        vga::setLineWidth(3);
        // Chosen to give colour 15 on the field: 15 ^ 7 is 8, and 8 over 7 shows as 15. Drawn
        // again, it brings back 7.
        vga::setColor(15 ^ kField);
        unitLine(d, 3, 11);
        vga::setLineWidth(1);
        vga::setWriteMode(vga::WriteMode::Copy);
    }

    void name(int d) const {
        ui::ScreenDrawing screen;
        // Clears the strip first, as a shorter name would leave the ends of a longer one standing.
        ui::fillBar(box.left + 4, box.bottom - 3 - kNameStrip, box.right - 4, box.bottom - 4, 0);
        ui::selectFont(0);
        const std::string s = kNames[d];
        drawTextAt((box.left + box.right - ui::textWidth(s)) / 2, box.bottom - 2 - kNameStrip, s, kEntryColour, 0);
    }
};

}  // namespace

int directionOf(int angle) {
    // Each direction takes 22 degrees either side: 23 to 67 give 1, and 68 gives 2. The last angle
    // with a direction is 337; 338 gives 8 and so -1.
    const int d = (angle + 22) / 45;
    return d >= 0 && d <= 7 ? d : -1;
}

std::string directionName(int angle) {
    const int d = directionOf(angle);
    return d < 0 ? std::string() : kNames[d];
}

// Compares squared distances. For (30, -40) northeast wins with 2500 against 4500 for north. At
// the very centre the diagonals are nearer, 9800 against 10000, so the answer is northeast.
int nearestDirection(int dx, int dy) {
    int best = 0;
    long bestDistance = -1;
    for (int d = 0; d < 8; ++d) {
        const long x = dx - kTargets[d][0], y = dy - kTargets[d][1];
        const long distance = x * x + y * y;
        if (bestDistance < 0 || distance < bestDistance) {
            best = d;
            bestDistance = distance;
        }
    }
    return best;
}

int chooseAngle(int current) {
    const std::string oldKeyword = ui::helpKeyword();
    ui::helpKeyword() = "Choose an angle";
    ui::openBox("Pick an angle", 100, 125);
    AngleBox a;
    a.box = ui::currentBox();
    a.cx = (a.box.left + a.box.right) / 2;
    a.cy = (a.box.top + 19 + a.box.bottom - 4 - kNameStrip) / 2;
    a.draw(current);
    ui::showCursor();
    int pick = -1;
    int result = current;
    // No position on the screen equals -1, so the first pass turns the pointer and pick is 0 to 7
    // before a click or Enter can use it.
    int lastX = -1, lastY = -1;
    auto turnTo = [&](int d) {
        if (d == pick) return;
        ui::hideCursor();
        // The old pointer has to be drawn over before pick changes, or it would stay on the
        // screen.
        a.pointer(pick);
        pick = d;
        a.pointer(pick);
        a.name(pick);
        ui::showCursor();
    };
    while (true) {
        ui::pollInput();
        const ui::MouseState m = ui::readMouse();
        // Only a moved mouse turns the pointer; otherwise a resting one would undo the arrow keys
        // at once.
        if (m.pixelX() != lastX || m.y != lastY) {
            lastX = m.pixelX();
            lastY = m.y;
            turnTo(nearestDirection(lastX - a.cx, lastY - a.cy));
        }
        const ui::Key k = ui::readKey();
        if (k.code == 27 || (k.none() && platform::display::inputEnded() && m.buttons == 0)) break;
        if (((m.buttons & 1) != 0) || k.code == 13) {
            result = pick * 45;
            doc::current().view().redraw = true;
            break;
        }
        // Left and Right turn the pointer a direction at a time.
        if (k.code == 0 && k.scan == 75) turnTo((pick + 1) % 8);
        // Adding 7 steps back by one without going negative: from 0 to 7.
        if (k.code == 0 && k.scan == 77) turnTo((pick + 7) % 8);
    }
    ui::waitForRelease();
    ui::closeBox();
    ui::helpKeyword() = oldKeyword;
    return result;
}

}  // namespace choosers
