// TARVO, the launcher the user starts.
#include <string>
#include <vector>

#include "launcher/launcher.h"

int main(int argc, char** argv) {
    std::vector<std::string> params(argv + 1, argv + argc);
    return tarvo::runLauncher(params);
}
