// The choosers: modal pickers over the map for every value that comes from
// a catalogue. Each receives the current value, shows it in yellow, and
// gives it back unchanged on Escape. After a choice the map view is marked
// for redrawing.
#pragma once
#include <string>

#include "editor/wad/datafiles.h"

namespace choosers {

// Values that match no entry, for callers without a current value; a
// chooser given one returns it on Escape, which the caller takes as cancel.
inline constexpr int kNoType = 32767;
inline constexpr int kNoAction = -1;

// 0, 45, ..., 315, or `current` on Escape.
int chooseAngle(int current);
// The chosen thing type, or `current` on Escape.
int chooseThing(int current);
// The 1-based index of the chosen style with its record in `style`; 0 with
// `style` as it was on Escape or when there are no styles.
int chooseSectorStyle(datafiles::StyleRecord& style);
// The chosen sector type, or `current` on Escape.
int chooseSectorType(int current);
// The chosen action (0 when nothing was highlighted), or `current` on Escape.
int chooseAction(int current);
// The chosen flat's name written into `name`; unchanged on Escape.
void chooseFlat(std::string& name);
// The chosen wall texture written into `name` ("-" for none); the offsets go
// to the viewer when it is used for picking and may come back moved.
void chooseWallTexture(std::string& name, int& xOffset, int& yOffset, int spaceHeight, int wallWidth = 0);

// Connects Find Objects (action, kind of action, sector action, sector
// type, thing type) to these choosers.
void connectFind();

}  // namespace choosers
