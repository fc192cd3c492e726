// The boxes of loading and saving maps: the Open Map grids, the saver's
// warnings and questions (the save prompt, Save as PWAD's name, Rename
// map's number) drawn with the toolkit.
#pragma once
#include <functional>
#include <string>

#include "editor/map/map_open.h"
#include "editor/map/map_save.h"

namespace mapDialogs {

// What the grid shows while the pointer is over a button.
struct GridText {
    em_map::Game game = em_map::Game::Doom2;
    std::function<std::string(int mapNumber)> title;  // the map-title list
    std::function<std::string(int wad)> shortName;    // the WAD list's short names
};

// Draws an Open Map grid and waits for a button. Returns the chosen button
// ("other" included), or nullptr for "cancel"/Escape; Escape is ignored
// when the grid has no "cancel" button.
const em_map::GridButton* chooseFromGrid(const em_map::OpenMapGrid& grid, const GridText& text);

// One of the saver's boxes: title, size, lines (the rest wrapped after the
// first when asked) and its buttons. "S" answers "save as.." in the boxes
// without that button too.
em_map::Answer showSaveBox(const em_map::SaveBox& box);

// The saver's questions asked through the toolkit.
em_map::SaveUi saveUi();

// Load PWAD map from WAD `w`: the save prompt, the grid, the load. True
// when a map was loaded.
bool openMap(em_map::SaveContext& save, const em_map::MapSource& source, int w, const GridText& text);

// The save prompt; true when the caller may go on (saved, or "No").
bool savePrompt(em_map::SaveContext& ctx);
// Save as PWAD with its name prompt.
em_map::SaveResult saveAsPwad(em_map::SaveContext& ctx);
// Save (F2), with its warnings.
em_map::SaveResult save(em_map::SaveContext& ctx, bool timed = false);
// Rename map: the number box for the game.
void renameMap(em_map::SaveContext& ctx);

// The file chooser: lists `directory` for the extension ("WAD", "CFG") and
// returns the chosen file joined with the directory it was chosen in, or
// "" for Escape or an empty listing.
struct ChooserOptions {
    std::string directory;
    std::string extension = "WAD";
    bool listDirectories = false;
    bool* sortByTime = nullptr;  // the run's setting, switched by "Name"/"Time"
    const rescinfo::WadList* list = nullptr;  // files in it are not deleted
    std::function<std::string(int n)> message;  // the message text's entries
};
std::string fileChooser(const ChooserOptions& options);
// Where entry i of the chooser stands inside a box at (left, top).
// Open map file: the save prompt, the chooser over the options' directory
// (the PWAD directory) for "WAD", then the map of the chosen WAD. True when
// a map was loaded.
bool openMapFile(em_map::SaveContext& save, rescinfo::WadList& list, const ChooserOptions& options);
inline int chooserEntryX(int left, int i) { return left + 10 + 130 * (i / em_map::kChooserRowsPerColumn); }
inline int chooserEntryY(int top, int i) { return top + 24 + 12 * (i % em_map::kChooserRowsPerColumn); }

}  // namespace mapDialogs
