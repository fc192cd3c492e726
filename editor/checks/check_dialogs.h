// The checks as the user meets them: a run over the loaded map with the
// editor's catalogues, the "Error found" box, the error list window and the
// checking options of Preferences.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/wad.h"
#include "editor/checks/check_run.h"

namespace checks {

// What the checks need from the editor around them.
struct Hooks {
    // The live configuration record (the check switches and the Long-Wall
    // length live there); empty: the defaults.
    std::function<tarvo::ConfigRecord*()> config;
};
Hooks& hooks();

// The context of a run over the loaded map: the configuration's switches,
// the game, the thing catalogue, the wall textures and flats of the data set.
Context editorContext();

// The flats a WAD holds: the lumps between its F_START (or FF_START) and
// F_END (or FF_END) markers.
std::vector<std::string> flatNames(const wad::WadFile& w);

// Switches the edit mode to the object's type, moves the view to the object
// and selects it. False for the map and SideDefs, or an object not in use.
bool showObject(int type, int number);

// A run in interactive mode, wired to the screen: each error moves the view
// and waits in the "Error found" box.
Run interactiveRun();

// The menu commands.
void runGroup(int (*group)(Run&, const Context&), const std::string& completion);
void quickCheck();      // F5
void checkAllCommand(); // Ctrl-F5
void sectorIntegrity();
void errorList();       // Ctrl-L

// The error list's window over a finished list-mode run. Returns the
// entry chosen (its object shown), or -1 when the list was closed.
int errorListWindow(const Run& run);
// The text of an entry line: the type code, the number, the short text.
std::string entryLine(const Finding& f);
// The heading: "1 error found:", "2 errors found:".
std::string listHeading(int n);

// "Checking options": edits the check switches and the Long-Wall length.
void checkingOptions(tarvo::ConfigRecord& config);

}  // namespace checks
