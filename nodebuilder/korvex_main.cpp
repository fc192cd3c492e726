// KORVEX: builds the nodes, BLOCKMAP and REJECT of the levels in a WAD or
// SALVU patch file, transforms levels and manages WAD resources.
#include <string>
#include <vector>

#include "nodebuilder/korvex.h"
#include "platform/memory.h"

int main(int argc, char** argv) {
    platform::memory::keepHeapLean();
    std::vector<std::string> args(argv, argv + argc);
    return korvex::run(args);
}
