#include "editor/shell/operations.h"

#include <gtest/gtest.h>

#include <set>

#include "editor/commands/commands.h"
#include "editor/document/document.h"
#include "editor/view/view.h"
#include "editor/shell/editor_session.h"
#include "editor/shell/operations_wiring.h"

using namespace tarvo::shell;

namespace {

// Every registered operation is reached from the command table, except the
// few the dispatcher and the main loop run by name: a misspelt name would
// leave its command showing "Not implemented yet.".
TEST(Operations, EveryRegisteredNameIsACommandOrRunByName) {
    unregisterAll();
    doc::ScopedDocument session;
    registerSessionOperations(session.document());
    registerEditingOperations();
    std::set<std::string> byName = {"Drag", "Make sector", "Debug control", "Object allocation", "Placement click"};
    // The dispatcher runs the object panel's rows by their row number.
    for (int row = 1; row <= 20; ++row) byName.insert("Object panel row " + std::to_string(row));
    std::set<std::string> commandNames;
    for (const commands::Command& c : commands::table()) commandNames.insert(c.name);
    const std::vector<std::string> names = operationNames();
    EXPECT_GT(names.size(), 30u);
    for (const std::string& n : names)
        EXPECT_TRUE(commandNames.count(n) || byName.count(n)) << n;
    for (const std::string& n : byName) EXPECT_TRUE(hasOperation(n)) << n;
    unregisterAll();
}

// An operation gets the active document; the older form without it still runs.
TEST(Operations, RunOnTheActiveDocument) {
    unregisterAll();
    doc::ScopedDocument d;
    doc::Document* seen = nullptr;
    registerOperation("Grid on/off", [&](doc::Document& on) {
        seen = &on;
        on.view().grid = !on.view().grid;
    });
    int plain = 0;
    registerOperation("Center map", [&] { ++plain; });
    const bool grid = doc::current().view().grid;
    EXPECT_TRUE(runOperation("Grid on/off"));
    EXPECT_EQ(seen, &d.document());
    EXPECT_NE(doc::current().view().grid, grid);
    EXPECT_TRUE(runOperation("Center map"));
    EXPECT_EQ(plain, 1);
    unregisterAll();
}

}  // namespace
