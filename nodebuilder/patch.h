// SALVU patch files: the text form of one level, up to eight sections
// (THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SEGS, SSECTORS, NODES, SECTORS),
// each a header line and one line per record, separated by lines holding "%".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nodebuilder/wadio.h"

namespace korvex {

// Whether `text` starts (after comment lines) with a patch header line:
// episode - 1, map - 1, section, version.
bool patch_detect(std::string_view text, int& episode, int& map, double& version);

// Whether a header's episode and map fields (each less 1) name a level:
// episode 0..8, map 0..8, or 0..98 for episode 3 (DOOM II's MAPxx).
bool patch_header_in_range(int episode, int map, std::string& error);

// Parses the file's text and loads the sections whose position bit is in
// `mask` into entries markerIndex + section. Every section number and every
// record line is checked; a bad one fails with the line number in `error`.
// Afterwards the file's episode and map are the level's (1-based).
bool patch_read(WadFile& file, int markerIndex, std::uint32_t mask, std::string& error);

// The text of the level whose marker is `markerIndex` in `input`: sections
// 1 to 8, lines ended by CR LF.
std::string patch_text(const WadFile& input, int markerIndex);

// Writes patch_text to `output`'s file (beside it, then renamed over it).
bool patch_write(WadFile& output, const WadFile& input, int markerIndex, std::string& error);

}  // namespace korvex
