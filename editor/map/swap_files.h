// The swap files of an editor run, closed and deleted together before every
// hand-over and at quit: WALLSWAP.$$$, EXTRSWAP.$$$, MAPDSWAP.$$$ and
// BACKSWAP.$$$.
#pragma once

#include "editor/wad/rescinfo.h"

namespace em_map {

// Creates MAPDSWAP.$$$ in the current directory (when the data files are
// opened at start-up); returns a DOS error code.
int openMapSwapFile();
void closeAndDeleteSwapFiles();

// Makes the WAD list create WALLSWAP.$$$ (the IWAD's wall textures) and an
// empty EXTRSWAP.$$$ at every open all, and fill EXTRSWAP.$$$ with a PWAD's
// own texture names whenever that PWAD becomes the texture provider (after
// the host's own switch, which loads its texture list).
void connectTextureSwapFiles(rescinfo::Host& host);

}  // namespace em_map
