#include "editor/shell/undo_commands.h"

#include <string>

#include "editor/map/em_map.h"
#include "editor/map/undo.h"
#include "editor/shell/dispatch.h"
#include "editor/shell/operations.h"
#include "editor/ui/dialog.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace tarvo::shell {
namespace {

bool step(bool forward) {
    std::string label;
    em_map::Store& store = em_map::store();
    const bool done = forward ? em_map::history().redo(store, label) : em_map::history().undo(store, label);
    if (!done) {
        ui::statusBox(forward ? "Nothing to redo." : "Nothing to undo.", "");
        return false;
    }
    // Undo after a save makes the map differ from its file again.
    em_map::mapState().modified = true;
    // The objects that were selected may be gone or be others now.
    selection::reset();
    dispatchState().shownObject = -2;
    view::state().redraw = true;
    ui::statusBox(std::string(forward ? "Redone: " : "Undone: ") + label, "");
    return true;
}

}  // namespace

bool undoLastEdit() { return step(false); }
bool redoLastEdit() { return step(true); }

void registerUndoOperations() {
    registerOperation("Undo", [] { undoLastEdit(); });
    registerOperation("Redo", [] { redoLastEdit(); });
}

}  // namespace tarvo::shell
