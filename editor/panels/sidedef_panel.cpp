/*
 * Runs the modal box that edits one side of a linedef, and puts a wall texture picked in the
 * chooser into one of a side's three slots. Both entry points take the same path: check that the
 * linedef and its sidedef are live, copy the sidedef out of the store, change the copy, then write
 * it back with putSideDef and report it with changed. Until that write the store is untouched, so
 * leaving early needs no undo.
 */
#include <cstdio>
#include <string>

#include "editor/map/map_queries.h"
#include "editor/panels/panel_choosers.h"
#include "editor/panels/panel_common.h"
#include "editor/panels/panels.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "editor/view/edit_ops.h"
#include "editor/view/view.h"

namespace panels {

using namespace detail;

namespace {

int sideOf(const em_map::LineDef& l, int side) { return side == 1 ? l.side1 : l.side2; }

// The range test comes first, so sideDefLive is asked just about numbers inside the table; a
// negative side number is simply not live.
bool sideLive(int s) { return s >= 0 && s < st().sideDefs() && st().sideDefLive(s); }

void line(int x, int y, const std::string& text, int colour = 15) {
    ui::setTextColour(colour);
    ui::setTextPosition(x, y);
    ui::drawText(text);
}

// count is a number of slots, so the highest index is one less: count 120 with 3 freed gives " of
// 119-3".
std::string countText(int count, int freed) { return " of " + std::to_string(count - 1) + "-" + std::to_string(freed); }

// The panel's texts and values for the working copy.
void drawPanel(const ui::Box& b, int lineDef, int side, int sideDef, const em_map::SideDef& sd) {
    ui::ScreenDrawing screen;
    ui::fillBar(b.left + 4, b.top + 18, b.right - 4, b.bottom - 22, 0);
    const em_map::LineDef l = st().getLineDef(lineDef);
    const int x = b.left + 12;
    int y = b.top + 22;
    std::string s = "SideDef " + std::to_string(sideDef) + countText(st().sideDefs(), st().freeSideDefs());
    s += oneSided(l) ? " of 1-sided" : side == 1 ? "; 1st side of" : "; 2nd side of";
    line(x, y, s);
    line(x, y += 12, "LineDef " + std::to_string(lineDef) + countText(st().lineDefs(), st().deferredLineDefs()) +
                         ", facing");
    const std::string sector = "Sector " + std::to_string(sd.sector) + countText(st().sectors(), st().freeSectors());
    // In pro mode the sector button covers left + 12 to left + 68, so the text moves to left + 74
    // to clear it.
    line(proMode() ? x + 62 : x, y += 12, sector);
    // The steps of y put the sector and offset rows at top + 46, 64 and 82, one pixel below the
    // tops of the buttons that sideDefPanel makes at 45, 63 and 81. Move text and buttons
    // together.
    line(x + 62, y += 18, "texture X-offset " + std::to_string(sd.xOffset));
    line(x + 62, y += 18, "texture Y-offset " + std::to_string(sd.yOffset));
    const edit::TextureNeeds needs = edit::textureNeeds(em_map::store(), l);
    // The needs arrays hold three entries for side 1 and then three for side 2, each in the order
    // above, main, below; the main part of side 2 is entry 4.
    const int base = side == 1 ? 0 : 3;
    line(x, y += 18, "texture space sizes:");
    const char* labels[4] = {" width", " above", " main", " below"};
    char length[32];
    std::snprintf(length, sizeof length, "%.1f", lineLength(l));
    const std::string values[4] = {length, std::to_string(needs.height[base]), std::to_string(needs.height[base + 1]),
                                   std::to_string(needs.height[base + 2])};
    y += 12;
    for (int i = 0; i < 4; ++i) {
        // Column 0 is the width, which has no need entry and stays bright. The other columns are
        // shifted by one: column 3 on side 2 reads need[5].
        const bool bright = i == 0 || needs.need[static_cast<std::size_t>(base + i - 1)];
        line(x + 58 * i, y, labels[i], bright ? 15 : 8);
        line(x + 58 * i, y + 12, values[i], 15);
    }
}

}  // namespace

void sideDefPanel(int lineDef, int side) {
    if (!em_map::lineDefLive(st(), lineDef)) return;
    const em_map::LineDef l = st().getLineDef(lineDef);
    if (side == 2 && oneSided(l)) {
        refuse("SideDef\\Invalid SideDef; this is a one-sided LineDef.");
        return;
    }
    const int s = sideOf(l, side);
    if (!sideLive(s)) {
        refuseNotice("SideDef\\This LineDef names a SideDef that does not exist.");
        return;
    }
    em_map::SideDef sd = st().getSideDef(s);
    // A copy is needed because helpKeyword returns a reference that the next line overwrites. The
    // refusals above return before this point and so have nothing to restore.
    const std::string oldKeyword = ui::helpKeyword();
    ui::helpKeyword() = "SideDef panel";
    ui::openBox("SideDef", 260, 170);
    const ui::Box b = ui::currentBox();
    if (proMode()) ui::addButton(b.left + 12, b.top + 45, b.left + 68, b.top + 57, "sector", 'S', 0);
    ui::addButton(b.left + 12, b.top + 63, b.left + 68, b.top + 75, "offset", 'X', 0);
    ui::addButton(b.left + 12, b.top + 81, b.left + 68, b.top + 93, "offset", 'Y', 0);
    ui::bottomButton("cancel", 27, 0);
    ui::okButton();
    bool keep = false;
    while (true) {
        drawPanel(b, lineDef, side, s, sd);
        // S is accepted just in pro mode, matching the button, so the sector can't be changed from
        // the keyboard otherwise. The lengths count each escape as one character.
        const ui::Key k = ui::waitForKey(proMode() ? std::string_view("SXY\r\x1b", 5) : std::string_view("XY\r\x1b", 4));
        ui::waitForRelease();
        if (k.code == 13 || k.code == 27) {
            keep = k.code == 13;
            break;
        }
        int v = 0;
        if (k.code == 'S') {
            v = sd.sector;
            if (!askNumber("Sector (0-" + std::to_string(st().sectors() - 1) + ")...", v)) continue;
            // A number outside the table is dropped without a message and the panel is drawn again
            // with the old sector. This test must precede sectorLive, which gets v as an index.
            if (v < 0 || v >= st().sectors()) continue;
            if (!em_map::sectorLive(st(), v)) {
                refuseNotice("SideDef\\Sector " + std::to_string(v) + " has been deleted.");
                continue;
            }
            sd.sector = static_cast<std::int16_t>(v);
        } else {
            // This refers into the working copy, so the assignment below edits sd itself; when
            // askNumber returns false the offset stays as it was.
            std::int16_t& offset = k.code == 'X' ? sd.xOffset : sd.yOffset;
            v = offset;
            if (askNumber(k.code == 'X' ? "texture X-offset..." : "texture Y-offset...", v))
                offset = static_cast<std::int16_t>(v);
        }
    }
    ui::closeBox();
    ui::helpKeyword() = oldKeyword;
    // Escape drops the working copy here. The sidedef is tested again after the box has run, so
    // that nothing is written to a slot that is no longer live.
    if (!keep || !(sideLive(s))) return;
    st().putSideDef(s, sd);
    st().computeDisplay(lineDef);
    changed(lineDef);
}

// Parts 1, 2 and 3 are the upper, middle and lower texture; another part, or a dead linedef or
// sidedef, returns silently.
void setSideDefTexture(int lineDef, int side, int part, bool withOffsets) {
    if (!em_map::lineDefLive(st(), lineDef) || part < 1 || part > 3) return;
    const em_map::LineDef l = st().getLineDef(lineDef);
    const int s = sideOf(l, side);
    if (!sideLive(s)) return;
    em_map::SideDef sd = st().getSideDef(s);
    em_map::LumpName8* slot[3] = {&sd.upper, &sd.middle, &sd.lower};
    const edit::TextureNeeds needs = edit::textureNeeds(em_map::store(), l);
    // Side 2 with part 3 gives index 3 + 3 - 1 = 5, the last entry.
    const int height = needs.height[static_cast<std::size_t>((side == 1 ? 0 : 3) + part - 1)];
    std::string name = nameText(*slot[part - 1]);
    int x = sd.xOffset;
    // The upper texture hangs from the ceiling: the chooser places it by
    // its space's top.
    int y = part == 1 ? sd.yOffset - height : sd.yOffset;
    chooserTable().wallTexture(name, x, y, height, static_cast<int>(view::roundEven(lineLength(l))));
    // Undoes the shift made for the chooser: a yOffset of 16 in a space 64 high goes in as -48,
    // and if left alone comes back to 16.
    if (part == 1) y += height;
    // An empty name means no texture was picked; nothing has reached the store yet, so the offsets
    // are dropped too.
    if (name.empty()) return;
    *slot[part - 1] = em_map::name8(name.c_str());
    if (withOffsets) {
        sd.xOffset = static_cast<std::int16_t>(x);
        sd.yOffset = static_cast<std::int16_t>(y);
    }
    st().putSideDef(s, sd);
    changed(lineDef);
}

}  // namespace panels
