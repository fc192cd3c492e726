// The geometric edit operations: Add/split and Delete/merge in every edit
// mode, and the shared pieces other modules build on (square sector, sector
// at point, LineDef flip, texture needs and fix-up, the coincident vertex
// merge after a move, make sector, new map).
//
// Every operation works on the document it is given and changes records only
// through its map store. An operation that is refused sets the pending message
// and leaves the map as it was; one that changed the map marks it modified and
// asks for a redraw.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "editor/map/map_queries.h"
#include "editor/map/map_records.h"
#include "editor/wad/datafiles.h"

namespace doc {
class Document;
}

namespace edit {

using em_map::kNoObject;

// Snap switches of the configuration used when inserting.
constexpr unsigned kSnapLineBreak = 1u << 0;   // " LineDef break (vertex)"
constexpr unsigned kSnapNewSector = 1u << 1;   // " New 64x64 sector"
constexpr unsigned kSnapNewThing = 1u << 2;    // " New thing-objects"

// Configuration the operations read (from the configuration record, see
// Hooks::config and applyConfig; the snap size is the view's).
struct Settings {
    unsigned snapFlags = 0;
    bool verifySectorOps = true;
    bool proMode = false;
};
Settings& settings(doc::Document& d);
void applyConfig(doc::Document& d, const tarvo::ConfigRecord& config);

// The current style: the values a new sector gets (set by the sector panel
// and sector styles). Until it is set, the first record of the styles file,
// else the game's "(no styles)" style, once the data files are open.
struct NewSectorDefaults {
    std::int16_t floor = 0, ceiling = 128;
    em_map::LumpName8 floorFlat = em_map::name8("FLOOR4_8");
    em_map::LumpName8 ceilingFlat = em_map::name8("CEIL3_5");
    std::int16_t light = 150;
    em_map::LumpName8 wallTexture = em_map::name8("STARTAN2");
    // A name that begins with "(" marks a style changed since it was chosen.
    std::string name = "(no styles)";
};
NewSectorDefaults& newSectorDefaults(doc::Document& d);
// The game's default thing and style: the first of `styles` (the styles
// file), else the game's "(no styles)" style. Done by itself once the data
// files are open.
void presetForGame(doc::Document& d, int engine, const std::vector<datafiles::StyleRecord>& styles);
// Makes a style record the current style.
void useStyle(doc::Document& d, const datafiles::StyleRecord& style);
datafiles::StyleRecord currentStyle(doc::Document& d);
// What each new sector adds to the current style's heights and light and to
// the view centre; all 0 at start-up.
struct Progression {
    std::int16_t ceiling = 0, floor = 0, light = 0, mapX = 0, mapY = 0;
};
Progression& progression(doc::Document& d);
// The thing Add/split copies in Things mode when there is no current thing:
// type 3001, or 66 for HERETIC once the data files are open.
em_map::Thing& defaultThing(doc::Document& d);
// Non-zero while a construction (a teleporter pad and the like) places
// sectors: no "Add sector" question then.
int& constructionInProgress(doc::Document& d);
// The document's settings and new-object defaults back to those above; the
// hooks stay.
void resetState(doc::Document& d);

// What the operations ask outside this module. Empty hooks use the
// editor's own boxes.
struct Hooks {
    // The save prompt before a new map; false when the user cancelled.
    // Empty: nothing to ask.
    std::function<bool()> savePrompt;
    // "Add sector" / "Create a sector within this sector?": true for Yes.
    std::function<bool(int sector)> confirmSectorInSector;
    // "Delete sector" / "Delete this sector?": true for Yes.
    std::function<bool(int sector)> confirmDeleteSector;
    // "Sector Delete/Merge": 'M' merge, 'D' delete, 0 cancel.
    std::function<char()> sectorDeleteMerge;
    // Called after an operation changed the map (the view's redraw request
    // is set in any case).
    std::function<void()> changed;
    // The live configuration record: when set, settings() follow it, so
    // changes made in Preferences and Snap options apply at once.
    std::function<const tarvo::ConfigRecord*()> config;
};
Hooks& hooks();

// ---- the two menu operations ------------------------------------------------

// Insert: Add/split in the current edit mode at the map position (mapX, mapY).
void addSplit(doc::Document& d, int mapX, int mapY);
// Backspace/Delete: the multi-selection's delete/merge when there is a
// multi-selection, else delete object on the current object.
void deleteMerge(doc::Document& d);
void deleteSelection(doc::Document& d);
// Deletes one object of an edit mode; false when nothing was deleted.
bool deleteObject(doc::Document& d, em_map::EditMode mode, int n);

// ---- pieces -----------------------------------------------------------------

// Splits LineDef l at its midpoint; false (map unchanged) when refused.
bool splitLineDef(doc::Document& d, int l);
// Gives vertex v one vertex per adjacent sector; false when nothing changed.
bool vertexBreak(doc::Document& d, int v);
// A 64 by 64 sector centred on (x, y). `check` refuses a square that would
// reach into another sector. True when a sector was made (its number in
// newSector).
bool squareSector(doc::Document& d, int& newSector, int x, int y, bool check);
// The sector containing (x, y), or 32767.
int sectorAtPoint(doc::Document& d, int x, int y);
// Sector delete with its question; false when nothing changed.
bool deleteSector(doc::Document& d, int s);
// Reverses a two-sided LineDef (start/end and both sides swapped).
void flipLineDef(doc::Document& d, int l);
// A coordinate snapped to the view's snap size (truncating toward zero).
int snap(doc::Document& d, int c);

// Which texture slots of a LineDef must hold a texture, and the height of
// each visible wall part: index 0..2 upper, main, lower of side 1; 3..5 of
// side 2.
struct TextureNeeds {
    std::array<bool, 6> need{};
    std::array<int, 6> height{};
    enum Slot { Upper1 = 0, Main1, Lower1, Upper2, Main2, Lower2 };
};
TextureNeeds textureNeeds(em_map::Store& st, int l);
TextureNeeds textureNeeds(em_map::Store& st, const em_map::LineDef& l);
// Fills the empty required slots of the LineDef's SideDefs (written back).
void textureFixUp(doc::Document& d, const em_map::LineDef& l);

// After vertices were moved by a drag or typed in: merges vertex v with
// another vertex at the same position. `draggedLineDefs` is the drag's list
// of LineDefs that use a moved vertex.
void mergeCoincidentVertex(doc::Document& d, int v, const std::vector<int>& draggedLineDefs);
// The same with the LineDefs that use v as that list (the vertex panel).
void mergeCoincidentVertex(doc::Document& d, int v);
// The merge for every moved vertex in order, then the store's compaction,
// orphaned sectors and vertices freed, the LineDef cache of every LineDef
// touching a moved vertex refreshed, and a new map when fewer than 3
// LineDefs remain.
void afterMove(doc::Document& d, const std::vector<int>& movedVertices, const std::vector<int>& draggedLineDefs);
void afterMove(doc::Document& d, const std::vector<int>& movedVertices);
// Keeps LineDefs X and remove Y that join the same two vertices.
void mergeCoincidentLineDefs(doc::Document& d, int x, int y);

// A sector from the multi-selected LineDefs (a closed chain); false with a
// pending message when refused.
bool makeSectorFromSelection(doc::Document& d);

// Replaces the map by a one-sector map after the save prompt.
void newMap(doc::Document& d);

// Can the store take `vertices`, `lineDefs`, `sideDefs`, `sectors` and
// `things` more records? When not, the pending message says which limit
// was reached and the caller leaves the map as it is.
bool roomFor(doc::Document& d, int vertices, int lineDefs, int sideDefs, int sectors, int things = 0);

}  // namespace edit
