// KEYPUSH: types its words ahead into the keyboard buffer ("!" is Enter).
#include <string>
#include <vector>

#include "tools/batch_tools.h"

int main(int argc, char** argv) {
    tarvo::stuffKeyboard(tarvo::keypushText(std::vector<std::string>(argv + 1, argv + argc)));
    return 0;
}
