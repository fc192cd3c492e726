#include "editor/shell/undo_commands.h"

#include <string>

#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/undo.h"
#include "editor/shell/dispatch.h"
#include "editor/shell/operations.h"
#include "editor/ui/dialog.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace tarvo::shell {
namespace {

bool step(doc::Document& d, bool forward) {
    std::string label;
    em_map::Store& store = d.store();
    const bool done = forward ? d.history().redo(store, label) : d.history().undo(store, label);
    if (!done) {
        ui::statusBox(forward ? "Nothing to redo." : "Nothing to undo.", "");
        return false;
    }
    // Undo after a save makes the map differ from its file again.
    d.mapState().modified = true;
    // The objects that were selected may be gone or be others now.
    selection::reset(d);
    d.dispatchState().shownObject = -2;
    d.view().redraw = true;
    ui::statusBox(std::string(forward ? "Redone: " : "Undone: ") + label, "");
    return true;
}

}  // namespace

bool undoLastEdit(doc::Document& d) { return step(d, false); }
bool redoLastEdit(doc::Document& d) { return step(d, true); }

void registerUndoOperations() {
    registerOperation("Undo", [](doc::Document& d) { undoLastEdit(d); });
    registerOperation("Redo", [](doc::Document& d) { redoLastEdit(d); });
}

}  // namespace tarvo::shell
