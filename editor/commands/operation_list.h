// The operations a folder of the editor offers, each under the name of its
// row in the command table; the shell registers every folder's list at
// start-up, so a folder needs nothing from the shell to add a command.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace commands {

struct NamedOperation {
    std::string name;
    std::function<void()> run;
};
using OperationList = std::vector<NamedOperation>;

}  // namespace commands
