// CFGSET: writes a configuration file from FIELD=VALUE words.
#include <string>
#include <vector>

#include "tools/config_setter.h"

int main(int argc, char** argv) {
    return tarvo::runConfigSetter(std::vector<std::string>(argv + 1, argv + argc));
}
