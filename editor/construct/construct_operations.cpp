#include "editor/construct/construct_operations.h"

namespace construct {

commands::OperationList operations() { return {}; }

}  // namespace construct
