/*
 * Returns an empty list: the choosers add no operations of their own.
 */
#include "editor/choosers/choosers_operations.h"

namespace choosers {

commands::OperationList operations() { return {}; }

}  // namespace choosers
