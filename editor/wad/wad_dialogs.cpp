/*
 * Draws the WAD list boxes and turns keys and pointer picks into calls to the list commands in
 * rescinfo. listWads is the hub: it draws the rows, waits for a key, lets pickRow choose a row,
 * and hands that row to the information box or to removal. Boxes form a stack on which
 * currentBox() is the newest, so each function must close what it opened; the exception is
 * listWads without buttons, whose caller closes the box.
 */
#include "editor/wad/wad_dialogs.h"

#include <string_view>
#include <vector>

#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "editor/wad/wadlist_commands.h"
#include "platform/display.h"
#include "platform/vga.h"

namespace vga = platform::vga;

namespace wadDialogs {
namespace {

// Goes back to font 0 at the end, so a row in the small font does not affect later drawing or
// measuring.
void text(int x, int y, std::string_view s, int colour, int font = 0) {
    ui::ScreenDrawing screen;
    ui::selectFont(font);
    ui::setTextColour(colour);
    ui::setTextPosition(x, y);
    ui::drawText(s);
    ui::selectFont(0);
}

void outline(int x1, int y1, int x2, int y2, int colour) {
    ui::ScreenDrawing screen;
    vga::setColor(colour);
    vga::rectangle(x1, y1, x2, y2);
}

// Sets the help keyword for as long as a box is in use and restores the former one on every way
// out. Copying is disabled because a copy would restore the keyword a second time.
class HelpScope {
public:
    explicit HelpScope(const char* keyword) : saved_(ui::helpKeyword()) { ui::helpKeyword() = keyword; }
    ~HelpScope() { ui::helpKeyword() = saved_; }
    HelpScope(const HelpScope&) = delete;
    HelpScope& operator=(const HelpScope&) = delete;
private:
    std::string saved_;
};

// Opens the List WADs box and draws its rows.
void drawList(rescinfo::WadList& list, bool withButtons) {
    const int count = list.count();
    ui::openBox("Active PWADs", 400, rescinfo::listBoxHeight(count, withButtons));
    const ui::Box b = ui::currentBox();
    const std::vector<rescinfo::ListRow> rows = rescinfo::listRows(list);
    // Measures in font 1 because the descriptions are drawn in it; font 0 widths would cut them at
    // the wrong place.
    const auto smallWidth = [](std::string_view s) {
        ui::selectFont(1);
        const int w = ui::textWidth(s);
        ui::selectFont(0);
        return w;
    };
    int y = listFirstRowY(b.top);
    for (const rescinfo::ListRow& row : rows) {
        if (!row.index.empty()) text(b.left + 16, y, row.index, 15);
        text(b.left + 40, y, row.shortName, 15);
        text(b.left + 200, y, rescinfo::fitDescription(row.description, smallWidth), 15, 1);
        y += 12;
    }
    if (withButtons) {
        ui::okButton();
        ui::bottomButton("Information", 'I', 0);
        ui::bottomButton("Remove", 'R', 0);
        // With no PWAD to remove, the button is redrawn as pressed. back() is the Remove button
        // only because it was added last.
        if (count == 0) {
            ui::Button& remove = ui::buttons().back();
            remove.pressed = true;
            ui::drawButton(remove);
        }
    }
}

bool confirmRemove(const rescinfo::WadList& list, int row) {
    ui::openBox("Remove PWAD", 200, 80);
    const ui::Box b = ui::currentBox();
    text(b.left + 12, b.top + 24, list.entry(row).shortName, 14);
    text(b.left + 12, b.top + 36, "Remove this PWAD?", 15);
    ui::bottomButton("Remove", 'R', 0);
    ui::bottomButton("cancel", 27, 0);
    const ui::Key k = ui::waitForKey(std::string_view("R\x1b", 2));
    ui::waitForRelease();
    ui::closeBox();
    return k.code == 'R';
}

}  // namespace

int pickRow(int firstRowY, int rows) {
    const ui::Box b = ui::currentBox();
    int shown = -1;
    // The test for y above the first row is needed because integer division rounds towards zero
    // and would put those pixels in row 0. With firstRowY 224, y = 241 gives 17 / 12 = row 1.
    const auto rowAt = [&](int y) { return y < firstRowY ? -1 : (y - firstRowY) / 12; };
    const auto mark = [&](int row, int colour) {
        if (row < 0 || row >= rows) return;
        ui::hideCursor();
        outline(b.left + 6, firstRowY + row * 12 - 1, b.right - 6, firstRowY + row * 12 + 11, colour);
        ui::showCursor();
    };
    ui::showCursor();
    int picked = -1;
    while (true) {
        ui::pollInput();
        const ui::MouseState m = ui::readMouse();
        const int row = rowAt(m.y);
        // Redraws only when the row changes, wiping the old outline in colour 0 before drawing the
        // new one.
        if (row != shown) {
            mark(shown, 0);
            mark(row, 14);
            shown = row;
        }
        const ui::Key k = ui::readKey();
        if (m.buttons != 0 || k.code == 13 || k.code == 27) {
            picked = row;
            break;
        }
        // Without this the loop would never end once the input has run out; picked is still -1
        // then.
        if (k.none() && platform::display::inputEnded()) break;
    }
    mark(shown, 0);
    ui::waitForRelease();
    return picked >= 0 && picked < rows ? picked : -1;
}

void listWads(rescinfo::WadList& list, bool withButtons) {
    HelpScope help("list WADs");
    drawList(list, withButtons);
    if (!withButtons) return;
    while (true) {
        const ui::Key k = ui::waitForKey(std::string_view("\r\x1bIR", 4));
        ui::waitForRelease();
        if (k.code == 13 || k.code == 27) break;
        // One more than the PWAD count, because row 0 is the IWAD.
        const int row = pickRow(listFirstRowY(ui::currentBox().top), list.count() + 1);
        if (row >= 0) {
            if (k.code == 'I') {
                // The qualifier is needed: for a rescinfo::WadList argument, a plain call would
                // also find rescinfo::wadInformation and be ambiguous.
                wadDialogs::wadInformation(list, row);
            } else if (row == 0) {
                // No question is asked for the IWAD, since the command refuses it with a notice.
                rescinfo::removeListedRow(list, 0);
            } else if (confirmRemove(list, row)) {
                rescinfo::removeListedRow(list, row);
            }
        }
        // Closed and drawn afresh because a removal changes the number of rows and with it the
        // height of the box.
        ui::closeBox();
        drawList(list, true);
    }
    ui::closeBox();
}

void wadInformation(rescinfo::WadList& list, int i) {
    const std::vector<rescinfo::InfoLine> lines = rescinfo::wadInformation(list, i);
    ui::openBox("WAD Information", 300, 150);
    const ui::Box b = ui::currentBox();
    int y = b.top + 24;
    for (const rescinfo::InfoLine& line : lines) {
        ui::ScreenDrawing screen;
        ui::selectFont(0);
        ui::setTextPosition(b.left + 12, y);
        ui::setTextColour(6);
        ui::drawText(line.label);
        ui::setTextColour(15);
        // No new position is set, so the text follows directly after its label.
        ui::drawText(line.text);
        y += 12;
    }
    ui::waitForOK();
    ui::closeBox();
}

bool addPwadFile(rescinfo::WadList& list) {
    // Checked before any box is opened, so a full list costs the user no typing.
    if (list.count() >= rescinfo::kMaxPwads) {
        list.pending(list.text(145, std::to_string(rescinfo::kMaxPwads)));
        return false;
    }
    listWads(list, false);
    // The name box sits below the list: (centre - 128, 308) to (centre + 128, 352).
    ui::openBox("Enter additional PWAD...", 256, 44, true, 330 - 240);
    const ui::Box b = ui::currentBox();
    const std::string typed = ui::textField(b.left + 12, b.top + 23, b.right - 12, 30, "");
    // Closes the name box first, then the list box that listWads left open.
    ui::closeBox();
    ui::closeBox();
    if (typed.empty() || typed == "**CANCEL") return false;
    return rescinfo::addPwadFile(list, typed);
}

bool writeAddFile(rescinfo::WadList& list, const std::string& configName) {
    const std::string addName = rescinfo::addFileName(configName);
    const rescinfo::AddFileBox box = rescinfo::addFileBox(list, addName);
    ui::openBox("Write ADD file", box.width, box.height);
    const ui::Box b = ui::currentBox();
    int y = b.top + 24;
    for (const rescinfo::BoxLine& line : box.lines) {
        y += line.gapBefore;
        text(b.left + 12, y, line.text, line.colour);
        y += 12;
    }
    ui::okButton();
    ui::bottomButton("cancel", 27, 0);
    const ui::Key k = ui::waitForKey(std::string_view("\r\x1b", 2));
    ui::waitForRelease();
    ui::closeBox();
    if (k.code != 13) return false;
    // Shown while the file is being written; the empty call afterwards clears it.
    ui::statusBox("Saving", "");
    const bool ok = rescinfo::writeAddFile(list, addName);
    ui::statusBox("", "");
    return ok;
}

}  // namespace wadDialogs
