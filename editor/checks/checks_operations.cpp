#include "editor/checks/checks_operations.h"

namespace checks {

commands::OperationList operations() { return {}; }

}  // namespace checks
