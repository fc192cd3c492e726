// The commands of this folder, for the shell to register.
#pragma once
#include "editor/commands/operation_list.h"

namespace help {

commands::OperationList operations();

}  // namespace help
