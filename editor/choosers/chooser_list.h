// The list chooser every catalogue picker shares: entries down columns in a
// box over the map, the current entry in yellow, a highlight frame that
// follows the mouse (and the arrow keys), and pages when the catalogue does
// not fit the 640x480 screen (PgUp/PgDn or the buttons of the bottom strip).
#pragma once
#include <functional>
#include <string>

#include "editor/ui/dialog.h"

namespace choosers {

constexpr int kCurrentColour = 14;  // yellow
constexpr int kEntryColour = 15;    // white
constexpr int kScreenHeight = 480;
constexpr int kPagingStrip = 20;    // the bottom strip with the page buttons

// Where entry i stands: down columns of `rows`, `columnsPerPage` columns a page.
struct ListLayout {
    int count = 0;
    int rows = 1;
    int columnsPerPage = 1;
    int columnWidth = 0;
    int rowHeight = 8;
    int perPage() const { return rows * columnsPerPage; }
    int pages() const { return count <= 0 ? 1 : (count + perPage() - 1) / perPage(); }
    int pageOf(int i) const { return i / perPage(); }
    int columnOf(int i) const { return (i % perPage()) / rows; }
    int rowOf(int i) const { return (i % perPage()) % rows; }
};

// The rows a column may have in a box of `fixedHeight` plus the rows: all
// `wanted` when the box fits the screen, else as many as fit with the paging
// strip below them. At least one.
int fittingRows(int wanted, int rowHeight, int fixedHeight);

struct ListChoice {
    enum Kind { Chosen, Cancelled, Key, RightClick };
    Kind kind = Cancelled;
    int index = -1;  // the chosen entry; for Key and RightClick the highlighted one
    ui::Key key;
};

struct ListChooser {
    std::string title;
    int width = 0;
    int height = 0;   // without the paging strip, which is added when there are pages
    int originX = 12;  // the first entry, from the box's left and top
    int originY = 24;
    ListLayout layout;
    int current = -1;         // drawn in yellow
    int startHighlight = -1;  // highlighted before the mouse moves
    int frameWidth = 60;
    int font = 1;
    // A left click (or Enter) away from the entries picks the highlighted one.
    bool clickAnywhere = false;
    bool rightClickEnds = false;
    std::string endScans;  // extended keys that end the chooser as Kind::Key
    std::function<void(int i, int x, int y, int colour)> drawEntry;
    std::function<void(const ui::Box& box, int page)> drawExtras;  // legends, explanations
    std::function<void(const ui::Box& box, int i)> highlighted;   // the highlight moved to i
};

// Runs the chooser in its own box; the screen under it comes back afterwards.
ListChoice runList(const ListChooser& c);

// Sets the help keyword while a chooser is open.
class HelpTopic {
public:
    explicit HelpTopic(const std::string& keyword) : old_(ui::helpKeyword()) { ui::helpKeyword() = keyword; }
    ~HelpTopic() { ui::helpKeyword() = old_; }
    HelpTopic(const HelpTopic&) = delete;
    HelpTopic& operator=(const HelpTopic&) = delete;
private:
    std::string old_;
};

// Text in the current font at (x, y) on the whole screen.
void drawTextAt(int x, int y, const std::string& s, int colour, int font = 1);

}  // namespace choosers
