/*
 * Turns a row number of the status panel into an edit of the map. editRow() checks the row, the
 * lock and the object, decides whether the whole selection is meant, and passes on to the handler
 * of the edit mode. The vertex and LineDef handlers below read a record from the store, ask or
 * choose, write the record back and finish with changed(). A refusal or a cancelled prompt leaves
 * the map as it was.
 */
#include "editor/panels/panel_rows.h"

#include <cmath>
#include <limits>
#include <string>

#include "editor/choosers/choosers.h"
#include "editor/document/document.h"
#include "editor/map/map_queries.h"
#include "editor/panels/panel_choosers.h"
#include "editor/panels/panel_common.h"
#include "editor/panels/panels.h"
#include "editor/ui/dialog.h"
#include "editor/view/edit_ops.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace panels {

using namespace detail;

namespace {

// Rows multi-edit takes over, per edit mode.
bool multiEdits(em_map::EditMode mode, int row) {
    // Rows past these limits stay with the single-object handlers even when the object is
    // selected; sector rows from 10 on, for one, edit the style for new sectors, not a sector.
    switch (mode) {
        case view::kLineDefs: return true;
        case view::kSectors: return row <= 7;
        case view::kThings: return row <= 12;
        default: return false;
    }
}

}  // namespace

void editRow(int object, int row) {
    doc::Document& d = doc::current();
    const em_map::EditMode mode = d.view().editMode;
    if (row < 1 || row > 20 || editingLocked() || !em_map::objectLive(st(), mode, object)) return;
    // The selection counts only if it was made in this edit mode and holds the object itself;
    // otherwise the row changes that one object and leaves the selection alone.
    const bool multi = selection::count(d) > 0 && selection::selectionMode(d) == mode && selection::contains(d, object) &&
                       multiEdits(mode, row);
    const std::string oldKeyword = ui::helpKeyword();
    ui::helpKeyword() = mode == view::kVertices   ? "Vertex panel"
                        : mode == view::kLineDefs ? "LineDef panel"
                        : mode == view::kSectors  ? "Sector panel"
                                                  : "Thing panel";
    switch (mode) {
        case view::kVertices: vertexRow(object, row); break;
        case view::kLineDefs: lineDefRow(object, row, multi); break;
        case view::kSectors: sectorRow(object, row, multi); break;
        case view::kThings: thingRow(object, row, multi); break;
        default: break;
    }
    ui::helpKeyword() = oldKeyword;
}

namespace detail {

// ---------------------------------------------------------------- vertices

void vertexRow(int v, int row) {
    // Rows from 12 on stand for the LineDefs at the vertex in list order: row 14 is lines[2]. A
    // row past the last one does nothing.
    if (row < 12) return;
    const std::vector<int> lines = em_map::lineDefsAt(st(), v);
    const std::size_t k = static_cast<std::size_t>(row - 12);
    if (k >= lines.size()) return;
    const em_map::LineDef l = st().getLineDef(lines[k]);
    // A damaged map's LineDef may name a vertex that is not there.
    if (!em_map::vertexLive(st(), l.start) || !em_map::vertexLive(st(), l.end)) {
        refuseNotice("Length\\This LineDef names a vertex that does not exist.");
        return;
    }
    const double d = lineLength(l);
    // Only the preset is rounded; d stays exact because the direction is divided by it below. A
    // LineDef from (0, 0) to (10, 10) is 14.14 long and offers 14.
    int length = static_cast<int>(view::roundEven(d));
    if (!askNumber("LineDef length...", length)) return;
    if (length < 0) {
        refuse("Length\\Cannot set length to less than zero.");
        return;
    }
    const int other = l.start == v ? l.end : l.start;
    const em_map::Vertex far = st().getVertex(other);
    // Length 0 needs no direction, so it is handled before the test for d == 0. The vertex lands
    // on the other end, and afterMove() gets the LineDefs that were found before the move.
    if (length == 0) {
        st().putVertex(v, far);
        edit::afterMove(doc::current(), {v}, lines);
        changed(v);
        return;
    }
    // Without a length the LineDef has no direction to move along.
    if (d == 0.0) {
        refuseNotice("Length\\This LineDef has no length, so it has no direction to lengthen it in.");
        return;
    }
    // (ux, uy) points from start to end and the other vertex stays fixed. From (0, 256) to (256,
    // 256) with length 100, an end vertex goes to x = 0 + 100 and a start vertex to x = 256 - 100
    // = 156.
    const em_map::Vertex a = st().getVertex(l.start), b = st().getVertex(l.end);
    const double ux = (b.x - a.x) / d, uy = (b.y - a.y) / d;
    const double x = l.end == v ? a.x + length * ux : b.x - length * ux;
    const double y = l.end == v ? a.y + length * uy : b.y - length * uy;
    // The range is tested in long, before the cast to 16 bits, where 33000 would turn into -32536.
    const long nx = view::roundEven(x), ny = view::roundEven(y);
    constexpr long lo = std::numeric_limits<std::int16_t>::min(), hi = std::numeric_limits<std::int16_t>::max();
    // -32768 marks a deleted vertex, so it is no place for one either.
    if (nx <= lo || nx > hi || ny <= lo || ny > hi) {
        refuseNotice("Length\\That length would put the vertex outside the map's coordinates.");
        return;
    }
    st().putVertex(v, em_map::Vertex{static_cast<std::int16_t>(nx), static_cast<std::int16_t>(ny)});
    // Each LineDef at the vertex has had an end moved, not just the one whose length was typed, so
    // all their display records are stale.
    for (int i : lines) st().computeDisplay(i);
    st().invalidateBounds();
    changed(v);
}

// ---------------------------------------------------------------- LineDefs

namespace {

void setFlagOnSelection(int clicked, int bit) {
    // The new state is the opposite of the clicked LineDef's bit, read once before the loop
    // changes that LineDef too. Every LineDef written gets this same state rather than a toggle of
    // its own.
    const bool on = !(st().getLineDef(clicked).flags & (1 << bit));
    for (int l : selection::list(doc::current())) {
        if (!em_map::lineDefLive(st(), l)) continue;
        em_map::LineDef r = st().getLineDef(l);
        // Bit 0 of a one-sided LineDef may change only in Pro-Mode, as in the single edit.
        if (bit == 0 && oneSided(r) && !proMode()) continue;
        r.flags = static_cast<std::int16_t>(on ? r.flags | (1 << bit) : r.flags & ~(1 << bit));
        st().putLineDef(l, r);
    }
}

// One texture choice written into that part of every selected LineDef's side.
void textureOnSelection(int side, int part) {
    std::string name;
    int x = 0, y = 0;
    // The selected sides differ in height and offsets, so the chooser gets zeros, and the offsets
    // it returns are dropped. A name still empty means that nothing was chosen.
    chooserTable().wallTexture(name, x, y, 0, 0);
    if (name.empty()) return;
    for (int l : selection::list(doc::current())) {
        if (!em_map::lineDefLive(st(), l)) continue;
        const em_map::LineDef r = st().getLineDef(l);
        const int s = side == 1 ? r.side1 : r.side2;
        if (s < 0 || s >= st().sideDefs() || !st().sideDefLive(s)) continue;
        em_map::SideDef sd = st().getSideDef(s);
        em_map::LumpName8* slot[3] = {&sd.upper, &sd.middle, &sd.lower};
        *slot[part - 1] = em_map::name8(name.c_str());
        st().putSideDef(s, sd);
    }
}

void lineDefMulti(int l, int row) {
    doc::Document& d = doc::current();
    if (row <= 9) {
        if (row == 3 && !proMode()) return refuse(113);
        // Rows 1 to 9 are flag bits 0 to 8.
        return setFlagOnSelection(l, row - 1);
    }
    switch (row) {
        case 10: {
            // The selection may hold many actions, so kNoAction is passed as the current one, and
            // getting it back means the chooser was left.
            const int a = chooserTable().action(choosers::kNoAction);
            if (a == choosers::kNoAction) return;
            for (int i : selection::list(d)) {
                if (!em_map::lineDefLive(st(), i)) continue;
                em_map::LineDef r = st().getLineDef(i);
                r.action = static_cast<std::int16_t>(a);
                if (a == 0) r.tag = 0;
                st().putLineDef(i, r);
            }
            return;
        }
        case 12:
        case 16: return refuse(114);
        case 13:
        case 14:
        // Rows 13 to 15 become parts 1 to 3: upper, middle, lower. Rows 17 to 19 do the same for
        // the second side.
        case 15: return textureOnSelection(1, row - 12);
        case 17:
        case 18:
        case 19: return textureOnSelection(2, row - 16);
        case 20: {
            doc::Document& d = doc::current();
            for (int i : selection::list(d))
                if (em_map::lineDefLive(st(), i)) edit::flipLineDef(d, i);
            return;
        }
        default: return refuse(120);
    }
}

}  // namespace

void lineDefRow(int l, int row, bool multi) {
    if (multi) {
        lineDefMulti(l, row);
        changed(l);
        return;
    }
    // r is a copy. Cases that break have changed it and reach the putLineDef() at the end; cases
    // that return have stored their own change or made none.
    em_map::LineDef r = st().getLineDef(l);
    const auto toggle = [&](int bit) { r.flags = static_cast<std::int16_t>(r.flags ^ (1 << bit)); };
    switch (row) {
        case 1:
            if (oneSided(r) && !proMode()) return;
            toggle(0);
            break;
        case 3:
            if (!proMode()) return refuse(113);
            toggle(2);
            break;
        case 2: case 4: case 5: case 6: case 7: case 8: case 9: toggle(row - 1); break;
        case 10: {
            const int a = chooserTable().action(r.action);
            if (a == r.action) return;
            r.action = static_cast<std::int16_t>(a);
            if (a == 0) r.tag = 0;
            break;
        }
        case 12: return sideDefPanel(l, 1);
        case 16: return sideDefPanel(l, 2);
        case 13: case 14: case 15: return setSideDefTexture(l, 1, row - 12, true);
        case 17: case 18: case 19:
            if (oneSided(r)) return refuse(121);
            return setSideDefTexture(l, 2, row - 16, true);
        case 20:
            // The flip changes the stored record, so this case must not go on to the write below:
            // r still holds the ends and sides from before it.
            edit::flipLineDef(doc::current(), l);
            changed(l);
            return;
        default: return;
    }
    if (l < st().lineDefs()) st().putLineDef(l, r);
    changed(l);
}

}  // namespace detail
}  // namespace panels
