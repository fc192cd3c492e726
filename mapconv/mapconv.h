// MAPCONV: renames the level markers of a PWAD between DOOM I names (ExMy)
// and DOOM II names (MAPxx), in place; no lump data is touched.
#pragma once
#include <string>
#include <vector>

namespace mapconv {

// Runs MAPCONV with the arguments after the program name; returns the exit
// status (0 done, 1 usage or error).
int run(const std::vector<std::string>& args);

// The file name MAPCONV shows: upper case, ".WAD" added when the name has
// no extension.
std::string wadFileName(const std::string& name);

// The file name MAPCONV opens: the name as given (".WAD", or ".wad" for a
// lower-case name, added when it has no extension). The platform takes the
// file of exactly that name when there is one, and a name differing only in
// case only when there is not.
std::string wadFileToOpen(const std::string& name);

}  // namespace mapconv
