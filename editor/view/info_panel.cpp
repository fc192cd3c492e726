/*
 * Builds the rows of text that describe one map object and draws them in the info panel. infoLines
 * returns nothing for an object that is not live; otherwise it writes the header as row 0 and
 * passes the list to the builder for the edit mode, which appends its rows. A row's index decides
 * its place on the screen, so the builders for LineDefs, sectors and Things fill rows 1 to 20
 * exactly, with blanks where a side is missing. drawInfoPanel clears the area and draws at most 21
 * rows.
 */
#include <cmath>
#include <cstdio>

#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/map_queries.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "editor/view/edit_ops.h"
#include "editor/view/view.h"
#include "editor/wad/catalog.h"
#include "platform/vga.h"

namespace view {

namespace vga = platform::vga;
namespace {

// Colour of a flag that is not set or a side that is missing; set flags and needed textures use
// 15.
constexpr int kOff = 8;


// The name ends at its first zero. A name that fills the array has none; find then gives npos and
// substr keeps all of it.
std::string nameText(const em_map::LumpName8& n) {
    std::string s(n.begin(), n.end());
    return s.substr(0, s.find('\0'));
}

std::string actionName(int action) {
    if (action <= 0) return "  (no action)";
    if (datafiles::dataFiles().isOpen())
        for (const datafiles::ActionLabel& a : datafiles::loadActionLabels(datafiles::dataFiles()))
            if (a.number == action) return std::to_string(action) + " " + a.label;
    // Reached when the data files are not open as well as when no label has this number.
    return "action " + std::to_string(action);
}

std::string sectorTypeName(int type) {
    if (type <= 0) return " (no action)";
    const std::string name = datafiles::sectorTypes().shortName(type);
    return std::to_string(type) + " " + (name.empty() ? std::string("?") : name);
}

double lengthOf(doc::Document& d, const em_map::LineDef& l) {
    // A dead end vertex gives length 0, so no coordinates are read from a freed slot.
    if (!em_map::vertexLive(d.store(), l.start) || !em_map::vertexLive(d.store(), l.end)) return 0.0;
    const em_map::Vertex a = d.store().getVertex(l.start), b = d.store().getVertex(l.end);
    return std::hypot(double(b.x - a.x), double(b.y - a.y));
}

// The header is already row 0, so five rows stand before the resize and it adds seven default
// ones; the LineDefs then begin at row 12.
void vertexLines(doc::Document& d, int v, std::vector<InfoLine>& out) {
    const em_map::Vertex p = d.store().getVertex(v);
    out.push_back({"  X: " + std::to_string(p.x)});
    out.push_back({"  Y: " + std::to_string(p.y)});
    const std::vector<int> lines = em_map::lineDefsAt(d.store(), v);
    if (lines.empty()) {
        out.push_back({"Lone vertex"});
        return;
    }
    out.push_back({"Supported"});
    out.push_back({"LineDefs:"});
    // Rows 12 to 20 list the first nine.
    out.resize(12);
    for (std::size_t i = 0; i < lines.size() && i < 9; ++i)
        out.push_back({" " + std::to_string(lines[i]) + ": " +
                       std::to_string(roundEven(lengthOf(d, d.store().getLineDef(lines[i]))))});
}

// Adds four rows whether the side exists or not, so that the rows after it keep their place. A
// SideDef number that is negative, too large or freed counts as no side.
void sideLines(doc::Document& d, const em_map::LineDef& l, int side, const edit::TextureNeeds& needs, std::vector<InfoLine>& out) {
    const int s = side == 1 ? l.side1 : l.side2;
    if (s < 0 || s >= d.store().sideDefs() || !d.store().sideDefLive(s)) {
        out.push_back({side == 1 ? "1st side: none" : "2nd side: none", kOff});
        for (int i = 0; i < 3; ++i) out.push_back({"", kOff});
        return;
    }
    const em_map::SideDef sd = d.store().getSideDef(s);
    out.push_back({(side == 1 ? "1st side " : "2nd side ") + std::to_string(s) + " s" + std::to_string(sd.sector)});
    const em_map::LumpName8* parts[3] = {&sd.upper, &sd.middle, &sd.lower};
    const char* labels[3] = {"U ", "M ", "L "};
    for (int i = 0; i < 3; ++i) {
        // The needs run upper, middle, lower for side 1 and then for side 2: the lower part of
        // side 2 is (2 - 1) * 3 + 2 = 5.
        const std::size_t k = static_cast<std::size_t>((side - 1) * 3 + i);
        out.push_back({labels[i] + nameText(*parts[i]) + " " + std::to_string(needs.height[k]),
                       needs.need[k] ? 15 : kOff});
    }
}

// Rows 1 to 9 hold the flags, 10 the action, 11 the length, 12 to 15 and 16 to 19 the two sides,
// and 20 the flip row. Another row would fall outside the 21 that are drawn.
void lineDefLines(doc::Document& d, int n, std::vector<InfoLine>& out) {
    const em_map::LineDef l = d.store().getLineDef(n);
    static const char* const kFlags[9] = {"block all",     "block``enemy",  "two-sided",
                                          "upper``pegged", "lower``pegged", "secret wall",
                                          "block sound",   "never map",     "start``on``map"};
    // Bit f belongs to label f: a flags value of 4 lights only "two-sided", bit 2.
    for (int f = 0; f < 9; ++f) out.push_back({kFlags[f], (l.flags >> f & 1) ? 15 : kOff});
    out.push_back({actionName(l.action) + (l.action > 0 ? " t" + std::to_string(l.tag) : std::string())});
    char length[32];
    std::snprintf(length, sizeof length, "length %.1f", lengthOf(d, l));
    out.push_back({length});
    const bool vertices = em_map::vertexLive(d.store(), l.start) && em_map::vertexLive(d.store(), l.end);
    const edit::TextureNeeds needs = vertices ? edit::textureNeeds(d.store(), l) : edit::TextureNeeds{};
    sideLines(d, l, 1, needs, out);
    sideLines(d, l, 2, needs, out);
    out.push_back({"(flip)"});
}

// The sector itself takes rows 1 to 7. The eight style rows and five steps after them belong to
// the document and do not depend on the sector shown.
void sectorLines(doc::Document& d, int n, std::vector<InfoLine>& out) {
    const em_map::Sector s = d.store().getSector(n);
    out.push_back({"ceiling " + std::to_string(s.ceiling)});
    out.push_back({" " + nameText(s.ceilingFlat)});
    out.push_back({"floor " + std::to_string(s.floor)});
    out.push_back({" " + nameText(s.floorFlat)});
    out.push_back({"light " + std::to_string(s.light)});
    out.push_back({sectorTypeName(s.type)});
    out.push_back({"tag " + std::to_string(s.tag)});
    // The current style and the progression values (rows 8 to 20).
    const edit::NewSectorDefaults& style = edit::newSectorDefaults(d);
    out.push_back({"style:", 7});
    out.push_back({" " + style.name});
    out.push_back({"ceiling " + std::to_string(style.ceiling), 7});
    out.push_back({" " + nameText(style.ceilingFlat), 7});
    out.push_back({"floor " + std::to_string(style.floor), 7});
    out.push_back({" " + nameText(style.floorFlat), 7});
    out.push_back({"light " + std::to_string(style.light), 7});
    out.push_back({" " + nameText(style.wallTexture), 7});
    const edit::Progression& p = edit::progression(d);
    const std::pair<const char*, int> steps[5] = {
        {"+ceiling ", p.ceiling}, {"+floor ", p.floor}, {"+light ", p.light}, {"+map x ", p.mapX}, {"+map y ", p.mapY}};
    for (const auto& [label, value] : steps) out.push_back({label + std::to_string(value), value != 0 ? 15 : kOff});
}

void thingLines(doc::Document& d, int n, std::vector<InfoLine>& out) {
    const em_map::Thing t = d.store().getThing(n);
    static const char* const kCategory[13] = {
        "unknown", "start position", "unknown", "key", "weapon", "ammunition", "bonus",
        "enemy/monster", "teleport", "obstacle", "picture", "sound", "hacked sound"};
    const datafiles::ThingInfo info = datafiles::thingInfo(t.type);
    const int c = thingCategory(d, t.type);
    out.push_back({"type " + std::to_string(t.type)});
    out.push_back({" " + info.name});
    out.push_back({"map x " + std::to_string(t.x)});
    out.push_back({"map y " + std::to_string(t.y)});
    // A category outside the table falls back to entry 0, "unknown".
    out.push_back({kCategory[c >= 0 && c < 13 ? c : 0]});
    out.push_back({"angle " + std::to_string(t.angle)});
    static const char* const kSkills[5] = {"skill 1``&``2", "skill 3", "skill 4``&``5", "deaf guard", "multi only"};
    for (int f = 0; f < 5; ++f) out.push_back({kSkills[f], (t.flags >> f & 1) ? 15 : kOff});
    out.push_back({"radius " + std::to_string(thingRadius(d, t.type))});
    out.push_back({"height " + std::to_string(info.height)});
    // How the map view shows things (rows 14 to 20).
    const ViewState& v = d.view();
    out.push_back({v.thingView == ThingView::Equal ? "view Equal" : "view Any", v.thingView == ThingView::All ? kOff : 15});
    // circleAll wins when both are set; with neither set, "circle All" appears in the off colour.
    out.push_back({v.circleFoes && !v.circleAll ? "circle Foes" : "circle All", v.circleAll || v.circleFoes ? 15 : kOff});
    // The same labels as above, but lit by the view's mask and not by this Thing's flags.
    for (int f = 0; f < 5; ++f) out.push_back({kSkills[f], (v.thingMask >> f & 1) ? 15 : kOff});
}

}  // namespace

// Gives the object's number, the last index and the freed count: object 2 of 7 LineDefs, none
// deferred, reads "LineDef 2 of 6-0". A mode without a case uses the vertex counts.
std::string infoHeader(doc::Document& d, EditMode mode, int object) {
    em_map::Store& s = d.store();
    const char* name = "Vertex";
    int count = s.vertices(), freed = s.freeVertices();
    switch (mode) {
        case kLineDefs: name = "LineDef"; count = s.lineDefs(); freed = s.deferredLineDefs(); break;
        case kSectors: name = "Sector"; count = s.sectors(); freed = s.freeSectors(); break;
        case kThings: name = "Thing"; count = s.things(); freed = 0; break;
        default: break;
    }
    return std::string(name) + " " + std::to_string(object) + " of " + std::to_string(count - 1) + "-" +
           std::to_string(freed);
}

std::vector<InfoLine> infoLines(doc::Document& d, EditMode mode, int object) {
    std::vector<InfoLine> lines;
    if (!em_map::objectLive(d.store(), mode, object)) return lines;
    lines.push_back({infoHeader(d, mode, object)});
    switch (mode) {
        case kVertices: vertexLines(d, object, lines); break;
        case kLineDefs: lineDefLines(d, object, lines); break;
        case kSectors: sectorLines(d, object, lines); break;
        case kThings: thingLines(d, object, lines); break;
        default: break;
    }
    return lines;
}

void drawInfoPanel(doc::Document& d, int object) {
    if (ui::layout().fullScreen) return;
    ui::ScreenDrawing whole;
    vga::setFillColor(0);
    // Cleared even when infoLines returns nothing, so that the rows of the last object do not
    // stay.
    vga::bar(12, 216, ui::kPanelWidth - 2, 470);
    const std::vector<InfoLine> lines = infoLines(d, d.view().editMode, object);
    const int oldFont = ui::currentFont();
    ui::selectFont(1);
    // Row 20 is placed at 216 + 12 * 20 = 456, still inside the cleared area, which ends at 470.
    for (std::size_t i = 0; i < lines.size() && i < 21; ++i) {
        ui::setTextColour(lines[i].colour);
        ui::setTextPosition(14, 216 + 12 * static_cast<int>(i));
        ui::drawText(lines[i].text);
    }
    ui::selectFont(oldFont);
}

}  // namespace view
