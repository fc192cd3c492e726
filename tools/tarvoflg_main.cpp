// TARVOFLG: sets the launcher's flags from a batch file and reports builds.
#include <string>
#include <vector>

#include "tools/batch_tools.h"

int main(int argc, char** argv) {
    return tarvo::runTarvoflg(std::vector<std::string>(argv + 1, argv + argc));
}
