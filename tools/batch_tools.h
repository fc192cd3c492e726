// The three small programs the launcher's batch files call: TARVOFLG sets the
// shared block's flags and reports a build's outcome, KEYPUSH types ahead for
// the next program, VIDRESET brings the text screen back to 80 by 50.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "launcher/shared_block.h"

namespace tarvo {

// TARVOFLG's keyword (parameter 3) and value (parameter 4) applied to an
// opened block. Keywords are compared exactly; an unknown one changes nothing.
void applyFlagKeyword(SharedBlock& block, std::string_view keyword, std::string_view value);

// The whole of TARVOFLG: "segment offset keyword [value]". Returns the exit code.
int runTarvoflg(const std::vector<std::string>& params);

// KEYPUSH's text: the words joined by single spaces (at most 255 characters),
// every "!" made a carriage return.
std::string keypushText(const std::vector<std::string>& params);
// Replaces the BIOS keyboard buffer by the text, one key per character with
// no scan code. The ring holds 15 keys; a longer text keeps its first 15.
constexpr std::size_t kKeyBufferKeys = 15;
void stuffKeyboard(std::string_view text);

// VIDRESET: the terminal reset and the request for 80 by 50 when the standard
// output is a terminal; nothing otherwise.
void resetVideo();

}  // namespace tarvo
