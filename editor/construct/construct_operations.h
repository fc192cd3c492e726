// The commands of this folder, for the shell to register.
#pragma once
#include "editor/commands/operation_list.h"

namespace construct {

// The operation the main loop runs for a click in the map while a
// construction waits for its placement.
inline constexpr const char* kPlacementClick = "Placement click";

commands::OperationList operations();

}  // namespace construct
