#include "editor/viewer/viewer.h"

namespace viewer {

bool view(int, std::string&, int&, int&, int, int) { return false; }

}  // namespace viewer
