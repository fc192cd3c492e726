// The viewer: the game's wall textures, flats, sprites and patches shown in
// the game's palette in the 320x200 256-colour mode, for browsing and for
// picking a name for the choosers.
#pragma once
#include <string>

namespace viewer {

// Requested modes: picking a wall texture or a flat, or browsing starting
// in the wall, floor, sprite or patch mode.
enum RequestedMode : int {
    kPickWall = 0,
    kPickFlat = 1,
    kBrowseWalls = 10,
    kBrowseFlats = 11,
    kBrowseSprites = 12,
    kBrowsePatches = 13,
};

// Runs the viewer. On a pick the chosen name (an animated flat normalised
// to its first frame) is written into `name`; the offsets may be moved with
// the numeric keys while picking a wall texture, and Escape restores them.
// False only when the viewer could not run (memory, or the first image
// failed to show); the editor's screen is then as it was.
bool view(int requestedMode, std::string& name, int& xOffset, int& yOffset, int wallWidth, int spaceHeight);

}  // namespace viewer
