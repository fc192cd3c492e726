// The commands of this folder, for the shell to register.
#pragma once
#include "editor/commands/operation_list.h"

namespace utilities {

commands::OperationList operations();

}  // namespace utilities
