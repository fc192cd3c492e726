/*
 * Copies tags in two stages: tagLineCommand checks the current object and starts a placement, and
 * tagClick finishes with the sector under the click. In LineDefs mode the clicked sector's tag
 * goes to the lines; in Sectors mode it goes to the sectors being tagged.
 */
#include "editor/construct/tag_line.h"

#include <vector>

#include "editor/choosers/choosers.h"
#include "editor/construct/construct.h"
#include "editor/construct/placement.h"
#include "editor/construct/shapes.h"
#include "editor/document/document.h"
#include "editor/map/map_host.h"
#include "editor/map/map_queries.h"
#include "editor/ui/dialog.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace construct {
namespace {

em_map::Store& st() { return em_map::store(); }

// The selection is read at the click, so the objects selected by then are the ones tagged.
std::vector<int> targets(int target) {
    if (target != em_map::kNoObject) return {target};
    return selection::list(doc::current());
}

}  // namespace

void tagLineCommand() {
    doc::Document& d = doc::current();
    const em_map::EditMode mode = d.view().editMode;
    if (mode != view::kLineDefs && mode != view::kSectors) {
        em_map::queueError("Tag\\" + em_map::textString(90));
        return;
    }
    const int n = selection::current(d);
    if (!em_map::objectLive(st(), mode, n)) {
        em_map::queueError("Tag\\No line selected.");
        return;
    }
    if (mode == view::kLineDefs) {
        em_map::LineDef l = st().getLineDef(n);
        // A line without an action needs one before a tag means anything; cancelling the chooser
        // leaves the line unchanged and starts no placement.
        if (l.action == 0) {
            const int chosen = choosers::chooseAction(choosers::kNoAction);
            if (chosen == choosers::kNoAction) return;
            l.action = i16(chosen);
            st().putLineDef(n, l);
        }
    } else if (st().getSector(n).tag != 0) {
        em_map::queueError("Tag\\This sector is already tagged.");
        return;
    }
    // kNoObject tells tagClick to use the selection, which goes before the current object.
    const int target = selection::count(d) > 0 ? em_map::kNoObject : n;
    startPlacement(Placing::TagTarget, mode, target);
    if (mode == view::kLineDefs)
        ui::statusBox("tag^which", "sector?");
    else
        ui::statusBox("copy^which", "trigger?");
    changed();
}

void tagClick(em_map::EditMode mode, int target, int x, int y) {
    const int s = sectorAt(x, y);
    if (s == em_map::kNoObject) return;
    em_map::Sector clicked = st().getSector(s);
    if (mode == view::kLineDefs) {
        // An existing tag is reused, so lines already pointing at this sector keep working.
        if (clicked.tag == 0) {
            clicked.tag = i16(newTag());
            st().putSector(s, clicked);
        }
        for (int l : targets(target)) {
            // Checked again because only the current object was tested when the command began.
            if (!em_map::lineDefLive(st(), l)) continue;
            em_map::LineDef r = st().getLineDef(l);
            r.tag = clicked.tag;
            st().putLineDef(l, r);
        }
    } else {
        // Tag 0 means untagged, so there is nothing to share.
        if (clicked.tag == 0) {
            em_map::queueError("Tag\\This sector has no trigger.");
            return;
        }
        for (int t : targets(target)) {
            if (!em_map::sectorLive(st(), t)) continue;
            em_map::Sector r = st().getSector(t);
            r.tag = clicked.tag;
            st().putSector(t, r);
        }
    }
    changed();
}

}  // namespace construct
