/*
 * Carries out a choice of one numbered row in the sector panel. With several sectors selected, the
 * row goes to code that applies one answer across the selection. Otherwise rows 1 to 7 edit a copy
 * of one sector, rows 8 to 15 the defaults for new sectors, and higher rows the progression
 * values. Answers are asked for in local variables, so a refused one leaves the stored value
 * alone.
 */
#include <string>

#include "editor/choosers/choosers.h"
#include "editor/document/document.h"
#include "editor/map/map_host.h"
#include "editor/map/map_queries.h"
#include "editor/panels/panel_choosers.h"
#include "editor/panels/panel_common.h"
#include "editor/panels/panel_rows.h"
#include "editor/ui/dialog.h"
#include "editor/view/edit_ops.h"
#include "editor/view/select.h"
#include "editor/wad/datafiles.h"

namespace panels::detail {
namespace {

constexpr int kLowest = -1024, kHighest = 1024;

// `value` is both the number offered and the answer, and may hold a refused number on return, so
// callers pass a local. The lower limit is the floor itself: with a floor of 128, 128 passes and
// 127 is refused.
bool askCeiling(int& value, int floor) {
    if (!askNumber("Ceiling height...", value)) return false;
    if (value <= kHighest && value >= floor) return true;
    refuse("Ceiling height\\Out of bounds; should be above the floor and from " + std::to_string(kLowest) + " to " +
           std::to_string(kHighest) + ".");
    return false;
}

bool askFloor(int& value, int ceiling) {
    if (!askNumber("Floor height...", value)) return false;
    if (value <= ceiling && value >= kLowest) return true;
    refuse("Floor height\\Out of bounds; should be below the ceiling and from " + std::to_string(kLowest) + " to " +
           std::to_string(kHighest) + ".");
    return false;
}

bool askLight(int& value) {
    if (!askNumber("Light (0-255)...", value)) return false;
    if (value >= 0 && value <= 255) return true;
    refuse("Light value\\Out of bounds; should be between 0 (total dark) and 255 (brightest).");
    return false;
}

// A flat chosen for `flat`; false when the chooser was left.
bool chooseFlat(em_map::LumpName8& flat) {
    std::string name = nameText(flat);
    const std::string before = name;
    chooserTable().flat(name);
    // Choosing the same name again counts as no change, so callers skip the store.
    if (name == before || name.empty()) return false;
    flat = em_map::name8(name.c_str());
    return true;
}

// The current style's rows (8 to 15).
bool styleRow(int row) {
    // True means that one default was altered by hand, which makes sectorRow put the style name in
    // brackets. Rows 8 and 9 return false even when a whole style is taken over, so its name is
    // not bracketed.
    edit::NewSectorDefaults& d = edit::newSectorDefaults(doc::current());
    int v = 0;
    switch (row) {
        case 8:
        case 9: {
            const datafiles::DataFiles& files = datafiles::dataFiles();
            if (!files.isOpen() || files.stylesPath().empty()) {
                ui::setPending("Styles file missing [TarvoDat.EditLine]");
                ui::showPendingMessage();
            }
            datafiles::StyleRecord style = edit::currentStyle(doc::current());
            // The chooser works on a local copy, which takes effect only on a result above zero.
            if (chooserTable().sectorStyle(style) > 0) edit::useStyle(doc::current(), style);
            return false;
        }
        case 10:
            v = d.ceiling;
            // Entering the present height again returns false, so the style does not count as
            // altered.
            if (!askCeiling(v, d.floor) || v == d.ceiling) return false;
            d.ceiling = static_cast<std::int16_t>(v);
            return true;
        case 11: return chooseFlat(d.ceilingFlat);
        case 12:
            v = d.floor;
            if (!askFloor(v, d.ceiling) || v == d.floor) return false;
            d.floor = static_cast<std::int16_t>(v);
            return true;
        case 13: return chooseFlat(d.floorFlat);
        case 14:
            v = d.light;
            if (!askLight(v) || v == d.light) return false;
            d.light = static_cast<std::int16_t>(v);
            return true;
        case 15: {
            std::string name = nameText(d.wallTexture);
            const std::string before = name;
            int x = 0, y = 0;
            // The chooser is given the height between floor and ceiling, 128 for a ceiling of 128
            // over a floor of 0. The offsets it fills in are not used here.
            chooserTable().wallTexture(name, x, y, d.ceiling - d.floor, 0);
            if (name == before || name.empty()) return false;
            d.wallTexture = em_map::name8(name.c_str());
            return true;
        }
        default: return false;
    }
}

void progressionRow(int row) {
    edit::Progression& p = edit::progression(doc::current());
    // The order must match the panel's rows: row 18 gives index 2, the light. The index is not
    // checked, so callers must pass rows 16 to 20.
    std::int16_t* values[5] = {&p.ceiling, &p.floor, &p.light, &p.mapX, &p.mapY};
    std::int16_t& target = *values[row - 16];
    int v = target;
    if (!askNumber("Progression...", v)) return;
    if (v < -256 || v > 256) return refuse(123);
    target = static_cast<std::int16_t>(v);
}

// Goes through the selection twice: first to count live sectors that already have a tag and ask
// before replacing them, then to store the new one. Nothing is stored until both questions are
// answered.
void setTagOnSelection(int clicked) {
    doc::Document& d = doc::current();
    int tagged = 0;
    for (int s : selection::list(d))
        if (em_map::sectorLive(st(), s) && st().getSector(s).tag != 0) ++tagged;
    if (tagged > 0) {
        const std::string text = tagged == 1 ? em_map::textString(118)
                                             : std::to_string(tagged) + em_map::textString(119);
        if (!askGoOn("Trigger warning", text, "Sector panel")) return;
    }
    // The clicked sector supplies the number offered, though the answer goes to the whole
    // selection.
    int tag = st().getSector(clicked).tag;
    if (!askNumber("Trigger number...", tag)) return;
    for (int s : selection::list(d)) {
        if (!em_map::sectorLive(st(), s)) continue;
        em_map::Sector r = st().getSector(s);
        r.tag = static_cast<std::int16_t>(tag);
        st().putSector(s, r);
    }
}

void sectorMulti(int clicked, int row) {
    const em_map::Sector c = st().getSector(clicked);
    // Applies `change` to every selected sector; heights refresh their LineDefs.
    const auto each = [&](auto change, bool heights) {
        for (int s : selection::list(doc::current())) {
            if (!em_map::sectorLive(st(), s)) continue;
            em_map::Sector r = st().getSector(s);
            // A change that returns false skips that sector and the loop goes on, so an answer may
            // take effect on part of the selection.
            if (!change(r)) continue;
            st().putSector(s, r);
            if (heights) refreshSectorLines(s);
        }
    };
    int v = 0;
    switch (row) {
        case 1:
            v = c.ceiling;
            if (!askNumber("Ceiling height...", v)) return;
            each([&](em_map::Sector& r) {
                // The comma runs refuse() and then returns false. With v = 64, a sector with its
                // floor at 0 gets the new ceiling, while one with its floor at 96 shows the notice
                // and stays as it was.
                if (r.floor > v) return refuse(115), false;
                r.ceiling = static_cast<std::int16_t>(v);
                return true;
            }, true);
            return;
        case 3:
            v = c.floor;
            if (!askNumber("Floor height...", v)) return;
            each([&](em_map::Sector& r) {
                if (r.ceiling < v) return refuse(116), false;
                r.floor = static_cast<std::int16_t>(v);
                return true;
            }, true);
            return;
        case 2:
        case 4: {
            // Starts empty because the selected sectors may differ; a name still empty afterwards
            // means nothing was chosen.
            std::string name;
            chooserTable().flat(name);
            if (name.empty()) return;
            each([&](em_map::Sector& r) {
                (row == 2 ? r.ceilingFlat : r.floorFlat) = em_map::name8(name.c_str());
                return true;
            }, false);
            return;
        }
        case 5:
            v = c.light;
            if (!askNumber(proMode() ? "Light..." : "Light (0-255)...", v)) return;
            // Pro mode lifts the upper limit of 255, but negative light is refused in either mode.
            if (v < 0 || (v > 255 && !proMode())) return refuse(117);
            each([&](em_map::Sector& r) { return r.light = static_cast<std::int16_t>(v), true; }, false);
            return;
        case 6:
            // kNoType is both the starting value and the sign that no type was picked, so it is
            // never stored.
            v = chooserTable().sectorType(choosers::kNoType);
            if (v == choosers::kNoType) return;
            each([&](em_map::Sector& r) { return r.type = static_cast<std::int16_t>(v), true; }, false);
            return;
        case 7: return setTagOnSelection(clicked);
        default: return refuse(120);
    }
}

}  // namespace

// `multi` is tested first, so rows from 8 up are refused for a selection instead of reaching the
// style or progression code.
void sectorRow(int s, int row, bool multi) {
    if (multi) {
        sectorMulti(s, row);
        return changed(s);
    }
    if (row >= 8) {
        if (row <= 15) {
            edit::NewSectorDefaults& d = edit::newSectorDefaults(doc::current());
            // Brackets mark a style whose values no longer match its name: "BRICK" becomes
            // "(BRICK)". A name that already starts with a bracket is kept, so further changes
            // don't nest them. Cutting to 18 characters keeps the result within 20. The empty()
            // test guards the look at the first character.
            if (styleRow(row) && row >= 10 && (d.name.empty() || d.name[0] != '('))
                d.name = "(" + d.name.substr(0, 18) + ")";
        } else {
            progressionRow(row);
        }
        return changed(s);
    }
    // A copy; cases that return early leave the stored sector untouched.
    em_map::Sector r = st().getSector(s);
    int v = 0;
    bool heights = false;
    switch (row) {
        case 1:
            v = r.ceiling;
            if (!askCeiling(v, r.floor)) return;
            r.ceiling = static_cast<std::int16_t>(v);
            heights = true;
            break;
        case 2:
            if (!chooseFlat(r.ceilingFlat)) return;
            break;
        case 3:
            v = r.floor;
            if (!askFloor(v, r.ceiling)) return;
            r.floor = static_cast<std::int16_t>(v);
            heights = true;
            break;
        case 4:
            if (!chooseFlat(r.floorFlat)) return;
            break;
        case 5:
            v = r.light;
            if (!askLight(v)) return;
            r.light = static_cast<std::int16_t>(v);
            break;
        case 6:
            r.type = static_cast<std::int16_t>(chooserTable().sectorType(r.type));
            break;
        case 7:
            // Asks first only if a tag would be replaced. A negative answer is dropped without a
            // notice.
            if (r.tag != 0 && !askGoOn("Trigger warning", em_map::textString(122), "Sector panel")) return;
            v = r.tag;
            if (!askNumber("Trigger number...", v) || v < 0) return;
            r.tag = static_cast<std::int16_t>(v);
            break;
        default: return;
    }
    if (s < st().sectors()) st().putSector(s, r);
    // Comes after the store because it gets only the sector number and so has to find the new
    // heights in the document.
    if (heights) refreshSectorLines(s);
    changed(s);
}

}  // namespace panels::detail
