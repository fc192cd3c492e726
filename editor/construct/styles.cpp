/*
 * Moves looks between the map, the current style and the styles file. grabStyle reads a wall or
 * sector into the current style, and textureStyle writes that style back onto one. editStyles
 * leads to adding or deleting a record from LineDefs mode, and to swapping two records from
 * Sectors mode. Choosers count records from 1 while the list and deleteStyle count from 0, so each
 * handler checks the range and subtracts one. Refusals and file errors are queued as messages
 * rather than returned.
 */
#include "editor/construct/styles.h"

#include <map>
#include <vector>

#include "editor/choosers/choosers.h"
#include "editor/construct/construct.h"
#include "editor/document/document.h"
#include "editor/map/map_host.h"
#include "editor/map/map_queries.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "editor/view/edit_ops.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace construct {
namespace {

// Tested twice: editStyles hides its Add button at this count, and addStyle refuses on its own
// account.
constexpr int kMaxStyles = 35;

em_map::Store& st() { return em_map::store(); }

// Gives a record number from 1; callers take anything below 1 as nothing chosen. An installed
// styleChooser goes before the catalogue's.
int chooseStyle(datafiles::StyleRecord& s) {
    return styleChooser() ? styleChooser()(s) : choosers::chooseSectorStyle(s);
}

// The style a one-sided LineDef shows: its wall and its sector.
datafiles::StyleRecord styleOfLine(const em_map::LineDef& l) {
    // Needs a line that has a first side, which oneSidedLine has established for the caller. The
    // name stays empty and is shown as "(unnamed)".
    const em_map::SideDef side = st().getSideDef(l.side1);
    const em_map::Sector sec = st().getSector(side.sector);
    datafiles::StyleRecord s;
    s.wall = nameOf(side.middle);
    s.ceiling = nameOf(sec.ceilingFlat);
    s.floor = nameOf(sec.floorFlat);
    s.light = sec.light;
    s.ceilingHeight = sec.ceiling;
    s.floorHeight = sec.floor;
    return s;
}

// Leaves wall and name alone, because a sector has neither; grabStyle fills those itself.
void fromSector(int sector, datafiles::StyleRecord& s) {
    const em_map::Sector sec = st().getSector(sector);
    s.ceiling = nameOf(sec.ceilingFlat);
    s.floor = nameOf(sec.floorFlat);
    s.light = sec.light;
    s.ceilingHeight = sec.ceiling;
    s.floorHeight = sec.floor;
}

// The style drawn in an open box from text line y on.
int showStyle(const datafiles::StyleRecord& s, int y) {
    const ui::Box& b = ui::currentBox();
    ui::ScreenDrawing screen;
    ui::selectFont(0);
    ui::setTextColour(14);
    const std::string lines[5] = {
        s.name.empty() ? "(unnamed)" : "name: " + s.name,
        "ceiling: " + std::to_string(s.ceilingHeight) + ", " + s.ceiling,
        "floor: " + std::to_string(s.floorHeight) + ", " + s.floor,
        "wall: " + s.wall,
        "light: " + std::to_string(s.light),
    };
    for (const std::string& line : lines) {
        ui::setTextPosition(b.left + 24, y);
        ui::drawText(line);
        y += 12;
    }
    // The first free text line: five lines of 12 put it 60 below the y passed in, and callers
    // place their next text from there.
    return y;
}

void textLine(const std::string& text, int y, int colour = 15) {
    const ui::Box& b = ui::currentBox();
    ui::ScreenDrawing screen;
    ui::selectFont(0);
    ui::setTextColour(colour);
    ui::setTextPosition(b.left + 12, y);
    ui::drawText(text);
}

// LineDef n when it is live and one-sided; otherwise the refusal for the
// case, and false.
bool oneSidedLine(int n, em_map::LineDef& l, const std::string& invalid, const std::string& twoSided) {
    // Liveness is tested before the record is read, so l is untouched when the number is not a
    // live line.
    if (!em_map::lineDefLive(st(), n)) {
        em_map::queueError(invalid);
        return false;
    }
    l = st().getLineDef(n);
    // A line with no first side is turned away here too, with the two-sided message, so callers
    // can use side1 without testing it.
    if (l.side2 >= 0 || l.side1 < 0) {
        em_map::queueError(twoSided);
        return false;
    }
    return true;
}

std::string askStyleName() {
    if (styleNameEntry()) return styleNameEntry()();
    return ui::enterString("", "Enter a style name", 20);
}

// Takes its own copy because the name is written into it. Nothing reaches the file until the count
// and the name have passed.
void addStyle(datafiles::StyleRecord s) {
    datafiles::DataFiles& files = datafiles::dataFiles();
    if (static_cast<int>(files.styles().size()) >= kMaxStyles) {
        em_map::queueError("Sector styles\\Cannot add any more styles.");
        return;
    }
    const std::string name = askStyleName();
    // Cancelling arrives as this text, which keeps it apart from an empty name; the first ends
    // quietly, the second is reported.
    if (name == "**CANCEL") return;
    if (name.empty()) {
        em_map::queueError("Sector styles\\Invalid style name");
        return;
    }
    // The toolkit's entry is given the limit of 20, but an installed styleNameEntry may return
    // more, so the cut is made here as well.
    s.name = name.substr(0, 20);
    std::string error;
    if (!files.appendStyle(s, error)) em_map::queueError("Sector styles\\" + error);
}

void deleteStyle() {
    datafiles::DataFiles& files = datafiles::dataFiles();
    if (files.styles().empty()) {
        em_map::queueError("Style delete\\There are no styles to delete.");
        return;
    }
    // Only receives the chooser's record; the number decides what is shown and deleted.
    datafiles::StyleRecord s;
    const int n = chooseStyle(s);
    if (n < 1 || n > static_cast<int>(files.styles().size())) return;
    ui::openBox("Delete sector style " + std::to_string(n), 280, 150);
    const int top = ui::currentBox().top + 24;
    textLine("Selected style:", top);
    const int y = showStyle(files.styles()[static_cast<std::size_t>(n - 1)], top + 14);
    textLine("Are you sure you want to delete this style?", y + 4);
    ui::bottomButton("Cancel", 27, 0);
    ui::bottomButton("Yes, Delete", 'Y', 0);
    const ui::Key k = ui::waitForKey("Y\x1b");
    ui::waitForRelease();
    ui::closeBox();
    // Esc also ends the wait, so only an explicit Y goes on to the file.
    if (k.code != 'Y') return;
    std::string error;
    if (!files.deleteStyle(n - 1, error)) em_map::queueError("Sector styles\\" + error);
}

// Sectors mode: two records of the file exchange places.
void arrangeStyles() {
    datafiles::DataFiles& files = datafiles::dataFiles();
    const int count = static_cast<int>(files.styles().size());
    if (count == 0) {
        em_map::queueError("Sector styles\\No styles to arrange.");
        return;
    }
    // A swap needs two records, so one alone is refused before any dialog opens.
    if (count == 1) {
        em_map::queueError("Sector styles\\Only one record in the file.");
        return;
    }
    datafiles::StyleRecord s;
    const int first = chooseStyle(s);
    if (first < 1 || first > count) return;
    ui::openBox("Move style record " + std::to_string(first), 280, 165);
    const int top = ui::currentBox().top + 24;
    textLine("Selected style:", top);
    int y = showStyle(files.styles()[static_cast<std::size_t>(first - 1)], top + 14);
    textLine("Now select the styles record to swap this one with.", y + 4);
    textLine("   (The first record is default.)", y + 16);
    ui::bottomButton("Cancel", 27, 0);
    const ui::Key k = ui::waitForKey("\r\x1b");
    ui::waitForRelease();
    ui::closeBox();
    // 13 is Enter, the "\r" in the list of accepted keys; Esc leaves the order as it was.
    if (k.code != 13) return;
    const int second = chooseStyle(s);
    // Picking the same record twice ends here without rewriting the file.
    if (second < 1 || second > count || second == first) return;
    // The swap is made in a copy, and rewriteStyles gets the complete new list. Choosing 1 and
    // then 3 turns A, B, C into C, B, A.
    std::vector<datafiles::StyleRecord> all = files.styles();
    std::swap(all[static_cast<std::size_t>(first - 1)], all[static_cast<std::size_t>(second - 1)]);
    std::string error;
    if (!files.rewriteStyles(all, error)) em_map::queueError("File\\Unable to swap file records.");
}

}  // namespace

// Returns a reference so that a caller can install or clear the function. The local static is
// built on first use, so it is ready whatever order other globals start in.
std::function<int(datafiles::StyleRecord&)>& styleChooser() {
    static std::function<int(datafiles::StyleRecord&)> f;
    return f;
}

std::function<std::string()>& styleNameEntry() {
    static std::function<std::string()> f;
    return f;
}

void grabStyle() {
    doc::Document& d = doc::current();
    const em_map::EditMode mode = d.view().editMode;
    const int n = selection::current(d);
    // Starting from the current style means that whatever the map does not supply is kept: a
    // sector without a textured wall leaves the present wall texture.
    datafiles::StyleRecord s = edit::currentStyle(d);
    int source = em_map::kNoObject;
    if (mode == view::kLineDefs) {
        em_map::LineDef l;
        if (!oneSidedLine(n, l, "Grab style\\Invalid LineDef", "Grab style\\Cannot grab from 2-sided LineDefs.")) return;
        const em_map::SideDef side = st().getSideDef(l.side1);
        s.wall = nameOf(side.middle);
        source = side.sector;
    } else if (mode == view::kSectors) {
        if (!em_map::sectorLive(st(), n)) {
            em_map::queueError("Grab style\\Invalid sector");
            return;
        }
        // The most frequent main texture of the first 32 walls facing it.
        std::vector<std::string> seen;
        std::map<std::string, int> counts;
        // The limit of 32 counts textures collected, not sides looked at; sides of other sectors
        // and those with "-" or no middle texture do not use it up.
        for (int i = 0; i < st().sideDefs() && seen.size() < 32; ++i) {
            if (!st().sideDefLive(i)) continue;
            const em_map::SideDef side = st().getSideDef(i);
            if (side.sector != n || nameOf(side.middle) == "-" || nameOf(side.middle).empty()) continue;
            seen.push_back(nameOf(side.middle));
            ++counts[seen.back()];
        }
        int best = 0;
        // Goes through the textures in the order found, and the strict comparison lets the earlier
        // one win a tie: A, B, B, A gives A with 2.
        for (const std::string& t : seen)
            if (counts[t] > best) {
                best = counts[t];
                s.wall = t;
            }
        source = n;
    } else {
        return;
    }
    // Shared by both modes: flats, heights and light come from the sector behind the wall or from
    // the chosen sector.
    fromSector(source, s);
    s.name = "Grabbed";
    edit::useStyle(d, s);
    ui::statusBox("Style", "Grabbed");
}

void textureStyle() {
    const em_map::EditMode mode = doc::current().view().editMode;
    const int n = selection::current(doc::current());
    const datafiles::StyleRecord s = edit::currentStyle(doc::current());
    const em_map::LumpName8 wall = em_map::name8(s.wall.c_str());
    // Replaces only the slots that textureSet accepts, so painting a sector does not put a texture
    // into the others, such as the open middle of a two-sided line.
    auto paint = [&](int sideIndex) {
        em_map::SideDef side = st().getSideDef(sideIndex);
        for (em_map::LumpName8* t : {&side.upper, &side.middle, &side.lower})
            if (textureSet(*t)) *t = wall;
        st().putSideDef(sideIndex, side);
    };
    if (mode == view::kLineDefs) {
        em_map::LineDef l;
        if (!oneSidedLine(n, l, "Texture sector\\Invalid object.", "Texture sector\\Only retextures one-sided linedefs."))
            return;
        em_map::SideDef side = st().getSideDef(l.side1);
        // A one-sided wall shows its middle texture, so that slot is set whatever it held before.
        side.middle = wall;
        st().putSideDef(l.side1, side);
    } else if (mode == view::kSectors) {
        if (!em_map::sectorLive(st(), n)) {
            em_map::queueError("Texture sector\\Invalid object.");
            return;
        }
        for (int i = 0; i < st().lineDefs(); ++i) {
            if (!em_map::lineDefLive(st(), i)) continue;
            const em_map::LineDef l = st().getLineDef(i);
            // Lines with an action keep their textures on both sides, so a switch or door face is
            // not painted over.
            if (l.action != 0) continue;
            if (l.side1 >= 0 && st().sideSector(i) == n) paint(l.side1);
            // Not an else: a line with this sector on both sides has both painted. sideSector
            // selects the second side by the kSecondSide offset.
            if (l.side2 >= 0 && st().sideSector(i + em_map::kSecondSide) == n) paint(l.side2);
        }
        // Only the flats are taken from the style; the sector keeps its heights and light.
        em_map::Sector sec = st().getSector(n);
        sec.floorFlat = em_map::name8(s.floor.c_str());
        sec.ceilingFlat = em_map::name8(s.ceiling.c_str());
        st().putSector(n, sec);
    } else {
        em_map::queueError("Texture sector\\" + em_map::textString(159));
        return;
    }
    changed();
}

void editStyles() {
    doc::Document& d = doc::current();
    const em_map::EditMode mode = d.view().editMode;
    if (mode == view::kSectors) {
        arrangeStyles();
        return;
    }
    if (mode != view::kLineDefs) {
        em_map::queueError("Sector styles\\" + em_map::textString(91));
        return;
    }
    // A single selected line goes before the current one; with none or several selected, the
    // current line is used.
    const int target = selection::count(d) == 1 ? selection::selected(d, 1) : selection::current(d);
    em_map::LineDef l;
    if (!oneSidedLine(target, l, "Sector styles\\A one-sided linedef must be selected to edit the styles list.",
                      "Sector styles\\" + em_map::textString(131)))
        return;
    datafiles::DataFiles& files = datafiles::dataFiles();
    const datafiles::StyleRecord s = styleOfLine(l);
    const int count = static_cast<int>(files.styles().size());
    ui::openBox("Edit sector styles", 280, 150);
    const int top = ui::currentBox().top + 24;
    textLine("Selected linedef:", top);
    const int y = showStyle(s, top + 14);
    textLine("Style records in file: " + std::to_string(count), y + 4);
    ui::bottomButton("Cancel", 27, 0);
    // Keys are added together with their buttons, so a hidden choice cannot be typed. An empty
    // list accepts Esc and A, a full one Esc and D.
    std::string keys = "\x1b";
    if (count > 0) {
        ui::bottomButton("Delete style", 'D', 0);
        keys += 'D';
    }
    if (count < kMaxStyles) {
        ui::bottomButton("Add style", 'A', 0);
        keys += 'A';
    }
    const ui::Key k = ui::waitForKey(keys);
    ui::waitForRelease();
    ui::closeBox();
    // Runs after the box is closed, since both handlers open dialogs of their own. Esc matches
    // neither test.
    if (k.code == 'A') addStyle(s);
    if (k.code == 'D') deleteStyle();
}

}  // namespace construct
