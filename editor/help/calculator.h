// The tape calculator: a four-function adding machine with a paper tape of
// eight rows, kept for the editor's whole run.
#pragma once
#include "editor/help/tape.h"

namespace help {

// Shows the calculator until the user leaves it: Escape, or Num Lock
// switched off when Num Lock opens the calculator. It does not open while
// the help viewer is open.
void calculator(Tape& tape);

// Draws the calculator's rows and entry into the open box (200 by 150).
void drawCalculator(const Tape& tape);

}  // namespace help
