// MAPCONV: DOOM I to DOOM II PWAD converter.
#include <string>
#include <vector>

#include "mapconv/mapconv.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return mapconv::run(args);
}
