/*
 * Small helpers on which the panel rows are built: they ask for a value, queue a refusal, read
 * names and lengths out of the current map store, and mark the view for redrawing. A row asks
 * first, writes to the store next and calls changed() last, so that the info panel is drawn from
 * the new values.
 */
#include "editor/panels/panel_common.h"

#include <cmath>

#include "editor/document/document.h"
#include "editor/map/map_host.h"
#include "editor/messages/messages.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/view/edit_ops.h"
#include "editor/view/view.h"

namespace panels::detail {

bool proMode() { return edit::settings(doc::current()).proMode; }

bool editingLocked() {
    // The config hook is optional and may hand back no record; either way editing stays open.
    if (!ui::layout().fullScreen || !edit::hooks().config) return false;
    const tarvo::ConfigRecord* c = edit::hooks().config();
    return c != nullptr && c->noFullScreenEdit != 0;
}

void refuse(int textNumber) { em_map::queueError(em_map::textString(textNumber)); }
void refuse(const std::string& titleAndText) { em_map::queueError(titleAndText); }
void refuseNotice(const std::string& titleAndText) { messages::notice(titleAndText); }

bool askNumber(const std::string& prompt, int& value) {
    int v = value;
    if (!ui::enterNumber(v, prompt)) return false;
    value = v;
    return true;
}

bool askGoOn(const std::string& title, const std::string& text, const std::string& help) {
    const std::string oldKeyword = ui::helpKeyword();
    ui::helpKeyword() = help;
    const bool yes = ui::askYesOrCancel(title, text);
    ui::helpKeyword() = oldKeyword;
    return yes;
}

std::string nameText(const em_map::LumpName8& n) {
    std::string s(n.begin(), n.end());
    // An eight-letter name has no closing zero; find() then gives npos and substr() keeps all
    // eight letters.
    return s.substr(0, s.find('\0'));
}

bool oneSided(const em_map::LineDef& l) { return l.side2 < 0; }

double lineLength(const em_map::LineDef& l) {
    const int n = st().vertices();
    if (l.start < 0 || l.start >= n || l.end < 0 || l.end >= n) return 0.0;
    const em_map::Vertex a = st().getVertex(l.start), b = st().getVertex(l.end);
    return std::hypot(double(b.x - a.x), double(b.y - a.y));
}

int sectorOfSide(int side) {
    if (side < 0 || side >= st().sideDefs() || !st().sideDefLive(side)) return -1;
    return st().getSideDef(side).sector;
}

void refreshSectorLines(int s) {
    for (int i = 0; i < st().lineDefs(); ++i) {
        const em_map::LineDef l = st().getLineDef(i);
        // A missing side counts as sector -1, so s has to be a real sector number, or one-sided
        // LineDefs would match too.
        if (sectorOfSide(l.side1) == s || sectorOfSide(l.side2) == s) st().computeDisplay(i);
    }
}

void changed(int object) {
    doc::Document& d = doc::current();
    d.view().redraw = true;
    view::drawInfoPanel(d, object);
}

}  // namespace panels::detail
