// Build, play-map and shell-out: every way the editor hands the machine to
// another program through the launcher. The editor never runs a program
// itself: it writes into the shared block what TARVO is to run (the command
// processor with a batch file or TARVOCFG, then the game) and how to start
// the editor again, and ends.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_record.h"

namespace doc {
class Document;
}

namespace tarvo::shell {

// What the launcher is to run: a program for the command processor (empty:
// none), its parameters one argument each (a PWAD named "MY MAP" stays one
// argument), the flag text and the rows of the console report.
struct HandOverRequest {
    std::string program;
    std::vector<std::string> params;
    std::string flagText;
    int rows = 25;
};

// What the hand-overs need from the editor around them. Each may be left
// empty; tests and the start-up run without most of them.
struct BuildPlayHooks {
    // The save prompt of Quit: true when the caller may go on (saved, or No).
    std::function<bool()> savePrompt;
    // Saves the modified map into its PWAD: true when it was saved.
    std::function<bool()> saveMap;
    // The editing state let go before the editor ends: every SideDef page
    // released and the swap files closed; `full` (run program) also deletes
    // the swap files and closes the font file.
    std::function<void(bool full)> releaseStore;
    // Copies the current zoom, view centre and edit mode into the document's editorState().
    std::function<void()> storeView;
    // Whether graphics are on, and shutting them down for the console report.
    std::function<bool()> graphicsOn;
    std::function<void()> graphicsOff;
    // The configuration file the user picks for "Load config file" (empty:
    // cancelled).
    std::function<std::string()> chooseConfigFile;
};
BuildPlayHooks& buildPlayHooks();

// playOptions bits and their game parameter words, in bit order.
inline constexpr int kPlayOptionCount = 9;
inline constexpr int kTurboBit = 6;
extern const char* const kPlayOptionWords[kPlayOptionCount];
inline bool deathmatch(unsigned options) { return (options & (1u << 7 | 1u << 8)) != 0; }

// ---- the texts ------------------------------------------------------------

// BUILD.BAT in the data directory when it is there, else "BUILD.BAT".
std::string buildProgramName(const std::string& dataDirectory);
// The build batch file's parameters: the map WAD without its last four
// characters, BUILD or ALTBUILD, the map number (0 for DOOM and HERETIC),
// the block's segment and offset, then the user's build parameters.
std::vector<std::string> buildParameterWords(const std::string& mapWad, bool alternative, int mapNumber,
                                             bool doom2, std::uint32_t segment, std::uint32_t offset,
                                             const std::string& userParameters);
// The warp text: "E M" digits or the DOOM II map number, the option words,
// "-nodes 1" in deathmatch and "-turbo N" when the scale is not 100.
std::string warpText(bool doom2, int mapNumber, unsigned options, int turboScale);
// The game's arguments: the user's game parameters, "-file" unless they
// have it, the PWADs, then "-devparm -warp" + warp text + "-skill" + skill.
std::vector<std::string> playParameterWords(const std::string& gameParameters, const std::vector<std::string>& pwads,
                                            const std::string& warp, int skill);
// The words as one parameter string for the launcher (which splits it again):
// words holding blanks are put in double quotes. False for a word that
// cannot be written so (an empty word, or one holding a double quote).
bool playParamsText(const std::vector<std::string>& words, std::string& out);
// RUNPARAM.TXT: one word a line, a word holding blanks in double quotes, as
// the game reads it back. False, with the word in `refused`, for a word the
// game cannot read back whole (a line end, a leading double quote, or a
// double quote beside white space).
bool responseFileText(const std::vector<std::string>& words, std::string& out, std::string* refused = nullptr);
// Play map's thing checks: the pending message, empty when the map may run.
std::string thingCheckMessage(const std::vector<int>& thingTypes, bool deathmatchOn);
// "Load config file"'s new argument list: "/C:" + the name, then the "/"
// options of the old list except /C, /L and /P.
std::string configArguments(const std::string& configName, std::string_view currentArgs);

// ---- the dialogs ----------------------------------------------------------

// "Play-map options": the skill chosen (1..5), 0 for Escape. Toggles and
// the turbo scale are stored into the record as the user changes them.
int playOptionsDialog(ConfigRecord& config);
// "Build Unnecessary": true when the user chose "Build anyway".
bool buildUnnecessaryDialog();

// ---- hand-over ------------------------------------------------------------

// Why the request cannot be handed over (the restart arguments or the
// command would not fit their fields), as a pending message; empty when it
// can.
std::string handOverProblem(const HandOverRequest& request);
// Writes the restart arguments, the command and the flags into the block and
// ends the editor after the console report and the Scroll Lock confirmation.
// Returns only for the flag text "!SUSPEND" (true) or when the request does
// not fit (false, with the pending message set; at start-up that message
// ends the editor instead).
bool handOverRequest(const HandOverRequest& request);
// The full shut-down of the editing state, then the hand-over. Returns as
// handOverRequest does; nothing is shut down when the request does not fit.
bool runProgram(const HandOverRequest& request);
// The console report before the editor ends, for `rows` text lines.
void consoleReport(int rows);
// The Scroll Lock question (when Scroll Lock is on) and the flag text.
void scrollLockConfirmation(std::string_view program, std::string_view flagText);

// ---- the commands ---------------------------------------------------------

// The build batch file and its parameters for the current map; false when
// nothing may be built (an IWAD map, a save that failed).
bool prepareBuild(doc::Document& d, bool alternative, HandOverRequest& out);
// F9 (false) and Alt-F9 (true).
void buildMap(doc::Document& d, bool alternative);
// Ctrl-F9.
void playMap(doc::Document& d);
// "Edit config (TARVOCFG)".
void editConfig();
// "Load config file": the chooser (hook), then the restart with the new file.
void loadConfigFile();
void loadConfigFile(const std::string& configName);
// The map information's "run INFO" button.
void runInfo(doc::Document& d);

}  // namespace tarvo::shell
