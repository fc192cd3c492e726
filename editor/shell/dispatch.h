// The command dispatcher: one key (typed, or a menu item's command) is turned
// into the operation bound to it, then the pass decides what to redraw. The
// keys and menu-only commands are bound to operation names in the command
// table (editor/commands/commands.h); the operations are in operations.h.
#pragma once
#include <cstdint>
#include <string>

#include "editor/map/map_queries.h"

namespace doc {
class Document;
}

namespace tarvo::shell {

struct DispatchState {
    // A multi-step placement (tag line to sector, teleporter, polygon):
    // while it runs, Enter does not toggle the hovered object.
    bool placement = false;
    int placementStep = 0;
    bool insertHappened = false;   // this pass ran Add/split
    int shownObject = -2;          // the object the info panel shows
    em_map::EditMode lastMode = em_map::EditMode::None;   // the edit mode after the last pass
    em_map::EditMode shownMode = em_map::EditMode::None;  // the mode the panel's mode labels show
    bool debug = false;
};
// A document's dispatcher state is doc::Document::dispatchState().

// The operation bound to a key code, a menu-only command or a scan code; an
// empty name when the key runs none (the dispatcher handles it itself, or
// nothing has it).
std::string operationForKeyCode(std::uint8_t code);
std::string operationForCommand(std::uint8_t command);
std::string operationForScan(std::uint8_t scan);

// The edit mode after "next" (+1) or "previous" (-1) from `mode`.
em_map::EditMode stepEditMode(em_map::EditMode mode, int step);

// Handles the current key (ui::currentKey()) once.
void dispatch(doc::Document& d);

// The help keyword a pass starts with.
inline constexpr const char* kBasicsKeyword = "tarvo basics";

// The nine menu keys while no menu is open.
inline constexpr const char* kMenuKeys = "IFWEMSADC";

}  // namespace tarvo::shell
