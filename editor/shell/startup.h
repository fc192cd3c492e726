// The editor's start-up: the launcher check, the machine checks, the argument
// list, the configuration and what follows it, up to the first map. The steps
// that belong to the WAD list, the data files, the map store and the screen
// are called through StartupSteps, which those modules fill in; a step left
// empty is skipped.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_record.h"
#include "editor/shell/command_line.h"

namespace tarvo::shell {

inline constexpr std::string_view kVersionLine = "Tarvo v1.40";

struct EditorStartup {
    bool overrideMode = false;
    CommandLine args;            // debug, quiet and the other options
    bool xmsAvailable = false;
    bool autoLoad = false;
    std::string configName = "TARVO.CFG";
    ConfigRecord config{};
    bool configLoaded = false;   // false: the configuration is never written back
    Palette palette{};
    std::string gameName = "unknown";
    int mapNumber = 0;
    bool mapBuilt = false;
    bool startupIncomplete = true;
    // Working state taken from the configuration.
    int editMode = 1;
    int zoom = 100;
    int viewX = 32767, viewY = 32767;
    int gridIndex = 7, snapIndex = 4;
    bool enhanceMap = false;
    bool swapMouseButtons = false;
    // The default thing of new things.
    int thingType = 3001, thingAngle = 90, thingFlags = 7;
    bool heretic() const { return gameName == "HERETIC"; }
};

// A document's start-up state is doc::Document::editorState().

// Where other modules join the start-up. Each is optional.
struct StartupSteps {
    // Machine checks: the display backend can start; it has a pointer.
    std::function<bool()> displayAvailable;
    std::function<bool()> mousePresent;
    // The WAD list: a file argument, the ADD file, the IWAD entry, the PWADs.
    std::function<void(const std::string& name)> addCommandLineFile;
    std::function<bool()> iwadGiven;
    std::function<void(const std::string& addFile)> readAddFile;
    std::function<void(const std::string& iwadPath)> setIwad;
    std::function<std::vector<std::string>()> pwadNames;
    // "/D": writes the listing; returns a fatal message or empty.
    std::function<std::string(const std::string& letters)> listDirectory;
    // Pointer shape and fonts; returns a fatal message or empty.
    std::function<std::string()> loadScreenFiles;
    std::function<void()> autoLoadNewestPwad;
    // Directory, clock and data-file checks (may hand over to TARVOCFG).
    std::function<void()> checkDataFiles;
    std::function<void()> loadDataFiles;
    std::function<void()> buildResourceIndex;
    std::function<void()> checkPatchIndex;
    std::function<void()> chooseFirstMap;
    std::function<void()> finishCatalogues;
    std::function<void()> loadMap;
    // Text string n of the message text.
    std::function<std::string(int)> messageText;
    // The number of the map in the store once one is loaded (the restart
    // arguments' "/P"); the start-up's own choice until then.
    std::function<int()> currentMapNumber;
};

StartupSteps& startupSteps();

// The whole start-up from the program's own parameters. Returns when the
// first map is loaded (or when this stage of the editor has nothing more to
// do); every other ending goes through the fatal exit or a hand-over.
void runStartup(const std::vector<std::string>& params);

// Pieces of the start-up, for the program and its tests.
// Reads the configuration or asks what to do without one; returns when a
// configuration has been read.
void readConfiguration(EditorStartup& s);
std::vector<std::string> startupReport(const EditorStartup& s, int pwadCount);
// The build result the launcher left in runParams.
void takeBuildResult(EditorStartup& s, std::string_view runParams);

// Stores the view, edit mode, grid, snap and "Enhance map" into the record
// and writes the configuration file; nothing is written before a
// configuration was read. A failed write queues "File\Error writing to
// config file.". The file-chooser order lives in the record already.
bool saveConfiguration(EditorStartup& s);

// The hand-over to another program through the launcher at start-up: the
// restart arguments, the command for the command processor, the flags, the
// console report and the Scroll Lock confirmation; the editor then ends.
void handOver(std::string_view program, std::string_view params, std::string_view flagText);
// The restart arguments written into the block at a hand-over; a list longer
// than the block's 255 characters is refused by the hand-over, never cut.
std::string restartArguments(const EditorStartup& s, std::string_view currentArgs, std::string_view flagText,
                             const std::vector<std::string>& pwads);
// The command processor's parameters: "/C", the program and the parameters,
// each word quoted for the shell.
std::string commandParameters(std::string_view program, std::string_view params);

}  // namespace tarvo::shell
