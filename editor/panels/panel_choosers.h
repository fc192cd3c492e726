// The choosers the panels open, as a table of functions: the editor's own
// choosers by default; tests put their own answers in.
#pragma once
#include <functional>
#include <string>

#include "editor/wad/datafiles.h"

namespace panels {

struct ChooserTable {
    std::function<int(int current)> angle;
    std::function<int(int current)> thing;
    std::function<int(datafiles::StyleRecord& style)> sectorStyle;
    std::function<int(int current)> sectorType;
    std::function<int(int current)> action;
    std::function<void(std::string& name)> flat;
    std::function<void(std::string& name, int& xOffset, int& yOffset, int spaceHeight, int wallWidth)> wallTexture;
};
ChooserTable& chooserTable();
// Back to the editor's own choosers.
void useEditorChoosers();

}  // namespace panels
