#include "editor/help/help_operations.h"

namespace help {

commands::OperationList operations() { return {}; }

}  // namespace help
