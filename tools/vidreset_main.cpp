// VIDRESET: back to an 80 by 50 text screen.
#include "tools/batch_tools.h"

int main() {
    tarvo::resetVideo();
    return 0;
}
