/*
 * Carries out a row of the thing panel: it changes a thing's type, angle or flags, or how the map
 * view shows things. thingRow is the way in; with multi set it passes the row to thingMulti, which
 * applies one answer to the live things of the selection. Things are edited as copies, read with
 * getThing and stored with putThing.
 */
#include "editor/choosers/choosers.h"
#include "editor/document/document.h"
#include "editor/map/map_queries.h"
#include "editor/panels/panel_choosers.h"
#include "editor/panels/panel_common.h"
#include "editor/panels/panel_rows.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace panels::detail {
namespace {

// These must equal the numbers that view::thingCategory returns, since they are compared with them
// directly.
constexpr int kStart = 1, kMonster = 7, kTeleport = 8;

bool usesAngle(int type) {
    const int kind = view::thingCategory(doc::current(), type);
    return kind == kStart || kind == kMonster || kind == kTeleport;
}

// Rows 14 to 20 change only how the map view shows things.
void displayRow(int row) {
    // Rows 16 to 20 flip bits 0 to 4 of thingMask; row 18, for example, flips the bit of value 4.
    view::ViewState& v = doc::current().view();
    if (row == 14) {
        v.thingView = v.thingView == view::ThingView::Any ? view::ThingView::Equal : view::ThingView::Any;
    } else if (row == 15) {
        v.circleAll = !v.circleAll;
        // Set from the value just flipped, so that exactly one of the two is on after this row.
        v.circleFoes = !v.circleAll;
    } else if (row >= 16) {
        v.thingMask ^= 1 << (row - 16);
    }
    v.redraw = true;
}

void thingMulti(int clicked, int row) {
    const auto each = [](auto change) {
        for (int t : selection::list(doc::current())) {
            if (!em_map::thingLive(st(), t)) continue;
            em_map::Thing r = st().getThing(t);
            change(r);
            st().putThing(t, r);
        }
    };
    if (row >= 7 && row <= 11) {
        const int bit = 1 << (row - 7);
        // The clicked thing decides for the whole selection, so mixed flags end up equal. Row 9 is
        // bit 4: if the clicked thing lacks it, the others get it set, not toggled.
        const bool on = !(st().getThing(clicked).flags & bit);
        each([&](em_map::Thing& r) { r.flags = static_cast<std::int16_t>(on ? r.flags | bit : r.flags & ~bit); });
        return;
    }
    if (row <= 4) {
        const int type = chooserTable().thing(choosers::kNoType);
        if (type != choosers::kNoType) each([&](em_map::Thing& r) { r.type = static_cast<std::int16_t>(type); });
        return;
    }
    if (row == 6) {
        // kNoType serves here too as the chooser's answer for no choice, which leaves the angles
        // alone.
        const int angle = chooserTable().angle(choosers::kNoType);
        if (angle != choosers::kNoType) each([&](em_map::Thing& r) { r.angle = static_cast<std::int16_t>(angle); });
        return;
    }
    refuse(120);
}

}  // namespace

void thingRow(int t, int row, bool multi) {
    if (multi) {
        thingMulti(t, row);
        return changed(t);
    }
    if (row >= 14) {
        displayRow(row);
        return changed(t);
    }
    em_map::Thing r = st().getThing(t);
    if (row <= 4) {
        r.type = static_cast<std::int16_t>(chooserTable().thing(r.type));
    } else if (row == 6) {
        if (!usesAngle(r.type)) return refuse("Thing edit\\This kind of thing does not use angle data.");
        r.angle = static_cast<std::int16_t>(chooserTable().angle(r.angle));
    } else if (row >= 7 && row <= 11) {
        // Row 10 stands for flag bit 8 and is refused for a thing that is not of the monster
        // category.
        if (row == 10 && view::thingCategory(doc::current(), r.type) != kMonster) return refuse(124);
        r.flags = static_cast<std::int16_t>(r.flags ^ (1 << (row - 7)));
    } else {
        // Rows 5, 12 and 13 end here, with nothing stored and no call of changed.
        return;
    }
    if (t < st().things()) st().putThing(t, r);
    changed(t);
}

}  // namespace panels::detail
