// The random-input (monkey) run of the editor: a seeded generator of headless
// scripts, the small damaged maps it runs on beside Freedoom's, the run of the
// real launcher and editor on one script, and the shrinking of a script that
// finds a fault down to the lines that still find it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace monkey {

namespace fs = std::filesystem;

// A headless script of `steps` steps: keys of the editor's key table, menu
// letters and what follows them, mouse moves, clicks and drags over the
// whole screen, Insert and Delete in every edit mode, saves. The same seed
// gives the same script. Keys that hand the editor over to another program
// (the builds, play map, quit) are left out: a run stays in the editor.
std::vector<std::string> generateScript(std::uint32_t seed, int steps);

// A working directory the editor can start in: the configuration, the
// compiled data set (from Freedoom's DOOM II) and the maps to edit.
struct Workspace {
    fs::path dir;
    fs::path binDir;
    // Builds it from the programs in `binDir` and the data sources in
    // `dataSources`; false with the reason in `error` (Freedoom missing, a
    // failed data-set build).
    bool prepare(const fs::path& binDir, const fs::path& dataSources, std::string& error);
};

// The maps a run can start on, as PWAD file names in the workspace: Freedoom
// II's MAP01, then small maps with damage (references to missing objects,
// zero-length and doubled LineDefs, no things, the fewest records a map may
// have). Written by Workspace::prepare.
const std::vector<std::string>& fixtureNames();
bool writeFixtures(const fs::path& dir, std::string& error);

// What one run found: nothing, or a fault with a short signature (the
// sanitizer's or the fatal exit's first line, a crash, a hang).
struct Outcome {
    bool fault = false;
    std::string signature;
    std::string output;
};

// Where a run starts: the map, and the machine's settings as environment
// words (less conventional memory, no XMS) that drive the low-memory paths.
struct Start {
    std::string fixture;
    std::string env;
};
// The start of seed n's run: the maps and settings in turn.
Start startFor(std::uint32_t seed);

// Runs the launcher and editor in a fresh copy of the workspace from `start`
// with the script; a run longer than `timeoutSeconds` is a hang.
Outcome runScript(const Workspace& ws, const Start& start, const std::vector<std::string>& lines,
                  int timeoutSeconds = 120);

// Removes lines while `stillFails` holds for the rest (at most `budget`
// tries); returns the shortest script found.
std::vector<std::string> shrink(std::vector<std::string> lines,
                                const std::function<bool(const std::vector<std::string>&)>& stillFails,
                                int budget);

// A kept script: "# fixture: NAME" on its first line, "# env: WORDS" when
// the run had settings, comments, then the script.
std::string keptScript(const Start& start, const std::vector<std::string>& lines, const std::string& note);
bool readKeptScript(const fs::path& file, Start& start, std::vector<std::string>& lines);

}  // namespace monkey
