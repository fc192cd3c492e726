#include "editor/view/edit_ops.h"

namespace edit {

Settings& settings() { static Settings s; return s; }
void applyConfig(const tarvo::ConfigRecord& config) {
    settings().snapFlags = config.snapFlags;
    settings().verifySectorOps = config.verifyOperations != 0;
    settings().proMode = config.proMode != 0;
}
NewSectorDefaults& newSectorDefaults() { static NewSectorDefaults d; return d; }
em_map::Thing& defaultThing() { static em_map::Thing t{0, 0, 90, 1, 7}; return t; }
int& constructionInProgress() { static int c = 0; return c; }
void resetState() {
    settings() = Settings{};
    newSectorDefaults() = NewSectorDefaults{};
    defaultThing() = em_map::Thing{0, 0, 90, 1, 7};
    constructionInProgress() = 0;
}
Hooks& hooks() { static Hooks h; return h; }

void addSplit(int, int) {}
void deleteMerge() {}
void deleteSelection() {}
bool deleteObject(int, int) { return false; }
bool splitLineDef(int) { return false; }
bool vertexBreak(int) { return false; }
bool squareSector(int&, int, int, bool) { return false; }
int sectorAtPoint(int, int) { return kNoObject; }
bool deleteSector(int) { return false; }
void flipLineDef(int) {}
int snap(int c) { return c; }
TextureNeeds textureNeeds(int) { return {}; }
TextureNeeds textureNeeds(const em_map::LineDef&) { return {}; }
void textureFixUp(const em_map::LineDef&) {}
void mergeCoincidentVertex(int, const std::vector<int>&) {}
void mergeCoincidentVertex(int) {}
void afterMove(const std::vector<int>&, const std::vector<int>&) {}
void afterMove(const std::vector<int>&) {}
void mergeCoincidentLineDefs(int, int) {}
bool makeSectorFromSelection() { return false; }
void newMap() {}
bool roomFor(int, int, int, int, int) { return true; }

}  // namespace edit
