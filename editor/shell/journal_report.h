// The debug control panel's journal report: the trace journal of the run in a
// box, oldest entry first, numbered as the fatal exit prints it.
#pragma once
#include <string>
#include <vector>

#include "editor/shell/fatal.h"

namespace tarvo::shell {

// "15: text" down to " 1: text" (1 is the newest).
std::vector<std::string> journalReportLines(const DebugJournal& j);
// Shows the report and waits for OK.
void journalReport();

}  // namespace tarvo::shell
