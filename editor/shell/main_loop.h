// The editor's main loop: each pass polls the input, runs one command through
// the dispatcher and keeps the screen up to date.
#pragma once

namespace doc {
class Document;
}

namespace tarvo::shell {

// Before the first pass: no key, one dispatch that draws the first screen,
// the status box cleared.
void startMainLoop(doc::Document& d);
// One pass of the loop.
void mainLoopPass(doc::Document& d);
// Passes until the program ends (through Quit, a hand-over or the window).
[[noreturn]] void runMainLoop(doc::Document& d);

// Whether an operation has set its own help keyword for the next pass.
void holdHelpKeyword(bool on);

}  // namespace tarvo::shell
