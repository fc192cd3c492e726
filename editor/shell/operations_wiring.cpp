#include "editor/shell/operations_wiring.h"

#include "editor/shell/operations.h"

namespace tarvo::shell {

void registerEditingOperations() {}

}  // namespace tarvo::shell
