#include "editor/viewer/viewer_operations.h"

#include <string>

#include "editor/viewer/viewer.h"

namespace viewer {

commands::OperationList operations() {
    return {{"Viewer", [] {
                 // Browsing: no current name, no wall to align.
                 std::string name = "?";
                 int x = 0, y = 0;
                 view(kBrowseWalls, name, x, y, 0, 0);
             }}};
}

}  // namespace viewer
