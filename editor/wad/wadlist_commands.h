// The logic of the "WAD list" commands: the rows of List WADs, the WAD
// Information box, Add PWAD file and Write ADD file. The screen code draws
// what these return.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/wad/rescinfo.h"

namespace rescinfo {

// One row of List WADs: the index (empty for the IWAD), the short display
// name and the description (resource labels, then the active maps drawn
// with the small font's map glyphs).
struct ListRow {
    std::string index;
    std::string shortName;
    std::string description;
};
std::vector<ListRow> listRows(const WadList& list);

// Cuts a description wider than 185 pixels to 175 pixels and appends "...".
std::string fitDescription(const std::string& description, const std::function<int(std::string_view)>& width);

// One line of the WAD Information box: a label in colour 6, then white text.
struct InfoLine {
    std::string label;
    std::string text;
};
// The lines for entry i (0 the IWAD). Reads the demo version of a PWAD
// that has a demo (a missing demo lump ends through the fatal exit).
std::vector<InfoLine> wadInformation(WadList& list, int i);

// The box heights of List WADs.
inline int listBoxHeight(int count, bool withButtons) { return count * 12 + (withButtons ? 69 : 54); }

// The Remove button of List WADs on a picked row: the IWAD row sets
// "WAD List\Cannot remove the IWAD."; a PWAD row (after the user confirmed)
// is removed; rows outside the list do nothing. True when a PWAD went.
bool removeListedRow(WadList& list, int row);

// Add PWAD file with the name the user typed. Sets the pending message and
// returns false when ten PWADs are listed, the name names no file, or the
// WAD cannot be opened. "**CANCEL" or an empty name does nothing.
bool addPwadFile(WadList& list, std::string_view typed);

// The ADD file: the configuration file's name with its last three
// characters replaced by "ADD".
std::string addFileName(std::string_view configName);
// Its lines (at most 10); false when the file does not exist.
bool readAddFile(std::string_view addName, std::vector<std::string>& lines);
// The text of the Write ADD file box, top to bottom. `gapBefore` is the
// extra space in pixels above a line; colour 6 for headings, 15 otherwise.
struct BoxLine {
    std::string text;
    int colour = 15;
    int gapBefore = 0;
};
struct AddFileBox {
    int width = 350;
    int height = 0;
    std::vector<BoxLine> lines;
};
AddFileBox addFileBox(const WadList& list, std::string_view addName);

// Writes the file name of every PWAD as one line. A new file is written
// beside the old one and renamed over it, so a failure leaves the old file
// as it was. DOS errors set the pending message per step ("File creation",
// "File write", "File close"); on success the "*ADD file\..." notice.
bool writeAddFile(WadList& list, std::string_view addName);

}  // namespace rescinfo
