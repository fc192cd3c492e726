// TARVOSYS, the map editor, started by TARVO with the shared block's address.
#include <string>
#include <vector>

#include "editor/document/document.h"
#include "editor/shell/editor_session.h"
#include "editor/shell/main_loop.h"
#include "editor/shell/operations_wiring.h"
#include "editor/shell/startup.h"
#include "editor/shell/startup_wiring.h"

int main(int argc, char** argv) {
    using namespace tarvo::shell;
    // The session's one document.
    doc::Document& d = doc::current();
    connectStartup();
    runStartup(std::vector<std::string>(argv + 1, argv + argc));
    registerSessionOperations(d);
    registerEditingOperations();
    startEditorScreen(d);
    runMainLoop(d);
}
