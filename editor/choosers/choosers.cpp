#include "editor/choosers/choosers.h"

namespace choosers {

int chooseAngle(int current) { return current; }
int chooseThing(int current) { return current; }
int chooseSectorStyle(datafiles::StyleRecord&) { return 0; }
int chooseSectorType(int current) { return current; }
int chooseAction(int current) { return current; }
void chooseFlat(std::string&) {}
void chooseWallTexture(std::string&, int&, int&, int, int) {}

}  // namespace choosers
