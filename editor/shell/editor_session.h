// The editor after its start-up: the screen, the map commands over the WAD
// list (save, open, load, rename), the settings dialogs and the way out
// (Quit, a closed window). Each is registered as an operation for the
// dispatcher.
#pragma once
#include <string>

#include "editor/map/map_save.h"

namespace doc {
class Document;
}

namespace tarvo::shell {

// Starts graphics and input after start-up, takes the view from the
// configuration and the loaded map, and draws the first screen. A failure
// ends the program through the fatal exit with the toolkit's message.
void startEditorScreen(doc::Document& d);

// The palette file: the configuration's name with "PAL" for its last three
// characters.
std::string paletteFileName();

// A save context over the WAD list as it stands now.
em_map::SaveContext& saveContext();

// The save prompt ("Save?"); true when the caller may go on.
bool savePromptBeforeLeaving();

// After a map was loaded or made: the view takes its centre and zoom, the
// selection starts empty and the map is redrawn.
void afterMapChanged(doc::Document& d);

// Quit to DOS (Alt-X): the save prompt, the "Quit" box, then the orderly
// end. Returns when the user cancelled.
void quitToDos();
// A script's part ended: as Quit with the save prompt answered "No".
void quitFromClosedWindow();
// The orderly end: swap files gone, the view into the configuration, the
// configuration written, the quiet exit.
[[noreturn]] void endEditor();

// Back to the console (before a hand-over or at the end).
void leaveGraphics();
// The view, edit mode and display toggles into the configuration record.
void storeView(doc::Document& d);
// The SideDef pages released and the swap files closed and deleted.
void releaseStore(doc::Document& d);

// Registers the operations of this module.
void registerSessionOperations(doc::Document& session);

}  // namespace tarvo::shell
