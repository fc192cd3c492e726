// The editor's operations by name. The key and menu tables bind keys to these
// names; the modules that carry out an operation register it at start-up. A
// name nobody registered shows the notice that the operation is not yet
// available, so every key of the tables reaches something. An operation gets
// the active document to work on.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace doc {
class Document;
}

namespace tarvo::shell {

using Operation = std::function<void()>;
using DocumentOperation = std::function<void(doc::Document&)>;

void registerOperation(const std::string& name, DocumentOperation op);
void registerOperation(const std::string& name, Operation op);
void unregisterAll();
bool hasOperation(const std::string& name);
// The names registered, in order.
std::vector<std::string> operationNames();
// Runs the operation on `d`; false (after the notice) when none is
// registered.
bool runOperation(doc::Document& d, const std::string& name);
// The same on the active document.
bool runOperation(const std::string& name);

// What runOperation shows for a missing operation (the toolkit's notice by
// default; tests record it instead).
std::function<void(const std::string& name)>& missingOperationHook();

}  // namespace tarvo::shell
