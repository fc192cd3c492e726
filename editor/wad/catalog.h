// The in-memory catalogues of thing types, sector types and action labels,
// built from THINGS.TXT and SETYPES.TXT (read directly) and ACTSLIST.DAT.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/wad/datafiles.h"

namespace datafiles {

// Room for the lines of one game in THINGS.TXT; further lines are ignored.
inline constexpr int kThingLinesRoom = 1000;

struct ThingInfo {
    int type = 0;
    std::string name;        // at most 25 characters
    std::uint8_t radius = 0;
    std::uint8_t height = 0;
    std::uint8_t classCode = 0;  // low four bits: the kind the checks use
    int kind() const { return classCode & 0x0F; }
};

// The class code of a class letter of THINGS.TXT (0 for an unknown letter).
std::uint8_t thingClassCode(char letter);
// Whether a THINGS.TXT or SETYPES.TXT line applies to the game.
bool catalogLineApplies(std::string_view line, int engine);

class ThingCatalog {
public:
    // Reads THINGS.TXT. False with `error` set to the fatal message.
    bool load(std::string_view path, int engine, std::string& error);
    // The record of a type; an unlisted type gives "Invalid thing type: " + n.
    ThingInfo thingInfo(int type) const;
    int count() const { return static_cast<int>(byFile_.size()); }
    // File order (ascending type) and the choosers' order (kind, then name).
    const std::vector<ThingInfo>& fileOrder() const { return byFile_; }
    const std::vector<int>& chooserOrder() const { return chooser_; }  // indexes into fileOrder()

private:
    std::vector<ThingInfo> byFile_;
    std::vector<int> chooser_;
};

class SectorTypes {
public:
    bool load(std::string_view path, int engine, std::string& error);
    int largest() const { return static_cast<int>(names_.size()) - 1; }
    // "*" for a number without a line; empty outside the table.
    std::string name(int type) const;
    std::string shortName(int type) const;

private:
    std::vector<std::string> names_, shortNames_;
};

// The short label of an action: a brief description that begins with a
// category and ": " gets the category's prefix; cut to 15 characters.
std::string actionShortLabel(std::string_view brief);

struct ActionLabel {
    int record = 0;  // index in the action list
    int number = 0;
    std::string label;
};
// The labels of the actions that apply to the game, in file order.
std::vector<ActionLabel> loadActionLabels(const DataFiles& files);

// The loaded catalogues of the editor.
ThingCatalog& thingCatalog();
SectorTypes& sectorTypes();

// The editor's catalogues from THINGS.TXT and SETYPES.TXT, looked up in the
// data directory, then the current directory. False with the fatal message.
bool loadThingTypes(std::string_view dataDirectory, int engine, std::string& error);
bool loadSectorTypes(std::string_view dataDirectory, int engine, std::string& error);
// The record of a thing type in the loaded catalogue.
ThingInfo thingInfo(int type);

}  // namespace datafiles
