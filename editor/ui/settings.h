// The small settings dialogs of the toolkit: grid and snap sizes, snap
// options, Preferences and the palette.
#pragma once
#include <string>

#include "common/config_record.h"

namespace ui {

// Grid/snap sizes; returns whether an index changed.
bool gridSnapDialog(tarvo::ConfigRecord& config);
// Snap options; "cancel" restores the bits as they were. Returns whether
// the bits changed.
bool snapOptionsDialog(tarvo::ConfigRecord& config);
// Preferences; mouse values are applied at once, and the configuration is
// written (hooks().saveConfig) when the box closes.
void preferencesDialog(tarvo::ConfigRecord& config, const std::string& paletteFile);
// Palette; "cancel" restores all 16 slots, Enter writes the palette file.
// Returns whether the file was written.
bool paletteDialog(const std::string& paletteFile);
// One slot's adjustment; Enter keeps, Escape restores. Returns whether kept.
bool adjustColourDialog(int slot);
// Writes the 48-byte palette file beside the old one and renames it over.
bool writePaletteFile(const std::string& path, const tarvo::Palette& palette);

// The grid or snap index one step on, wrapping round.
int stepGridIndex(int index, int step);  // 4..8
int stepSnapIndex(int index, int step);  // 1..6

}  // namespace ui
