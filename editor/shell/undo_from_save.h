// Undo from last save (Edit menu): after a prompt the map is loaded again from
// its file, the view keeping its zoom and centre.
#pragma once

namespace tarvo::shell {

void undoFromLastSave();

}  // namespace tarvo::shell
