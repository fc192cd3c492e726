// Sector styles: the current style filled from the map (grab), painted onto
// a sector or a wall (texture style), and the styles file kept (edit
// styles: add, delete, and in sectors mode arrange).
#pragma once
#include <functional>

#include "editor/wad/datafiles.h"

namespace construct {

// The current style as a style record (no name).

void grabStyle();
void textureStyle();
void editStyles();

// The style chooser (a seam for tests; empty: the catalogue's chooser).
std::function<int(datafiles::StyleRecord&)>& styleChooser();
// The name entry of "Add style" (a seam for tests; empty: the toolkit's entry).
std::function<std::string()>& styleNameEntry();

}  // namespace construct
