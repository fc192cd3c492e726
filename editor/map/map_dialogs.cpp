/*
 * Draws the boxes for opening, saving, renaming and deleting maps, and turns keys and clicks into
 * the answers the em_map code works with. The entry points that take a SaveContext first put
 * saveUi() into it and then call em_map, which asks its questions back through showSaveBox and the
 * toolkit's entry boxes. The grid and the file chooser run their own polling loops, because they
 * follow the pointer as well as the keys, while the fixed questions simply wait for one of a set
 * of keys. A box is closed again before its function returns, and the choosers also stop when the
 * platform's input has ended.
 */
#include "editor/map/map_dialogs.h"

#include <algorithm>
#include <string_view>

#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "common/wad.h"
#include "platform/display.h"
#include "platform/dosfs.h"
#include "platform/vga.h"

namespace vga = platform::vga;

namespace mapDialogs {
namespace {

// The codes lie above the ASCII range, so a grid button cannot be taken for Enter (13) or Escape
// (27). Button 3 types 0x83, and a byte leaves room for 128 buttons.
constexpr std::uint8_t kGridCode = 0x80;  // button i types code 0x80 + i
constexpr int kWidestBox = 540;           // the map area is 544 pixels wide

void text(int x, int y, std::string_view s, int colour) {
    ui::ScreenDrawing screen;
    ui::selectFont(0);
    ui::setTextColour(colour);
    ui::setTextPosition(x, y);
    ui::drawText(s);
}

void fill(int x1, int y1, int x2, int y2, int colour) {
    ui::ScreenDrawing screen;
    vga::setFillColor(colour);
    vga::bar(x1, y1, x2, y2);
}

// Both edges of a button count as inside it. The index returned is also the one added to
// kGridCode; -1 means the pointer is on no button.
int buttonAt(const em_map::OpenMapGrid& grid, int x, int y) {
    for (std::size_t i = 0; i < grid.buttons.size(); ++i) {
        const em_map::GridButton& b = grid.buttons[i];
        if (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2) return static_cast<int>(i);
    }
    return -1;
}

void showHover(const em_map::OpenMapGrid& grid, const GridText& gt, int index) {
    const ui::Box box = ui::currentBox();
    ui::hideCursor();
    fill(grid.hoverX, grid.hoverY, box.right - 6, grid.hoverY + 23, 0);
    if (index >= 0) {
        const em_map::GridHover h =
            em_map::gridHover(grid.buttons[static_cast<std::size_t>(index)], gt.game,
                              gt.title ? gt.title : std::function<std::string(int)>([](int) { return std::string(); }),
                              gt.shortName ? gt.shortName
                                           : std::function<std::string(int)>([](int) { return std::string(); }));
        text(grid.hoverX, grid.hoverY, h.line1, 15);
        text(grid.hoverX, grid.hoverY + 12, h.line2, h.pwad ? 15 : 7);
    }
    ui::showCursor();
}

}  // namespace

// The result points into grid.buttons, so it holds only as long as the caller's grid lives and its
// buttons are left alone.
const em_map::GridButton* chooseFromGrid(const em_map::OpenMapGrid& grid, const GridText& gt) {
    ui::openBoxAt(grid.title, grid.x1, grid.y1, grid.x2, grid.y2);
    const ui::Box box = ui::currentBox();
    text(box.left + 12, box.top + 24, grid.text, 15);
    if (grid.frame) {
        ui::ScreenDrawing screen;
        vga::setColor(8);
        vga::rectangle(grid.frameX1, grid.frameY1, grid.frameX2, grid.frameY2);
    }
    for (std::size_t i = 0; i < grid.buttons.size(); ++i) {
        const em_map::GridButton& b = grid.buttons[i];
        ui::addButton(b.x1, b.y1, b.x2, b.y2, b.label, static_cast<std::uint8_t>(kGridCode + i), 0);
    }
    if (grid.cancelButton) ui::bottomButton("cancel", 27, 0);
    ui::showCursor();
    const em_map::GridButton* chosen = nullptr;
    int hovered = -1;
    while (true) {
        ui::pollInput();
        const ui::MouseState m = ui::readMouse();
        const int over = buttonAt(grid, m.pixelX(), m.y);
        // The hover text is redrawn only when the pointer changes buttons, not on each pass of the
        // loop. Since hovered starts at -1, nothing is drawn until a button is reached.
        if (over != hovered) {
            hovered = over;
            showHover(grid, gt, over);
        }
        const ui::Key k = ui::readKey();
        if (k.code >= kGridCode && k.code < kGridCode + grid.buttons.size()) {
            chosen = &grid.buttons[k.code - kGridCode];
            break;
        }
        if (k.code == 13 && over >= 0) {  // Enter (or the middle button) on a button
            chosen = &grid.buttons[static_cast<std::size_t>(over)];
            break;
        }
        if (k.code == 27 && grid.cancelButton) break;
        // Without this the loop would never end once no more input can come. It gives nullptr even
        // for a grid that has no "cancel" button.
        if (k.none() && platform::display::inputEnded()) break;
    }
    ui::waitForRelease();
    ui::closeBox();
    return chosen;
}

em_map::Answer showSaveBox(const em_map::SaveBox& sb) {
    using Buttons = em_map::SaveBox::Buttons;
    // Lines written as they are must fit between the box's margins: text
    // that ran past the right edge would stay painted on the map when the
    // box gives its background back.
    int width = sb.width;
    if (!sb.wrap) {
        ui::selectFont(0);
        // The 24 pixels are the 12-pixel margins on both sides. The asked width is a minimum: with
        // a width of 300, a line of 300 pixels makes the box 324 wide, and a line of 530 is held
        // at 540.
        for (const std::string& line : sb.lines) width = std::max(width, ui::textWidth(line) + 24);
        width = std::min(width, kWidestBox);
    }
    ui::openBox(sb.title, width, sb.height);
    const ui::Box box = ui::currentBox();
    {
        ui::ScreenDrawing screen;
        ui::selectFont(0);
        ui::setTextColour(15);
        ui::setTextPosition(box.left + 12, box.top + 24);
        if (sb.wrap && !sb.lines.empty()) {
            ui::drawLine(sb.lines.front());
            std::string rest;
            // The pieces are joined with nothing between them, so they have to bring their own
            // spaces.
            for (std::size_t i = 1; i < sb.lines.size(); ++i) rest += sb.lines[i];
            ui::wrappedText(rest);
        } else {
            for (const std::string& line : sb.lines) ui::drawLine(line);
        }
    }
    // Enter, Escape and "S". Only the OkNoCancel case replaces the set, so "N" is accepted there
    // and nowhere else, and "S" is not accepted there.
    std::string keys = "\r\x1bS";
    switch (sb.buttons) {
        case Buttons::Ok: ui::okButton(); break;
        case Buttons::OkCancel:
            ui::okButton();
            ui::bottomButton("Cancel", 27, 0);
            break;
        case Buttons::SaveAsCancel:
            ui::bottomButton("save as..", 'S', 0);
            ui::bottomButton("cancel", 27, 0);
            break;
        case Buttons::OkNoCancel:
            ui::okButton();
            ui::bottomButton(" No ", 'N', 0);
            ui::bottomButton("cancel", 27, 0);
            keys = "\r\x1bN";
            break;
    }
    const ui::Key k = ui::waitForKey(keys);
    ui::waitForRelease();
    ui::closeBox();
    // Whatever is not Enter, "N" or "S" counts as Cancel, Escape among them.
    switch (k.code) {
        case 13: return em_map::Answer::Ok;
        case 'N': return em_map::Answer::No;
        case 'S': return em_map::Answer::SaveAs;
        default: return em_map::Answer::Cancel;
    }
}

// The lambdas only reorder arguments for the toolkit and capture nothing, so the result may
// outlive the call. enterString starts from an empty text; numberBox writes the number through the
// caller's reference.
em_map::SaveUi saveUi() {
    em_map::SaveUi u;
    u.box = showSaveBox;
    u.enterString = [](const std::string& title, int maxLength) { return ui::enterString("", title, maxLength); };
    u.numberBox = [](const std::string& prompt, int& value) { return ui::enterNumber(value, prompt); };
    return u;
}

// Any ui the caller had put in the context is replaced. The choose hook holds gt by reference,
// which is enough because hooks lives no longer than this call.
bool openMap(em_map::SaveContext& save, const em_map::MapSource& source, int w, const GridText& gt) {
    save.ui = saveUi();
    em_map::LoadPwadMapHooks hooks;
    hooks.choose = [&gt](const em_map::OpenMapGrid& grid) { return chooseFromGrid(grid, gt); };
    hooks.helpKeyword = [](const std::string& k) { ui::helpKeyword() = k; };
    return em_map::loadPwadMap(save, source, w, hooks);
}

bool savePrompt(em_map::SaveContext& ctx) {
    ctx.ui = saveUi();
    return em_map::savePrompt(ctx);
}

em_map::SaveResult saveAsPwad(em_map::SaveContext& ctx) {
    ctx.ui = saveUi();
    return em_map::saveAsPwad(ctx);
}

em_map::SaveResult save(em_map::SaveContext& ctx, bool timed) {
    ctx.ui = saveUi();
    return em_map::save(ctx, timed);
}

void renameMap(em_map::SaveContext& ctx) {
    ctx.ui = saveUi();
    em_map::renameMap(ctx);
}

namespace {

void chooserMessage(const ChooserOptions& o, int n, const std::string& title) {
    const std::string body = o.message ? o.message(n) : std::string();
    // A body that already has a backslash is shown as it stands; otherwise the title goes in front
    // with a backslash between them, so title "A" and body "b" give "A\b".
    ui::setPending(body.find('\\') == std::string::npos ? title + "\\" + body : body);
    ui::showPendingMessage();
}

// The area of an entry is 128 pixels wide and 12 high. Rows are 12 apart, so neighbours touch
// without overlapping; columns are 130 apart, which leaves a gap of 2 pixels that belongs to no
// entry.
int entryAt(const std::vector<em_map::ChooserEntry>& entries, const ui::Box& b, int x, int y) {
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const int ex = chooserEntryX(b.left, i), ey = chooserEntryY(b.top, i);
        if (x >= ex - 2 && x < ex + 126 && y >= ey - 1 && y < ey + 11) return i;
    }
    return -1;
}

// Draws the frame around an entry, or wipes it when the colour is the background's 0. An index of
// -1 is accepted and does nothing, so callers need not test for "no entry".
void markEntry(const ui::Box& b, int i, int colour) {
    if (i < 0) return;
    ui::ScreenDrawing screen;
    vga::setColor(colour);
    const int x = chooserEntryX(b.left, i), y = chooserEntryY(b.top, i);
    vga::rectangle(x - 3, y - 2, x + 125, y + 11);
}

// The delete question for one file; true when it was deleted.
bool deleteEntry(const ChooserOptions& o, const std::string& name, const std::string& full) {
    // A file found in the list is refused with message 136 before any question is asked. With no
    // list given, this check is skipped.
    if (o.list != nullptr && !em_map::chooserMayDelete(*o.list, full)) {
        ui::openBox("Delete file error", 250, 90);
        const ui::Box b = ui::currentBox();
        text(b.left + 12, b.top + 24, name, 14);
        {
            ui::ScreenDrawing screen;
            ui::setTextColour(15);
            ui::setTextPosition(b.left + 12, b.top + 36);
            ui::wrappedText(o.message ? o.message(136) : std::string());
        }
        ui::waitForOK();
        ui::closeBox();
        return false;
    }
    ui::openBox("Delete file", 220, 80);
    const ui::Box b = ui::currentBox();
    text(b.left + 12, b.top + 24, name, 14);
    text(b.left + 12, b.top + 36, "Delete this file?", 15);
    ui::bottomButton("Yes, delete", 'Y', 0);
    ui::bottomButton(" No ", 'N', 0);
    const ui::Key k = ui::waitForKey("YN\x1b");
    ui::waitForRelease();
    ui::closeBox();
    // True needs both the "Y" and a removal that reported 0; "N", Escape and a failed removal all
    // give false.
    return k.code == 'Y' && platform::dosfs::removeFile(full) == 0;
}

}  // namespace

// One pass of the outer loop reads the directory and builds a box for it; the inner loop polls
// until an entry is chosen, the user leaves, or the listing has to be built again after sorting,
// deleting or entering a directory. The result stays empty unless a file is chosen.
std::string fileChooser(const ChooserOptions& o) {
    const std::string oldKeyword = ui::helpKeyword();
    std::string dir = o.directory;
    bool localSort = false;
    // Refers to the caller's setting when there is one, so "Name" or "Time" outlasts this call;
    // otherwise the choice is lost on return.
    bool& byTime = o.sortByTime != nullptr ? *o.sortByTime : localSort;
    std::string result;
    bool done = false;
    while (!done) {
        em_map::ChooserListing listing = em_map::chooserListing(dir, o.extension, o.listDirectories);
        if (listing.entries.empty()) {
            // An empty listing ends the chooser, also after its last file was deleted. 143 is used
            // when the listing brings no message number of its own.
            chooserMessage(o, listing.message != 0 ? listing.message : 143, em_map::chooserTitle(o.extension));
            break;
        }
        if (listing.message != 0) chooserMessage(o, listing.message, em_map::chooserTitle(o.extension));
        std::vector<em_map::ChooserEntry>& entries = listing.entries;
        em_map::sortChooser(entries, byTime, true);
        ui::openBox(em_map::chooserTitle(o.extension), em_map::chooserWidth(static_cast<int>(entries.size())), 430);
        const ui::Box b = ui::currentBox();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            const em_map::ChooserEntry& e = entries[static_cast<std::size_t>(i)];
            // 12 characters is the length of a full 8.3 name such as "ABCDEFGH.WAD".
            const std::string shown = e.shown.empty() ? e.name.substr(0, 12) : e.shown;
            text(chooserEntryX(b.left, i), chooserEntryY(b.top, i), shown, e.directory ? 14 : 15);
        }
        ui::bottomButton("Time", 'T', 0);
        ui::bottomButton("Name", 'N', 0);
        ui::showCursor();
        int marked = -1;
        bool rebuild = false;
        while (!rebuild) {
            ui::pollInput();
            const ui::MouseState m = ui::readMouse();
            const int over = entryAt(entries, b, m.pixelX(), m.y);
            if (over != marked) {
                ui::hideCursor();
                // The old frame is wiped before the new one is drawn: frames of neighbouring rows
                // overlap by two pixel rows, so wiping afterwards would cut into the new frame.
                markEntry(b, marked, 0);
                markEntry(b, over, 14);
                ui::showCursor();
                marked = over;
            }
            const ui::Key k = ui::readKey();
            // Entries are not toolkit buttons and type no key when clicked, so the left button's
            // bit is tested here.
            const bool chooseKey = k.code == 13 || ((m.buttons & 1) != 0 && over >= 0);
            // Ended input closes the chooser only while no button is down, so a last click on an
            // entry is still handled below.
            if (k.code == 27 || (k.none() && platform::display::inputEnded() && m.buttons == 0)) {
                done = true;
                break;
            }
            if (k.code == 'N' || k.code == 'T') {
                byTime = k.code == 'T';
                ui::waitForRelease();
                rebuild = true;
            } else if (over >= 0 && (k.code == 8 || k.scan == 83)) {
                // Backspace or Delete. The listing is read again whatever deleteEntry answered,
                // and for a directory too, which is itself left alone.
                const em_map::ChooserEntry& e = entries[static_cast<std::size_t>(over)];
                if (!e.directory) deleteEntry(o, e.name, wad::joinPath(dir, e.name));
                rebuild = true;
            } else if (chooseKey && over >= 0) {
                ui::waitForRelease();
                const em_map::ChooserEntry& e = entries[static_cast<std::size_t>(over)];
                if (e.directory) {
                    dir = wad::joinPath(dir, e.name);
                    rebuild = true;
                } else {
                    result = wad::joinPath(dir, e.name);
                    done = true;
                    break;
                }
            }
        }
        // Reached on the rebuilding passes and on both breaks above, which leave only the inner
        // loop; done then decides whether another box is opened.
        ui::closeBox();
    }
    ui::helpKeyword() = oldKeyword;
    return result;
}

bool openMapFile(em_map::SaveContext& save, rescinfo::WadList& list, const ChooserOptions& options) {
    ui::statusBox("", "");
    const std::string oldKeyword = ui::helpKeyword();
    ui::helpKeyword() = "open map file";
    save.ui = saveUi();
    bool loaded = false;
    if (em_map::savePrompt(save)) {
        // A copy, so the caller's options keep their extension and list. Its sortByTime still
        // points at the caller's setting.
        ChooserOptions o = options;
        o.extension = "WAD";
        // Without a list in the options, the one being loaded into protects its own files from
        // deletion in the chooser.
        if (o.list == nullptr) o.list = &list;
        const std::string name = fileChooser(o);
        if (!name.empty()) loaded = em_map::openMapFile(list, name) == em_map::OpenFileOutcome::Loaded;
    }
    ui::helpKeyword() = oldKeyword;
    return loaded;
}

}  // namespace mapDialogs
