// The editor's commands in one table: for each, the operation it runs, its
// place in the pull-down menus with the label and key hint shown there, its
// keys, its menu-only command number and its help keyword. The menus are
// drawn from it and the dispatcher looks keys up in it.
//
// A new command is one row here and, in its own folder, the operation
// registered under the row's name.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "editor/commands/keys.h"

namespace commands {

enum class Menu : std::uint8_t {
    None = 0,
    Info,
    File,
    WadList,
    Edit,
    MapUtilities,
    Sectors,
    Automatic,
    Display,
    Check,
};
inline constexpr int kMenus = 9;
// The menu's title as its window shows it ("File (map)"); empty for None.
std::string menuTitle(Menu m);
inline Menu menuNumber(int m) { return m >= 1 && m <= kMenus ? static_cast<Menu>(m) : Menu::None; }

// Who carries the command out: an operation registered under the row's
// name, or the dispatcher itself (edit modes, zoom, panning, toggles).
enum class Handler : std::uint8_t { Operation, Dispatcher };

struct Command {
    const char* name = "";  // the operation, or what the dispatcher does
    Handler handler = Handler::Operation;
    Menu menu = Menu::None;
    int item = 0;              // its row in the menu, 1 to 9
    bool hidden = false;       // in the menu table beyond the menu's rows
    const char* label = "";    // "*" first: not available
    const char* hint = "";     // drawn at the right of the menu row
    std::uint8_t number = 0;   // menu-only command (key code 1)
    std::array<keys::Stroke, 3> keys{};
    const char* help = nullptr;  // null: from the menu label
};

std::span<const Command> table();

// The command of a key (a key code, a menu-only command or a scan code);
// null when no row has it.
const Command* commandForKey(keys::Stroke key);
// The row of menu m at item i; null when there is none.
const Command* menuItem(Menu m, int item);

// What choosing the menu row raises: its menu-only command or its first key.
keys::Stroke menuStroke(const Command& c);
// The menu table's text: a space, the label, a backslash and the hint.
std::string menuText(const Command& c);
// The help viewer's keyword for the command: for a menu row the label
// without a leading "*" unless the row names its own.
std::string helpKeyword(const Command& c);

}  // namespace commands
