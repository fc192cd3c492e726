// TARVO: owns the shared block and runs the editor in a loop, carrying out
// between two editor runs the command and the game the editor asked for.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/shared_block.h"

namespace tarvo {

// What the launcher runs for one step: a program and its DOS parameter string.
struct LaunchStep {
    std::string program;
    std::string params;
    std::string checkName;  // the name the run check reports
};

// The game step from the block: a batch file (a name ending in "T", as
// ".BAT") goes through the command processor with every word quoted for the
// shell; any other program runs directly with the play parameters.
LaunchStep gameStep(const SharedBlock& block);

// The run check's text for a DOS error of a program run, empty when it ran.
std::string runCheckMessage(int dosError, std::string_view name);

// Right and left Shift, Ctrl and Alt held with Scroll Lock on.
bool exitCombinationHeld(std::uint8_t keyboardFlags);

// The whole launcher; returns the exit code.
int runLauncher(const std::vector<std::string>& params);

}  // namespace tarvo
