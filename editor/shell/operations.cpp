#include "editor/shell/operations.h"

#include <map>

#include "editor/map/undo.h"
#include "editor/ui/dialog.h"

namespace tarvo::shell {
namespace {

std::map<std::string, Operation>& table() {
    static std::map<std::string, Operation> t;
    return t;
}

}  // namespace

void registerOperation(const std::string& name, Operation op) { table()[name] = std::move(op); }

void unregisterAll() { table().clear(); }

bool hasOperation(const std::string& name) {
    auto it = table().find(name);
    return it != table().end() && it->second;
}

std::vector<std::string> operationNames() {
    std::vector<std::string> names;
    for (const auto& [name, op] : table())
        if (op) names.push_back(name);
    return names;
}

std::function<void(const std::string&)>& missingOperationHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

bool runOperation(const std::string& name) {
    auto it = table().find(name);
    if (it == table().end() || !it->second) {
        if (missingOperationHook())
            missingOperationHook()(name);
        else
            ui::notAvailable(name);
        return false;
    }
    // A copy: the operation may register others while it runs.
    Operation op = it->second;
    // Whatever the operation changes in the map is one step of the history.
    em_map::ScopedEdit edit(name);
    op();
    edit.commit();
    return true;
}

}  // namespace tarvo::shell
