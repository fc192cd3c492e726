// The swap files of an editor run, closed and deleted together before every
// hand-over and at quit: WALLSWAP.$$$, EXTRSWAP.$$$, MAPDSWAP.$$$ and
// BACKSWAP.$$$.
#pragma once

namespace em_map {

// Creates MAPDSWAP.$$$ in the current directory (when the data files are
// opened at start-up); returns a DOS error code.
int openMapSwapFile();
void closeAndDeleteSwapFiles();

}  // namespace em_map
