// What the panels share: the settings they read, messages, prompts and the
// refresh of the LineDef display records after a height or vertex change.
#pragma once
#include <string>

#include "editor/map/em_map.h"

namespace panels::detail {

inline em_map::Store& st() { return em_map::store(); }
bool proMode();
// Edit rows do nothing in full-screen layout when the configuration says so.
bool editingLocked();

// Text-list message n as an error of the pending message.
void refuse(int textNumber);
void refuse(const std::string& titleAndText);
// The mends' refusals: notices.
void refuseNotice(const std::string& titleAndText);

// The number entry preset with `value`; false when left with Escape.
bool askNumber(const std::string& prompt, int& value);
// A box with a text and "Cancel" / "Yes"; true for Yes.
bool askGoOn(const std::string& title, const std::string& text, const std::string& help);

std::string nameText(const em_map::LumpName8& n);
bool oneSided(const em_map::LineDef& l);
// The Euclidean length of a LineDef.
double lineLength(const em_map::LineDef& l);
// The sector of a SideDef; -1 for no (live) SideDef.
int sectorOfSide(int side);
// Recomputes the display record of every LineDef with sector s on a side.
void refreshSectorLines(int s);
// The map changed: redraw it and the panel.
void changed(int object);

}  // namespace panels::detail
