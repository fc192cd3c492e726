#include "editor/panels/panels_operations.h"

namespace panels {

commands::OperationList operations() { return {}; }

}  // namespace panels
