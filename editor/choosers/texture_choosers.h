// The flat and wall texture choosers, given their lists, and the layout
// rules they size their windows by.
#pragma once
#include <string>
#include <vector>

#include "editor/choosers/chooser_list.h"
#include "editor/viewer/game_graphics.h"
#include "editor/wad/datafiles.h"

namespace choosers {

// Whether a flat name is a frame of one of the game's flat animations.
using viewer::isAnimatedFlat;

// The wall chooser's window for a list of `textures` names (the entry
// "- (none)" comes after them): columns = int(sqrt(N / 5)) with N = textures
// + 2, at least 1 and at most 8; rows = int(N / columns + 0.99), fewer with
// pages when the window would not fit the screen.
struct WallWindow {
    ListLayout layout;
    int width = 0, height = 0;
};
WallWindow wallWindow(int textures);

// The flat chooser's fixed window of the game.
struct FlatWindow {
    ListLayout layout;
    int width = 0, height = 0;
};
FlatWindow flatWindow(int engine, int flats);

// Lists of wall textures: 0 the game's, 1 those the loaded PWADs add (may be empty).
struct WallLists {
    std::vector<std::string> names[2];
};
WallLists editorWallLists();

// The choosers over given lists; the viewer is not asked.
enum class ListEnd { Chosen, Cancelled, Viewer };
ListEnd chooseFlatFrom(const std::vector<datafiles::FlatRecord>& flats, int engine, std::string& name);
ListEnd chooseWallFrom(const WallLists& lists, int engine, std::string& name);

}  // namespace choosers
