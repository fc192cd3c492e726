// The editor's argument list: the items TARVO put into the shared block,
// their options, and the help texts the editor prints for them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::shell {

class DebugJournal;

struct CommandLine {
    bool debug = false;            // /DEBUG, /%DEBUG
    bool quiet = false;            // /Q, a listing request
    bool swappingDisabled = false; // /S
    bool xmsOff = false;           // /X
    bool largeStore = false;       // /B: the larger map store, for the largest maps
    bool autoLoadDisabled = false; // /L, /M
    bool mapGiven = false;         // /M or /P
    bool restart = false;          // /P: restarted by the launcher after a hand-over
    int mapNumber = 0;             // 0 = not chosen
    bool mapInvalid = false;       // the map text was rejected...
    std::string mapError;          // ...and this was its text
    bool listingRequested = false;
    std::string listingLetters;    // at most 10
    bool configNamed = false;      // /C
    std::string configName = "TARVO.CFG";
    std::vector<std::string> files;  // WAD file names in order (upper-cased)
};

enum class ArgsOutcome {
    Continue,
    MissingParameter,  // a lone "/" (or "-"): message, usage from line 3, exit 0
    Usage,             // "/?": usage, exit 0
    ListingHelp,       // "/D" with "?": listing help, exit 0
};

// The upper-cased list with a separator appended, as the parser sees it.
std::string prepareArgumentList(std::string_view editorArgs);
// Parses the list; every item is added to the journal when it exists. Stops
// at the first item that ends the program.
ArgsOutcome parseArguments(std::string_view editorArgs, CommandLine& out, DebugJournal* journal);

// A map given as ExMy (any text with an "E": the second and fourth
// characters) or as digits; valid from 1 to 32, else `valid` is false.
int parseMapSpecification(std::string_view text, bool& valid);
// For map numbers 1..27: the episode and mission digits.
char episodeDigit(int map);
char missionDigit(int map);

// The name alone when the directory is empty or the name holds ":", else
// the directory, a "\" unless it ends with one, and the name.
std::string joinPath(std::string_view directory, std::string_view name);

// "Load config file": the new argument list, "/C:" and the new name, then
// the earlier "/" options ("-" counts as "/") except /C, /L and /P.
std::string configReloadArguments(std::string_view configName, std::string_view currentArgs);

// "Missing parameter: " with the list's separators shown as spaces.
std::string missingParameterLine(std::string_view editorArgs);
const std::vector<std::string>& usageText();
const std::vector<std::string>& listingHelpText();

}  // namespace tarvo::shell
