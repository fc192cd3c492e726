// Teleporters: a pair of 64 by 64 pads (one or two way), or an existing
// LineDef made to teleport to a destination in a clicked sector.
#pragma once
#include <string>

namespace construct {

struct PadOptions {
    bool twoWay = true;
    int firstAngle = 90, secondAngle = 90;
    std::string flat = "GATE3";
    bool ceiling = false;
    int sectorType = 8;
};
PadOptions padOptions();
void storeOptions(const PadOptions& o);

// The pad's square around (x, y) lies in one sector.
bool padFits(long x, long y);
// "first^pad", "telpt.^pad", "second^pad" or "destination".
std::string padPrompt(int stage);
// Builds both pads; false (message set, map unchanged) when refused.
bool buildPads(long x1, long y1, long x2, long y2, const PadOptions& o);

// The LineDef teleporter to a destination at (x, y); `angle` for a new
// destination thing. False when nothing was made.
bool buildLineTeleporter(int line, long x, long y, int angle);

void teleporterCommand();
void lineTeleporterClick(int line, int x, int y);
bool padsClick(int x1, int y1, int x2, int y2);

}  // namespace construct
