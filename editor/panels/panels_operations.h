// The commands of this folder, for the shell to register.
#pragma once
#include "editor/commands/operation_list.h"

namespace panels {

commands::OperationList operations();

}  // namespace panels
