// Joins the editor's modules to its start-up: the WAD list and resource
// index, the data files and catalogues, the map store's loader, and the
// screen files. TARVOSYS calls connectStartup() once before runStartup().
#pragma once
#include <cstdint>
#include <string>

namespace tarvo::shell {

void connectStartup();

// The WAD-list index the first map was chosen from (0 for the IWAD).
int firstMapWad();

// Whether the patch index's trailer (a zero flag and the IWAD's size)
// matches the IWAD it is used with; the trailer is the last 8 bytes.
bool patchIndexCurrent(std::int32_t flag, std::int32_t builtSize, std::int64_t iwadSize);

// The lines "Missing data file: X " / "Outdated file: X " as the start-up
// check writes them, and the debug framing around them.
std::string dataCheckText(bool debug, const std::string& message);

}  // namespace tarvo::shell
