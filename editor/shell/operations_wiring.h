// Registers the map-editing operations (Add/split, Delete/merge, dragging,
// the transforms, New map) and those that hand over to other programs (build,
// play, the configuration utility) with the dispatcher.
#pragma once

namespace tarvo::shell {

void registerEditingOperations();

}  // namespace tarvo::shell
