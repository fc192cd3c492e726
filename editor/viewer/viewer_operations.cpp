#include "editor/viewer/viewer_operations.h"

namespace viewer {

commands::OperationList operations() { return {}; }

}  // namespace viewer
