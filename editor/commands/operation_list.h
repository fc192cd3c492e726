// The operations a folder of the editor offers, each under the name of its
// row in the command table; the shell registers every folder's list at
// start-up, so a folder needs nothing from the shell to add a command.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace doc {
class Document;
}

namespace commands {

// An operation gives `run`, or `runOn` when it works on the document it is
// given (the active one).
struct NamedOperation {
    std::string name;
    std::function<void()> run;
    std::function<void(doc::Document&)> runOn = nullptr;
};
using OperationList = std::vector<NamedOperation>;

}  // namespace commands
