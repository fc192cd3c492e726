/*
 * Draws the pull-down menus, follows keys and pointer while one is open, and turns the choice into
 * a key for a dispatcher. The menu text comes from one shared table, built on first use: entry m
 * is a column title, 10m a menu header, 10m + i an item. openMenu() saves the screen, draws the
 * window, loops on input and restores the screen; a click on an item is typed as its letter, so
 * both devices end in one key search. runMenu() dispatches the choice and follows clicks on other
 * titles.
 */
#include "editor/ui/menus.h"

#include <algorithm>
#include <vector>

#include "editor/commands/commands.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "platform/bios.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "platform/vga.h"

namespace vga = platform::vga;

namespace ui {
namespace {

// The menu table from the command table: the titles, each menu's header (its
// row count and title) and its rows at 10m + item, hidden rows included.
std::array<MenuEntry, kMenuEntries> buildTable() {
    std::array<MenuEntry, kMenuEntries> t{};
    t[0].text = " Tarvo";
    int rows[commands::kMenus + 1] = {};
    for (const commands::Command& c : commands::table()) {
        if (c.menu == commands::Menu::None) continue;
        const int m = static_cast<int>(c.menu);
        const keys::Stroke k = commands::menuStroke(c);
        t[static_cast<std::size_t>(10 * m + c.item)] = MenuEntry{commands::menuText(c), k.code, k.scan};
        // The count includes the header row: a last visible item 9 gives 10. Hidden items get an
        // entry but do not lengthen the menu.
        if (!c.hidden) rows[m] = std::max(rows[m], c.item + 1);
    }
    for (int m = 1; m <= commands::kMenus; ++m) {
        const std::string title = commands::menuTitle(commands::menuNumber(m));
        t[static_cast<std::size_t>(m)].text = ">" + title;
        // The count is a raw character value, not a digit: nine rows give character 9, then the
        // title.
        t[static_cast<std::size_t>(10 * m)].text = std::string(1, static_cast<char>(rows[m])) + title;
    }
    return t;
}

std::array<MenuEntry, kMenuEntries>& table() {
    static std::array<MenuEntry, kMenuEntries> t = buildTable();
    return t;
}

struct MenuState {
    std::string keys = "IFWEMSADC";
    int open = 0;
    int textureAlign = 3;
};

MenuState& ms() {
    static MenuState s;
    return s;
}

// Overwrites the five characters after "textures " in the label of the F8 command. The marks are
// padded to five, so the backslash before the hint stays in place: setting 1 gives "(X)  ". A
// label without room for the mark is left alone.
void applyTextureAlign() {
    const commands::Command* align = commands::commandForKey(keys::F8);
    if (align == nullptr) return;
    std::string& t = table()[static_cast<std::size_t>(10 * static_cast<int>(align->menu) + align->item)].text;
    const std::size_t at = t.find("textures ");
    if (at == std::string::npos || at + 9 + 5 > t.size()) return;
    const int a = ms().textureAlign & 3;
    const char* mark = a == 3 ? "(X,Y)" : a == 1 ? "(X)  " : a == 2 ? "(Y)  " : "*****";
    t.replace(at + 9, 5, mark);
}

// Returns the area's pixels, or nothing, with reserved at 0, unless more than 10240 bytes are free
// beyond the image and the reservation succeeds. Whoever gets pixels must later release `reserved`
// bytes.
std::vector<std::uint8_t> saveArea(int x1, int y1, int x2, int y2, std::uint32_t& reserved) {
    const std::uint32_t size = vga::imageSize(x1, y1, x2, y2);
    reserved = 0;
    if (platform::memory::freeBytes() <= size + 10240 || !platform::memory::reserve(size)) return {};
    reserved = size;
    return vga::getImage(x1, y1, x2, y2);
}

}  // namespace

const std::array<MenuEntry, kMenuEntries>& menuTable() { return table(); }

int menuRows(int m) {
    if (m < 1 || m > 9) return 0;
    return static_cast<unsigned char>(table()[10 * m].text[0]);
}

std::string menuTitle(int m) {
    if (m < 1 || m > 9) return {};
    return table()[10 * m].text.substr(1);
}

// In " Quit to DOS\Alt-X" the backslash is at 12, so 11 characters are taken from position 1. The
// entry must hold text, because substr(1) throws on an empty string.
std::string itemLabel(int m, int i) {
    const std::string& t = table()[10 * m + i].text;
    const std::size_t slash = t.find('\\');
    return t.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
}

std::string itemHint(int m, int i) {
    const std::string& t = table()[10 * m + i].text;
    const std::size_t slash = t.find('\\');
    return slash == std::string::npos ? std::string() : t.substr(slash + 1);
}

std::string itemKeyword(int m, int i) {
    if (m == 0 && i == 0) return "TARVO BASICS";
    const commands::Command* c = commands::menuItem(commands::menuNumber(m), i);
    return c != nullptr ? commands::helpKeyword(*c) : std::string();
}

std::string& menuKeys() { return ms().keys; }
int openMenuNumber() { return ms().open; }

void setTextureAlign(int axes) {
    ms().textureAlign = axes & 3;
    applyTextureAlign();
}

// A number outside 1 to 9 returns an empty result and draws nothing. Otherwise a choice sets item
// above 0, Escape or Backspace leaves the key empty, and a click in the column gives an Escape
// key, with clickPending set unless it hit this menu's own title.
MenuResult openMenu(int m) {
    MenuResult result;
    if (m < 1 || m > 9) return result;
    MenuState& s = ms();
    ScreenDrawing screen;
    const int rows = menuRows(m);
    const int bottom = 12 * rows - 1;

    statusBox("", "");
    // Needed here as well as in setTextureAlign(), so that the starting value reaches the label
    // even if that was never called.
    applyTextureAlign();
    if (layout().fullScreen) {
        drawMenuColumn();
        drawLine(0, kMenuColumnBottom + 1, kPanelWidth, kMenuColumnBottom + 1, 5);
    }
    s.keys.assign(9, static_cast<char>(255));
    s.open = m;
    // The pointer must be off the screen before pixels are saved, or it would be restored along
    // with them.
    hideCursor();
    std::uint32_t titleReserved = 0;
    std::vector<std::uint8_t> titleImage = saveArea(2, 12 * m + 1, 93, 12 * m + 10, titleReserved);
    tint(2, 12 * m + 1, 93, 12 * m + 10, 8, kTintOr);
    waitForRelease();

    std::uint32_t backReserved = 0;
    std::vector<std::uint8_t> background = saveArea(96, 0, 239, bottom, backReserved);

    bool reopen = true;
    while (reopen) {
        reopen = false;
        hideCursor();
        selectFont(0);
        // The window.
        fillBar(97, 0, 239, bottom - 1, 0);
        setTextColour(15);
        setTextPosition(100, 1);
        drawText(menuTitle(m));
        helpKeyword() = menuTitle(m);
        setTextColour(7);
        for (int i = 1; i < rows; ++i) {
            setTextPosition(100, 12 * i + 1);
            drawText(itemLabel(m, i));
            const std::string hint = itemHint(m, i);
            setTextPosition(235 - textWidth(hint), 12 * i + 1);
            drawText(hint);
        }
        // Position i holds the first letter of item i + 1; positions past the last item get 255.
        for (int i = 0; i < 9; ++i) {
            const std::string label = i + 1 < rows ? itemLabel(m, i + 1) : std::string();
            s.keys[static_cast<std::size_t>(i)] = label.empty() ? static_cast<char>(255) : label[0];
        }
        // Bytes 12 to 29 are pixels 96 to 239. Item text goes from colour 7 on 0 to 8 on 15, and
        // the tint by 5 makes that 13 on 15; the title row is left out and ends as 15 on 5. The
        // lines follow the inversion so that it does not change them.
        invertBytes(12, 12 * rows - 2, 12, 29);
        drawLine(96, 0, 96, bottom, 15);
        drawLine(96, 0, 239, 0, 7);
        drawLine(238, 0, 238, 11, 8);
        drawLine(239, 0, 239, bottom, 8);
        for (int i = 1; i < rows; ++i) {
            drawLine(97, 12 * i - 1, 238, 12 * i - 1, 8);
            drawLine(97, 12 * i, 238, 12 * i, 15);
        }
        tint(96, 0, 239, bottom, 5, kTintOr);
        showCursor();

        int helpItem = 0;
        while (true) {
            // F1 means help for the item under the pointer, not the menu's keyword.
            setHelpKeyInPoll(false);
            pollInput();
            setHelpKeyInPoll(true);
            bool f1 = false;
            // Peeked at first, so that a key other than F1 stays queued for readKey() below.
            if (auto w = platform::bios::peekKey(); w && *w == keys::biosWord(keys::F1)) {
                platform::bios::popKey();
                f1 = true;
            }
            const MouseState mouse = mouseState();
            const int x = mouse.pixelX(), y = mouse.y;
            if ((mouse.buttons & 3) || f1) {
                const int k = y / 12;
                if (x > 94 && k > 0 && k < rows) {
                    if ((mouse.buttons & 1) && !f1) {
                        // The click becomes the item's letter, which readKey() below picks up as
                        // if typed. At y = 40, k is 3 and the letter is keys[2].
                        typeKey(static_cast<std::uint8_t>(s.keys[static_cast<std::size_t>(k - 1)]), 0);
                        waitForRelease();
                    } else {
                        helpItem = k;
                        waitForRelease();
                        break;
                    }
                } else if (x <= 94 && k == m && !f1) {
                    waitForRelease();
                    result.key = Key{keys::Escape, 0, keys::Escape};
                    break;
                } else if (x <= 94 && !f1) {
                    result.key = Key{keys::Escape, 0, keys::Escape};
                    result.clickPending = true;
                    result.clickX = x;
                    result.clickY = y;
                    result.clickButtons = mouse.buttons;
                    waitForRelease();
                    break;
                } else if (f1) {
                    if (hooks().help) hooks().help(menuTitle(m));
                }
            }
            const Key key = readKey();
            if (key.none()) {
                // With no more input to come the loop would never end, so the menu closes as if by
                // Escape.
                if (platform::display::inputEnded()) {
                    result.key = Key{keys::Escape, 0, keys::Escape};
                    break;
                }
                continue;
            }
            if (key.code == keys::Escape || key.code == keys::Backspace) {
                result.key = Key{};
                break;
            }
            int item = 0;
            // Keys without a character have code 0 and match no item. If two items share a letter,
            // the first one wins.
            for (int i = 1; i < rows && key.code != 0; ++i)
                if (static_cast<std::uint8_t>(s.keys[static_cast<std::size_t>(i - 1)]) == key.code) {
                    item = i;
                    break;
                }
            if (item == 0) continue;
            const MenuEntry& e = table()[10 * m + item];
            hideCursor();
            tint(97, 12 * item + 1, 237, 12 * item + 10, 8, kTintOr);
            const std::string label = itemLabel(m, item);
            // A leading asterisk marks an item that only shows a notice; key and item stay empty,
            // so runMenu() dispatches nothing.
            if (!label.empty() && label[0] == '*') {
                openBox("Notice", 200, 80);
                setTextColour(14);
                wrappedText(label.substr(1));
                setTextColour(15);
                setTextPosition(currentBox().left + 12, textY() + fontHeight(currentFont()));
                wrappedText("Not implemented yet.");
                waitForOK();
                closeBox();
                result.key = Key{};
            } else {
                result.key = Key{e.code, e.scan, 0};
                result.item = item;
                helpKeyword() = itemKeyword(m, item);
            }
            break;
        }
        if (helpItem) {
            if (hooks().help) hooks().help(itemKeyword(m, helpItem));
            if (hooks().redrawMap) hooks().redrawMap();
            reopen = true;
        }
    }

    // Closing.
    selectFont(1);
    s.keys = "IFWEMSADC";
    s.open = 0;
    waitForRelease();
    hideCursor();
    // Without saved pixels there is nothing to put back or release, so the map is redrawn instead.
    if (!background.empty()) {
        vga::putImage(96, 0, background, vga::PutMode::Copy);
        platform::memory::release(backReserved);
    } else if (hooks().redrawMap) {
        hooks().redrawMap();
    }
    if (!titleImage.empty()) {
        vga::putImage(2, 12 * m + 1, titleImage, vga::PutMode::Copy);
        platform::memory::release(titleReserved);
    } else {
        // No copy of the title was kept, so exclusive-or with 8 takes out the bit that the earlier
        // tint added.
        tint(2, 12 * m + 1, 93, 12 * m + 10, 8, kTintXor);
    }
    showCursor();
    return result;
}

// Rows are 12 lines high, so y = 110 gives row 9. The secondary button is tested first and wins
// when both are down.
ColumnClick menuColumnClick(int x, int y, int buttons) {
    ColumnClick c;
    if (x > 94 || y > kMenuColumnBottom || y < 0) return c;
    const int row = y / 12;
    if (buttons & 2) {
        c.helpKeyword = row == 0 ? "TARVO BASICS" : table()[row].text.substr(1);
        return c;
    }
    if (!(buttons & 1)) return c;
    if (row == 0)
        c.about = true;
    else if (row <= 9)
        c.menu = row;
    return c;
}

// m is cleared after each menu closes, and only a pending click on a title sets it again;
// otherwise the loop ends. An empty dispatcher counts as a refusal.
MenuResult runMenu(int m, const Dispatcher& dispatch) {
    MenuResult r;
    while (m >= 1 && m <= 9) {
        const int current = m;
        r = openMenu(current);
        m = 0;
        if (r.item > 0 && !r.key.none()) {
            const std::string label = itemLabel(current, r.item);
            if (!dispatch || !dispatch(r.key, label)) notAvailable(label);
        }
        if (r.clickPending) {
            const ColumnClick c = menuColumnClick(r.clickX, r.clickY, r.clickButtons);
            if (c.menu) {
                m = c.menu;
            } else if (c.about) {
                const Key about{0, keys::AltA, 0};
                if (!dispatch || !dispatch(about, "About Tarvo")) notAvailable("About Tarvo");
            }
        }
    }
    return r;
}

}  // namespace ui
