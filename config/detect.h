// Game detection and the entries typed into the form: which game the game
// directory holds, the search for it on the disk, and the checks every typed
// directory, program, PWAD and parameter text passes before it is kept.
#pragma once
#include <string>
#include <string_view>

#include "config/disksearch.h"
#include "config/session.h"

namespace tarvocfg {

// ASCII upper case, as DOS names are compared.
std::string upperCase(std::string_view text);

// The game's name in labels: "DOOM", "DOOM2", "HERETIC", or "Game" with none
// (the long "DOOM/DOOM-II/HERETIC" does not fit the label).
std::string labelGameName(int engine);

// Sets the game from the IWAD in the game directory (DOOM2.WAD before
// DOOM.WAD before HERETIC.WAD, any case): the construction textures, the
// executable and the status text follow. The data set is marked in any case.
int detectGame(Session& s);

// How a path found or created is kept in the record: relative to the current
// directory when it lies inside it, else absolute; "" when it does not fit.
std::string storedPath(std::string_view path);
std::string parentDirectory(std::string_view path);
std::string joinPath(std::string_view directory, std::string_view name);

// A typed entry: kept when `accepted`, else the old value stays. `message`
// goes to the status line either way.
struct Entry {
    bool accepted = false;
    std::string message;
};

// A directory: separators tidied, trailing one removed; it must be enterable.
// Empty means the current directory when `emptyIsCurrent`.
Entry normaliseDirectory(std::string_view typed, bool emptyIsCurrent, std::string& out);

Entry enterGameDirectory(Session& s, std::string_view typed);
Entry enterDataDirectory(Session& s, std::string_view typed);
Entry enterPwadDirectory(Session& s, std::string_view typed);
Entry enterGameProgram(Session& s, std::string_view typed);
Entry enterGameParameters(Session& s, std::string_view typed);
// A PWAD for the ADD list; `out` is the name to add.
Entry enterPwad(Session& s, std::string_view typed, std::string& out);

// The interactive searches of the game directory line (the game's IWAD, the
// next copy each time) and of the PWAD directory line (a directory of WADs).
Entry findGame(Session& s);
// After a configuration is created: the game's program looked for in the
// directories of a search list (PATH, ":"-separated), its DOS names in the
// order of the search preference, then the Linux ports' names. A directory
// counts only when the game detection finds an IWAD there; then it becomes
// the game directory and the program found the game program. Otherwise
// nothing changes.
Entry findGameOnPath(Session& s, std::string_view searchList);
Entry findPwadDirectory(Session& s);

// The disk search as the form and the installation run it: progress on the
// status line, Escape stops (`stopped` then set).
std::string searchWithStatus(Session& s, std::string_view name, int occurrence,
                             SearchKind kind = SearchKind::File, bool* stopped = nullptr);

}  // namespace tarvocfg
