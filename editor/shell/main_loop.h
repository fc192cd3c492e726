// The editor's main loop: each pass polls the input, runs one command through
// the dispatcher and keeps the screen up to date.
#pragma once

namespace tarvo::shell {

// Before the first pass: no key, one dispatch that draws the first screen,
// the status box cleared.
void startMainLoop();
// One pass of the loop.
void mainLoopPass();
// Passes until the program ends (through Quit, a hand-over or the window).
[[noreturn]] void runMainLoop();

// Whether an operation has set its own help keyword for the next pass.
void holdHelpKeyword(bool on);

}  // namespace tarvo::shell
