// Doors and lifts: an existing sector made into a working door or lift in
// one step, its bounding LineDefs rewritten with the game's specials.
#pragma once
#include <string>

namespace construct {

struct LiftOptions {
    bool fast = false, repeatable = true, useFloor = true;
    std::string sideTexture = "SHAWN2", floorFlat = "FLAT4";
};
struct DoorOptions {
    std::string texture = "BIGDOOR2", sill = "DOORTRAK", bottom = "CEIL5_1";
    int key = 0;  // 0 keyless, 1 blue, 2 yellow, 3 red (green in HERETIC)
    bool close = true, fast = false, movingSill = false;
};

// The options as the configuration holds them (fast only in DOOM II).
LiftOptions liftOptions();
DoorOptions doorOptions();
void storeOptions(const LiftOptions& o);
void storeOptions(const DoorOptions& o);

int liftAction(bool fast, bool repeatable);
int doorAction(int key, bool close, bool fast);

// The builders on sector s (valid); buildDoor refuses a sector with fewer
// than two two-sided LineDefs (false, message set, map unchanged).
void buildLift(int s, const LiftOptions& o);
bool buildDoor(int s, const DoorOptions& o);

// The commands: precondition, dialog, build, options written back.
void liftCommand();
void doorCommand();

}  // namespace construct
