/*
 * Runs a modal list in a box: draws the entries page by page, follows mouse and keys with a
 * highlight, and reports how the user ended it. runList makes a ListRun for one call; its loop
 * turns input into moveHighlight or turnPage until something yields a ListChoice. The page and the
 * highlight are the state they share, and drawPage puts both on the screen. The entries themselves
 * are drawn by the caller's callbacks.
 */
#include "editor/choosers/chooser_list.h"

#include <algorithm>

#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "platform/display.h"
#include "platform/vga.h"

namespace vga = platform::vga;

namespace choosers {

namespace {

constexpr int kFrameColour = 11;
constexpr std::uint8_t kScanPageUp = 73, kScanPageDown = 81;
constexpr std::uint8_t kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77;

// State of one open list. It keeps a reference to the caller's ListChooser but its own copy of the
// layout, which it may correct.
class ListRun {
public:
    explicit ListRun(const ListChooser& c) : c_(c), layout_(c.layout) {
        // At least one row and one column, so that a page holds an entry and page numbers can be
        // worked out.
        if (layout_.rows < 1) layout_.rows = 1;
        if (layout_.columnsPerPage < 1) layout_.columnsPerPage = 1;
    }

    ListChoice run() {
        const bool paged = layout_.pages() > 1;
        ui::openBox(c_.title, c_.width, c_.height + (paged ? kPagingStrip : 0));
        box_ = ui::currentBox();
        if (paged) {
            ui::bottomButton("next", 0, kScanPageDown);
            ui::bottomButton("back", 0, kScanPageUp);
        }
        // A start beyond the end of the list counts as no highlight.
        highlight_ = c_.startHighlight < layout_.count ? c_.startHighlight : -1;
        // The first page shown holds the highlight, else the current entry.
        const int shown = highlight_ >= 0 ? highlight_ : c_.current;
        page_ = shown >= 0 && shown < layout_.count ? layout_.pageOf(shown) : 0;
        drawPage();
        ui::showCursor();
        const ListChoice choice = loop();
        ui::waitForRelease();
        ui::closeBox();
        return choice;
    }

private:
    int entryX(int i) const { return box_.left + c_.originX + layout_.columnOf(i) * layout_.columnWidth; }
    int entryY(int i) const { return box_.top + c_.originY + layout_.rowOf(i) * layout_.rowHeight; }

    // The entry under a screen point, or -1. Only the page shown is searched. The areas exclude
    // their right and lower edges, so rows do not overlap: with 8-pixel rows an entry at y takes y
    // - 1 to y + 6.
    int entryAt(int x, int y) const {
        const int first = page_ * layout_.perPage();
        const int last = std::min(layout_.count, first + layout_.perPage());
        for (int i = first; i < last; ++i) {
            const int ex = entryX(i), ey = entryY(i);
            if (x >= ex - 2 && x < ex - 2 + c_.frameWidth && y >= ey - 1 && y < ey - 1 + layout_.rowHeight) return i;
        }
        return -1;
    }

    // Exclusive-or, so a second drawing takes the frame away and leaves the text.
    void frame(int i) const {
        if (i < 0 || layout_.pageOf(i) != page_) return;
        ui::ScreenDrawing screen;
        vga::setLineWidth(1);
        vga::setWriteMode(vga::WriteMode::Xor);
        vga::setColor(kFrameColour);
        // The corners are part of the rectangle, so it covers exactly the area entryAt tests:
        // frameWidth pixels across and rowHeight down.
        vga::rectangle(entryX(i) - 2, entryY(i) - 1, entryX(i) - 3 + c_.frameWidth, entryY(i) - 2 + layout_.rowHeight);
        vga::setWriteMode(vga::WriteMode::Copy);
    }

    void drawPage() {
        ui::hideCursor();
        {
            ui::ScreenDrawing screen;
            // With several pages the clearing stops above the paging strip, or it would wipe out
            // the buttons.
            const int bottom = box_.bottom - (layout_.pages() > 1 ? kPagingStrip + 1 : 4);
            ui::fillBar(box_.left + 4, box_.top + 19, box_.right - 4, bottom, 0);
            ui::selectFont(c_.font);
            const int first = page_ * layout_.perPage();
            const int last = std::min(layout_.count, first + layout_.perPage());
            for (int i = first; i < last; ++i)
                c_.drawEntry(i, entryX(i), entryY(i), i == c_.current ? kCurrentColour : kEntryColour);
            if (c_.drawExtras) c_.drawExtras(box_, page_);
            // Short, to stay clear of the buttons in the narrowest boxes.
            if (layout_.pages() > 1)
                drawTextAt(box_.left + 8, box_.bottom - 15,
                           std::to_string(page_ + 1) + "/" + std::to_string(layout_.pages()), 15, 0);
        }
        // The field has just been cleared, so this draws the frame and never removes one. That is
        // why callers may change highlight_ and page_ before drawPage without taking the old frame
        // away.
        frame(highlight_);
        if (highlight_ >= 0 && layout_.pageOf(highlight_) == page_ && c_.highlighted) c_.highlighted(box_, highlight_);
        ui::showCursor();
    }

    void moveHighlight(int to) {
        // Targets outside the list are ignored, so Up on the first entry and Down on the last do
        // nothing.
        if (to < 0 || to >= layout_.count || to == highlight_) return;
        ui::hideCursor();
        if (layout_.pageOf(to) != page_) {
            highlight_ = to;
            page_ = layout_.pageOf(to);
            drawPage();
            return;
        }
        // On the same page the old frame must be removed before highlight_ changes, as frame needs
        // its place.
        frame(highlight_);
        highlight_ = to;
        frame(highlight_);
        if (c_.highlighted) c_.highlighted(box_, highlight_);
        ui::showCursor();
    }

    void turnPage(int by) {
        const int to = std::clamp(page_ + by, 0, layout_.pages() - 1);
        if (to == page_) return;
        page_ = to;
        // The highlight goes to the same place on the new page, as the mouse has not moved.
        const int moved = highlight_ >= 0 ? highlight_ + by * layout_.perPage() : -1;
        highlight_ = moved >= 0 && moved < layout_.count ? moved : page_ * layout_.perPage();
        drawPage();
    }

    // Clicks on the strip belong to the buttons, so they must not end a list that takes clicks
    // anywhere.
    bool onPagingStrip(int y) const { return layout_.pages() > 1 && y >= box_.bottom - kPagingStrip; }

    ListChoice loop() {
        int lastX = -1, lastY = -1;
        while (true) {
            ui::pollInput();
            const ui::MouseState m = ui::readMouse();
            // Only a moved mouse sets the highlight; a resting one would pull it back after each
            // arrow key.
            if (m.pixelX() != lastX || m.y != lastY) {
                lastX = m.pixelX();
                lastY = m.y;
                const int over = entryAt(lastX, lastY);
                if (over >= 0) moveHighlight(over);
            }
            const int over = entryAt(m.pixelX(), m.y);
            if ((m.buttons & 1) != 0 && !onPagingStrip(m.y)) {
                if (over >= 0) return {ListChoice::Chosen, over, {}};
                // The highlight can be -1 here, and on Enter below, so callers have to check the
                // index.
                if (c_.clickAnywhere) return {ListChoice::Chosen, highlight_, {}};
            }
            if ((m.buttons & 2) != 0 && c_.rightClickEnds) return {ListChoice::RightClick, highlight_, {}};
            const ui::Key k = ui::readKey();
            if (k.code == 27) return {ListChoice::Cancelled, -1, k};
            // Once the input has ended, the list closes only when no key is waiting and no button
            // is down, so a last click or key still counts.
            if (k.none() && platform::display::inputEnded() && m.buttons == 0) return {ListChoice::Cancelled, -1, k};
            if (k.code == 13 && (highlight_ >= 0 || c_.clickAnywhere)) return {ListChoice::Chosen, highlight_, k};
            // From here on only keys without a character code are left, told apart by their scan
            // code.
            if (k.code != 0 || k.none()) continue;
            // Tested before the arrows and page keys, so a chooser can claim one of those for
            // itself.
            if (c_.endScans.find(static_cast<char>(k.scan)) != std::string::npos)
                return {ListChoice::Key, highlight_, k};
            const int at = std::max(highlight_, 0);
            switch (k.scan) {
                case kScanPageDown: turnPage(1); break;
                case kScanPageUp: turnPage(-1); break;
                case kScanDown: moveHighlight(highlight_ < 0 ? 0 : at + 1); break;
                case kScanUp: moveHighlight(at - 1); break;
                // A column to the right is rows entries further on, stopping at the last: with 10
                // rows and 30 entries, 25 goes to 29. The new entry may be on the next page, which
                // moveHighlight then shows.
                case kScanRight: moveHighlight(std::min(at + layout_.rows, layout_.count - 1)); break;
                case kScanLeft: moveHighlight(std::max(at - layout_.rows, 0)); break;
                default: break;
            }
        }
    }

    const ListChooser& c_;
    ListLayout layout_;
    ui::Box box_;
    int page_ = 0;
    int highlight_ = -1;
};

}  // namespace

// Returns the wanted rows if the box fits the screen with them. Otherwise there will be several
// pages, so room for the paging strip is taken off before dividing. fixedHeight has to be what the
// caller adds to the rows for its box height. The result is at least 1.
int fittingRows(int wanted, int rowHeight, int fixedHeight) {
    if (rowHeight <= 0) return std::max(wanted, 1);
    if (fixedHeight + wanted * rowHeight <= kScreenHeight) return std::max(wanted, 1);
    return std::max((kScreenHeight - fixedHeight - kPagingStrip) / rowHeight, 1);
}

ListChoice runList(const ListChooser& c) { return ListRun(c).run(); }

// The font and colour stay selected afterwards.
void drawTextAt(int x, int y, const std::string& s, int colour, int font) {
    ui::ScreenDrawing screen;
    ui::selectFont(font);
    ui::setTextColour(colour);
    ui::setTextPosition(x, y);
    ui::drawText(s);
}

}  // namespace choosers
