// Undo from last save (Edit menu): after a prompt the map is loaded again from
// its file, the view keeping its zoom and centre.
#pragma once

namespace doc {
class Document;
}

namespace tarvo::shell {

void undoFromLastSave(doc::Document& d);

}  // namespace tarvo::shell
