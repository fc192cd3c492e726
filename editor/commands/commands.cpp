/*
 * Holds the editor's commands as one constant table and answers lookups in it by key and by menu
 * position, along with the texts for a menu row and the help viewer. Choosing from a menu and
 * pressing a key meet in the same rows: menuItem finds a row, menuStroke turns it into a stroke,
 * and commandForKey leads that stroke back to the row. This holds only while a stroke belongs to a
 * single row, because the searches run from the top and stop at the first match. Nothing here
 * carries a command out.
 */
#include "editor/commands/commands.h"

namespace commands {
namespace {

using enum Menu;
using enum Handler;
using namespace keys;

// In menu order, then the commands that only have keys.
constexpr Command kCommands[] = {
    {.name = "About Tarvo", .menu = Info, .item = 1, .label = "About Tarvo", .keys = {AltA}},
    {.name = "Help", .menu = Info, .item = 2, .label = "Help", .hint = "F1", .keys = {F1, Question}},
    {.name = "Calculator", .menu = Info, .item = 3, .label = "Calculator", .hint = "(Num Lock)", .keys = {NumLock}},
    {.name = "Map Information", .menu = Info, .item = 4, .label = "Map Information", .number = 32},
    {.name = "System Information", .menu = Info, .item = 5, .label = "System Information", .number = 30},
    {.name = "Load config file", .menu = Info, .item = 6, .label = "Load config file", .number = 33},
    {.name = "Edit config (TARVOCFG)", .menu = Info, .item = 7, .label = "Edit config (TARVOCFG)", .number = 34},
    {.name = "Preferences", .menu = Info, .item = 8, .label = "Preferences", .number = 3},

    {.name = "New map", .menu = File, .item = 1, .label = "New map", .number = 1},
    {.name = "Open map file", .menu = File, .item = 2, .label = "Open map file", .hint = "F3", .keys = {F3}},
    {.name = "Save map data", .menu = File, .item = 3, .label = "Save map data", .hint = "F2", .keys = {F2}},
    {.name = "Load PWAD map", .menu = File, .item = 4, .label = "Load PWAD map", .hint = "Shift-F3", .keys = {ShiftF3}},
    {.name = "Rename map", .menu = File, .item = 5, .label = "Rename map", .number = 2},
    {.name = "Build & save map", .menu = File, .item = 6, .label = "Build & save map", .hint = "F9", .keys = {F9}},
    {.name = "Alternate build", .menu = File, .item = 7, .label = "Alternate build", .hint = "Alt-F9", .keys = {AltF9}},
    {.name = "Play map", .menu = File, .item = 8, .label = "Play map", .hint = "Ctrl-F9", .keys = {CtrlF9}},
    {.name = "Quit to DOS", .menu = File, .item = 9, .label = "Quit to DOS", .hint = "Alt-X", .keys = {AltX}},

    {.name = "List WADs", .menu = WadList, .item = 1, .label = "List WADs", .hint = "F4", .keys = {F4}},
    {.name = "Save as PWAD...", .menu = WadList, .item = 2, .label = "Save as PWAD...", .hint = "Ctrl-F2", .keys = {CtrlF2}},
    {.name = "Add PWAD file", .menu = WadList, .item = 3, .label = "Add PWAD file", .hint = "Ctrl-F4", .keys = {CtrlF4}},
    {.name = "Remove PWAD (marked \"*\")", .menu = WadList, .item = 4, .label = "*Remove PWAD (marked \"*\")"},
    {.name = "Write ADD file", .menu = WadList, .item = 5, .label = "Write ADD file", .number = 36},

    {.name = "Add/split", .menu = Edit, .item = 1, .label = "Add/split", .hint = "Ins", .keys = {Insert}},
    {.name = "Delete/merge", .menu = Edit, .item = 2, .label = "Delete/merge", .hint = "BkSp",
     .keys = {Backspace, CtrlBackspace, Delete}},
    {.name = "Undo from last save", .menu = Edit, .item = 3, .label = "Undo from last save", .number = 40},
    {.name = "Shift object", .menu = Edit, .item = 4, .label = "Shift object", .number = 60},
    {.name = "Find objects", .menu = Edit, .item = 5, .label = "Find objects", .hint = "Ctrl-F", .keys = {CtrlF}},
    {.name = "Goto object", .menu = Edit, .item = 6, .label = "Goto object", .hint = "Ctrl-G", .keys = {CtrlG}},
    {.name = "Next object", .menu = Edit, .item = 7, .label = "Next object", .hint = ">", .keys = {Greater}},
    {.name = "Previous object", .menu = Edit, .item = 8, .label = "Previous object", .hint = "<", .keys = {Less}},
    {.name = "Tag line to sector", .menu = Edit, .item = 9, .label = "Tag line to sector", .hint = "F7", .keys = {F7}},

    {.name = "Shift Map (X/Y/Z)", .menu = MapUtilities, .item = 1, .label = "Shift Map (X/Y/Z)", .number = 20},
    {.name = "Expand/reduce map", .menu = MapUtilities, .item = 2, .label = "Expand/reduce map", .number = 21},
    {.name = "Light adjustment", .menu = MapUtilities, .item = 3, .label = "Light adjustment", .number = 22},
    {.name = "Texture replace", .menu = MapUtilities, .item = 4, .label = "Texture replace", .number = 23},

    {.name = "Polygon", .menu = Sectors, .item = 1, .label = "Polygon", .hint = "Ctrl-P", .keys = {CtrlP}},
    {.name = "Rotate", .menu = Sectors, .item = 2, .label = "Rotate", .hint = "R", .keys = {LetterR}},
    {.name = "Size", .menu = Sectors, .item = 3, .label = "Size", .hint = "Z", .keys = {LetterZ}},
    {.name = "Texture style", .menu = Sectors, .item = 4, .label = "Texture style", .hint = "Alt-F8", .keys = {AltF8}},
    {.name = "Edit styles", .menu = Sectors, .item = 5, .label = "Edit styles", .hint = "Ctrl-F8", .keys = {CtrlF8}},
    {.name = "Grab style", .menu = Sectors, .item = 6, .label = "Grab style", .hint = "Shift-F8", .keys = {ShiftF8}},
    // The menu shows the texture-align setting in place of "(X,Y)"; help
    // keeps to the words before it.
    {.name = "Align textures (X,Y)", .menu = Sectors, .item = 7, .label = "Align textures (X,Y)", .hint = "F8",
     .keys = {F8}, .help = "Align textures "},
    {.name = "Configure align", .menu = Sectors, .item = 8, .label = "Configure align", .number = 55},

    {.name = "Lift", .menu = Automatic, .item = 1, .label = "Lift", .hint = "Alt-L", .keys = {AltL}},
    {.name = "Door", .menu = Automatic, .item = 2, .label = "Door", .hint = "Alt-D", .keys = {AltD}},
    {.name = "Stairs", .menu = Automatic, .item = 3, .label = "Stairs", .hint = "Alt-S", .keys = {AltS}},
    {.name = "Teleporter", .menu = Automatic, .item = 4, .label = "Teleporter", .hint = "Alt-T", .keys = {AltT}},

    {.name = "Enhance map", .handler = Dispatcher, .menu = Display, .item = 1, .label = "Enhance map",
     .hint = "Ctrl-E", .keys = {CtrlE}},
    {.name = "Full screen", .handler = Dispatcher, .menu = Display, .item = 2, .label = "Full screen",
     .hint = "Ctrl-S", .keys = {CtrlS}},
    {.name = "Snap/grid", .menu = Display, .item = 3, .label = "Snap/grid", .number = 50},
    {.name = "Grid on/off", .menu = Display, .item = 4, .label = "Grid on/off", .number = 31},
    {.name = "Origin on/off", .handler = Dispatcher, .menu = Display, .item = 5, .label = "Origin on/off",
     .hint = "Ctrl-O", .keys = {CtrlO}},
    {.name = "Center map", .menu = Display, .item = 6, .label = "Center map", .number = 25},
    {.name = "Viewer", .menu = Display, .item = 7, .label = "Viewer", .hint = "F10", .keys = {F10}},
    {.name = "Refresh display", .menu = Display, .item = 8, .label = "Refresh display", .number = 35},

    {.name = "Error list", .menu = Check, .item = 1, .label = "Error list", .hint = "Ctrl-L", .keys = {CtrlL}},
    {.name = "Quick check", .menu = Check, .item = 2, .label = "Quick check", .hint = "F5", .keys = {F5}},
    {.name = "Check all", .menu = Check, .item = 3, .label = "Check all", .hint = "Ctrl-F5", .keys = {CtrlF5}},
    {.name = "Textures", .menu = Check, .item = 4, .label = "Textures", .number = 10},
    {.name = "Associations", .menu = Check, .item = 5, .label = "Associations", .number = 11},
    {.name = "Heights/widths", .menu = Check, .item = 6, .label = "Heights/widths", .number = 12},
    {.name = "LineDefs", .menu = Check, .item = 7, .label = "LineDefs", .number = 15},
    {.name = "Begin & end", .menu = Check, .item = 8, .label = "Begin & end", .number = 14},
    {.name = "Sector integrety", .menu = Check, .item = 9, .hidden = true, .label = "Sector integrety", .number = 13},

    // Keys without a menu row.
    {.name = "Load IWAD map", .keys = {CtrlF3}, .help = "Load PWAD map"},
    {.name = "Pro-Mode panel", .keys = {Space}, .help = "TARVO BASICS"},
    {.name = "Undo", .keys = {CtrlZ}, .help = "Undo"},
    {.name = "Redo", .keys = {CtrlY}, .help = "Redo"},
    {.name = "Copy", .keys = {CtrlC}, .help = "Copy"},
    {.name = "Paste", .keys = {CtrlV}, .help = "Paste"},
    {.name = "Cancel placement", .handler = Dispatcher, .keys = {Escape}, .help = "TARVO BASICS"},
    {.name = "Select object", .handler = Dispatcher, .keys = {Enter}, .help = "TARVO BASICS"},
    {.name = "Mark object", .handler = Dispatcher, .keys = {CtrlEnter}, .help = "TARVO BASICS"},
    {.name = "Next edit mode", .handler = Dispatcher, .keys = {Tab, Period}, .help = "TARVO BASICS"},
    {.name = "Previous edit mode", .handler = Dispatcher, .keys = {Comma, ShiftTab}, .help = "TARVO BASICS"},
    {.name = "Vertices mode", .handler = Dispatcher, .keys = {Home}, .help = "TARVO BASICS"},
    {.name = "LineDefs mode", .handler = Dispatcher, .keys = {PgUp}, .help = "TARVO BASICS"},
    {.name = "Sectors mode", .handler = Dispatcher, .keys = {End}, .help = "TARVO BASICS"},
    {.name = "Things mode", .handler = Dispatcher, .keys = {PgDn}, .help = "TARVO BASICS"},
    {.name = "Zoom in", .handler = Dispatcher, .keys = {Plus}, .help = "TARVO BASICS"},
    {.name = "Zoom out", .handler = Dispatcher, .keys = {Minus}, .help = "TARVO BASICS"},
    {.name = "Pan up", .handler = Dispatcher, .keys = {Up}, .help = "TARVO BASICS"},
    {.name = "Pan down", .handler = Dispatcher, .keys = {Down}, .help = "TARVO BASICS"},
    {.name = "Pan left", .handler = Dispatcher, .keys = {Left}, .help = "TARVO BASICS"},
    {.name = "Pan right", .handler = Dispatcher, .keys = {Right}, .help = "TARVO BASICS"},
    // Debug mode only.
    {.name = "Object allocation", .handler = Dispatcher, .keys = {AltEquals}, .help = "TARVO BASICS"},
};

// The order must follow the Menu values from Info to Check, because menuTitle finds a title by
// position. A menu added to the enum needs its title here and a higher kMenus; with too few titles
// the array would be filled up with empty strings without an error.
const std::string kTitles[kMenus] = {"Info",    "File (map)", "WAD list",  "Edit",  "Map utilities",
                                     "Sectors", "Automatic",  "Display",   "Check"};

}  // namespace

std::string menuTitle(Menu m) {
    const int n = static_cast<int>(m);
    // None is 0, so the titles are shifted by one: Info (1) reads kTitles[0] and Check (9) reads
    // kTitles[8]. Zero and numbers past kMenus give an empty string instead of reading outside the
    // array.
    return n >= 1 && n <= kMenus ? kTitles[n - 1] : std::string();
}

// The span refers to the table itself, which lasts as long as the program. Its elements are the
// same objects that the lookups below point to, so rows can be compared by address.
std::span<const Command> table() { return kCommands; }

const Command* commandForKey(keys::Stroke key) {
    // Unused slots in a row's keys hold this same empty stroke, and "Remove PWAD" has nothing but
    // such slots. An empty key must therefore never count as a match.
    if (key.none()) return nullptr;
    for (const Command& c : kCommands) {
        // Number 0 means the row has no menu-only command. The code 1 set by menuCommand keeps
        // these numbers apart from real keys: (1, 32) is "Map Information", while (0, 32) is Alt-D
        // for "Door" and (32, 0) is the space bar for "Pro-Mode panel".
        if (c.number != 0 && key == keys::menuCommand(c.number)) return &c;
        // Code and scan must both match. The enum a key name comes from decides which of the two
        // it fills: for "Delete/merge", CtrlBackspace is a Code and gives (127, 0), while Delete
        // is a Scan and gives (0, 83).
        for (const keys::Stroke& k : c.keys)
            if (!k.none() && k == key) return &c;
    }
    // An ordinary result, not an error: Alt-F3, for example, has a name in keys.h but no row.
    // Callers have to test for null before using the row.
    return nullptr;
}

const Command* menuItem(Menu m, int item) {
    // Rows that only have keys carry menu None and item 0. Without the test for None, asking for
    // (None, 0) would return the first of them, "Load IWAD map".
    for (const Command& c : kCommands)
        if (c.menu == m && c.menu != Menu::None && c.item == item) return &c;
    // Reached for a position past the menu's end, such as item 5 of Automatic, which has four.
    // Hidden rows do not end up here: item 9 of Check is returned with its hidden flag set, and it
    // is up to the caller to look at that.
    return nullptr;
}

// The number takes precedence, so "New map" raises (1, 1), while "Open map file" has none and
// raises F3. Only the first key counts, which makes the order within keys matter: "Help" raises
// F1, not the question mark. A row with neither, such as "Remove PWAD", yields the empty stroke,
// for which commandForKey returns null.
keys::Stroke menuStroke(const Command& c) { return c.number != 0 ? keys::menuCommand(c.number) : c.keys[0]; }

// "Open map file" becomes " Open map file\F3". The backslash is there even when the hint is empty,
// so text after it can be taken as the hint in either case. A leading "*" in the label is kept.
std::string menuText(const Command& c) { return std::string(" ") + c.label + "\\" + c.hint; }

std::string helpKeyword(const Command& c) {
    // Key-only rows have an empty label and so must set help, or their keyword would be empty.
    // Several rows may share one keyword, as those with "TARVO BASICS" do. The text is returned
    // unchanged, including the trailing space of "Align textures ".
    if (c.help != nullptr) return c.help;
    std::string k = c.label;
    // Removes just the mark at the front; the star inside "Remove PWAD (marked "*")" belongs to
    // the keyword and stays.
    if (!k.empty() && k[0] == '*') k.erase(0, 1);
    return k;
}

}  // namespace commands
