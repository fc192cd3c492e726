// The boxes of the "WAD list" menu: List WADs with its Information and
// Remove buttons, the WAD Information box, Add PWAD file and Write ADD file.
// The list logic lives in wadlist_commands.h; these draw it and take the
// user's answers.
#pragma once
#include <string>

#include "editor/wad/rescinfo.h"

namespace wadDialogs {

// The first text row of List WADs inside a box whose top is `top`.
inline int listFirstRowY(int top) { return top + 24; }

// List WADs. With buttons it waits for Enter or Escape, offering
// Information (I) and Remove (R) on the row picked with the pointer.
// Without buttons the box stays drawn and open: the caller closes it.
void listWads(rescinfo::WadList& list, bool withButtons = true);

// The WAD Information box for entry i (0 the IWAD); waits for OK.
void wadInformation(rescinfo::WadList& list, int i);

// Picks a row of an open List WADs box with the pointer: the row under the
// pointer is outlined until Enter, Escape or a mouse button. Returns the
// row, or -1 when the pick ended outside the rows.
int pickRow(int firstRowY, int rows);

// Add PWAD file: the list without buttons and a name field below it.
// True when a PWAD was added.
bool addPwadFile(rescinfo::WadList& list);

// Write ADD file for the configuration file `configName`. True when the
// user confirmed and the file was written without a DOS error.
bool writeAddFile(rescinfo::WadList& list, const std::string& configName);

}  // namespace wadDialogs
