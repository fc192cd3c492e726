/*
 * Maps operation names to callables and runs them by name as one undo step on a document. Both
 * forms of registration fill the same table, and registering a name again replaces its entry. An
 * empty callable counts as missing, so running it goes to the hook or the notice instead.
 */
#include "editor/shell/operations.h"

#include <map>

#include "editor/document/document.h"
#include "editor/map/undo.h"
#include "editor/ui/dialog.h"

namespace tarvo::shell {
namespace {

// Built on first use, so a registration made during static initialisation already finds the table.
std::map<std::string, DocumentOperation>& table() {
    static std::map<std::string, DocumentOperation> t;
    return t;
}

}  // namespace

void registerOperation(const std::string& name, DocumentOperation op) { table()[name] = std::move(op); }

// An empty op is stored as empty because the wrapping lambda itself would count as callable:
// hasOperation would say true and the run would throw.
void registerOperation(const std::string& name, Operation op) {
    if (!op) {
        table()[name] = nullptr;
        return;
    }
    table()[name] = [op = std::move(op)](doc::Document&) { op(); };
}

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

bool runOperation(const std::string& name) { return runOperation(doc::current(), name); }

bool runOperation(doc::Document& document, const std::string& name) {
    auto it = table().find(name);
    if (it == table().end() || !it->second) {
        if (missingOperationHook())
            missingOperationHook()(name);
        else
            ui::notAvailable(name);
        return false;
    }
    // A copy: the operation may register others while it runs.
    DocumentOperation op = it->second;
    // Whatever the operation changes in the map is one step of the history.
    em_map::ScopedEdit edit(document, name);
    // An exception from the operation skips the commit.
    op(document);
    edit.commit();
    return true;
}

}  // namespace tarvo::shell
