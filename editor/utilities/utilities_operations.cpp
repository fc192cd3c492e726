#include "editor/utilities/utilities_operations.h"

namespace utilities {

commands::OperationList operations() { return {}; }

}  // namespace utilities
