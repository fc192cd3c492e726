// Undo (Ctrl-Z) and Redo (Ctrl-Y): the last edit to the map taken back or
// made again, named in the status box.
#pragma once

namespace doc {
class Document;
}

namespace tarvo::shell {

void registerUndoOperations();
// Undo one step; false (the status box says so) when there is none.
bool undoLastEdit(doc::Document& d);
bool redoLastEdit(doc::Document& d);

}  // namespace tarvo::shell
