#include "editor/shell/operations.h"

#include <gtest/gtest.h>

#include <set>

#include "editor/commands/commands.h"
#include "editor/shell/editor_session.h"
#include "editor/shell/operations_wiring.h"

using namespace tarvo::shell;

namespace {

// Every registered operation is reached from the command table, except the
// few the dispatcher and the main loop run by name: a misspelt name would
// leave its command showing "Not implemented yet.".
TEST(Operations, EveryRegisteredNameIsACommandOrRunByName) {
    unregisterAll();
    registerSessionOperations();
    registerEditingOperations();
    const std::set<std::string> byName = {"Drag", "Make sector", "Debug control", "Object allocation",
                                            "Placement click"};
    std::set<std::string> commandNames;
    for (const commands::Command& c : commands::table()) commandNames.insert(c.name);
    const std::vector<std::string> names = operationNames();
    EXPECT_GT(names.size(), 30u);
    for (const std::string& n : names)
        EXPECT_TRUE(commandNames.count(n) || byName.count(n)) << n;
    for (const std::string& n : byName) EXPECT_TRUE(hasOperation(n)) << n;
    unregisterAll();
}

}  // namespace
