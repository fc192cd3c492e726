// The logic of the ways a user picks a map: the Open Map grids (episode grid
// for DOOM and HERETIC, map grid for DOOM II), Open map file and the file
// chooser's listing. The user interface draws the boxes from these models.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/map/map_load.h"
#include "editor/map/map_save.h"
#include "editor/wad/rescinfo.h"

namespace em_map {

// ---- Open Map grids -------------------------------------------------------

struct GridButton {
    int mapNumber = 0;  // 0 for "other"
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string label;  // "`E1`M1", "`7", "reload", "other"; char 7 marks a PWAD
    int wad = 0;        // the WAD that would provide the map
};

struct OpenMapGrid {
    std::string title = "Open Map";
    int x1 = 270, y1 = 110, x2 = 470, y2 = 340;
    std::string text;
    std::vector<GridButton> buttons;
    bool cancelButton = false;  // only when a map is loaded (Escape is ignored otherwise)
    int hoverX = 290, hoverY = 294;
    bool frame = false;         // the frame around the episode grid
    int frameX1 = 300, frameY1 = 153, frameX2 = 448, frameY2 = 286;
};

// The grid for Load PWAD map(w). `mapLoaded`: a map is in the store;
// `currentMap`, `currentWad`: the loaded map and its WAD.
OpenMapGrid episodeGrid(const std::array<int, 33>& mapTable, int w, bool mapLoaded, int currentMap, int currentWad);
OpenMapGrid mapGrid(const std::array<int, 33>& mapTable, int w, bool mapLoaded, int currentMap, int currentWad);

// The two lines shown while the pointer is over a button: the map and its
// title, and the providing WAD's short name (white for a PWAD, grey for the
// IWAD). `title` gives the map-title list's entry for a map number.
struct GridHover {
    std::string line1, line2;
    bool pwad = false;
};
GridHover gridHover(const GridButton& b, Game game, const std::function<std::string(int)>& title,
                    const std::function<std::string(int wad)>& shortName);

// The title the grid shows for a map: the map-title list's entry (text n of
// the text list for DOOM, n + 27 for DOOM II, n + 60 for HERETIC) without
// the map's name in front ("E1M1: Hangar" gives "Hangar"). Empty when the
// list has no such text. `text` reads text n of the list, which has
// `textCount` texts.
std::string mapTitle(int mapNumber, int engine, int textCount, const std::function<std::string(int)>& text);

// Load PWAD map: the save prompt, the grid (asked through `choose`, which
// returns the chosen button or nullptr for cancel), then the load. True when
// a map was loaded.
struct LoadPwadMapHooks {
    std::function<const GridButton*(const OpenMapGrid&)> choose;
    std::function<void(const std::string&)> helpKeyword;
};
bool loadPwadMap(SaveContext& save, const MapSource& source, int w, const LoadPwadMapHooks& hooks);

// ---- Open map file --------------------------------------------------------

enum class OpenFileOutcome {
    Loaded,          // a map of the WAD was loaded
    AlreadyLoaded,   // "Already" "loaded": its lowest map is the current map
    InListNoMaps,    // "In^List," "No^maps"
    NoMaps,          // the WAD has no maps
    NotAdded,        // the WAD could not be opened or added
    NotLoaded,       // the load itself failed (notice pending)
};
// Steps after the file chooser: `fileName` is the chosen name joined with
// the PWAD directory.
OpenFileOutcome openMapFile(rescinfo::WadList& list, const std::string& fileName, const LoadOptions& options = {});

// ---- File chooser ---------------------------------------------------------

struct ChooserEntry {
    std::string name;   // the file or directory name (at most 12 characters shown)
    std::string shown;  // "(parent)" for ".."
    bool directory = false;
    std::uint32_t stamp = 0;
};

struct ChooserListing {
    std::vector<ChooserEntry> entries;
    int message = 0;  // 143 nothing found, 144 more than 120 (first 120 kept)
};

inline constexpr int kChooserMaxEntries = 120;
inline constexpr int kChooserRowsPerColumn = 30;

// The entries of `directory` for an extension ("WAD", "CFG").
ChooserListing chooserListing(const std::string& directory, const std::string& extension, bool listDirectories);
// By name, or by date-time (newest first when `newestFirst`).
void sortChooser(std::vector<ChooserEntry>& entries, bool byTime, bool newestFirst);
// The box: "Load PWAD" or "Load config file", 430 high, 130 x columns + 20 wide.
std::string chooserTitle(const std::string& extension);
int chooserWidth(int entries);
// Whether the file may be deleted from the chooser: not while it is in the
// WAD list (the "Delete file error" box shows message 136 then).
bool chooserMayDelete(const rescinfo::WadList& list, const std::string& fullName);

}  // namespace em_map
