// The nine pull-down menus of the menu column, their rows taken from the
// command table (editor/commands). Choosing an item does not run anything:
// it makes the item's key code and scan code the current key for the
// command dispatcher.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "editor/ui/dialog.h"

namespace ui {

struct MenuEntry {
    std::string text;  // header entries: a row-count character, then the title
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
};
constexpr int kMenuEntries = 100;
const std::array<MenuEntry, kMenuEntries>& menuTable();
// The rows of menu m (its items plus one).
int menuRows(int m);
std::string menuTitle(int m);
// The label and hint of item i of menu m, as shown.
std::string itemLabel(int m, int i);
std::string itemHint(int m, int i);
std::string itemKeyword(int m, int i);

// "IFWEMSADC" while no menu is open; a menu's item letters while it is.
std::string& menuKeys();
int openMenuNumber();
// The texture-align setting shown in the Sectors menu: bit 0 X, bit 1 Y.
void setTextureAlign(int axes);

struct MenuResult {
    Key key;                 // the chosen item's command, Escape, or nothing
    int item = 0;            // the item chosen, 0 for none
    bool clickPending = false;
    int clickX = 0, clickY = 0, clickButtons = 0;  // a click in the panel to process again
};
// Runs menu m until it closes.
MenuResult openMenu(int m);

// What a click in the menu column means: a menu to open (1..9), About
// (scan code 30, row 0), or help (secondary button) at a keyword.
struct ColumnClick {
    int menu = 0;
    bool about = false;
    std::string helpKeyword;
};
ColumnClick menuColumnClick(int x, int y, int buttons);

// Opens menu m and hands a chosen command to `dispatch`; a command it does
// not take (returns false) gets the notice that the operation is not yet
// available. A click remembered by the menu is processed again, so clicking
// another title opens that menu. Returns the last result.
using Dispatcher = std::function<bool(const Key& key, const std::string& itemLabel)>;
MenuResult runMenu(int m, const Dispatcher& dispatch);

}  // namespace ui
