// TARVOSYS, the map editor, started by TARVO with the shared block's address.
#include <string>
#include <vector>

#include "editor/shell/fatal.h"
#include "editor/shell/startup.h"
#include "editor/shell/startup_wiring.h"
#include "platform/console.h"
#include "platform/display.h"

int main(int argc, char** argv) {
    using namespace tarvo::shell;
    connectStartup();
    runStartup(std::vector<std::string>(argv + 1, argv + argc));
    // Graphics and the main loop join here as they arrive; until then the
    // editor ends after its start-up as one that quits normally does: the
    // flags are clear, so the launcher runs nothing more.
    platform::display::stop();
    platform::console::endLineIfNeeded();
    // A notice queued at start-up (a failed build) would be shown by the main
    // loop; without one it must not be lost.
    if (!pendingMessage().empty()) {
        platform::console::writeLine("Warning string:");
        platform::console::writeLine(pendingMessage());
    }
    endProgram(0);
}
