/*
 * Holds what the constructions share: their options record, its saving, the choice of a new tag
 * and the marks set after an edit. The callbacks in hooks() come first; config() and saveOptions()
 * have fallbacks for when they are empty.
 */
#include "editor/construct/construct.h"

#include "editor/document/document.h"
#include "editor/map/map_load.h"
#include "editor/map/map_queries.h"
#include "editor/ui/dialog.h"
#include "editor/view/view.h"

namespace construct {

Hooks& hooks() {
    static Hooks h;
    return h;
}

tarvo::ConfigRecord& config() {
    if (hooks().config)
        if (tarvo::ConfigRecord* c = hooks().config()) return *c;
    // Lives as long as the program, so options changed through the returned reference are still
    // there at the next call.
    static tarvo::ConfigRecord fallback = tarvo::defaultConfig();
    return fallback;
}

void saveOptions() {
    if (hooks().saveConfig)
        hooks().saveConfig();
    else if (ui::hooks().saveConfig)
        ui::hooks().saveConfig();
}

// Nothing is reserved: live sectors tagged 1, 2 and 4 give 3, and 3 again until a sector carries
// it.
int newTag() {
    em_map::Store& st = em_map::store();
    for (int tag = 1;; ++tag) {
        bool used = false;
        for (int s = 0; s < st.sectors() && !used; ++s)
            used = em_map::sectorLive(st, s) && st.getSector(s).tag == tag;
        if (!used) return tag;
    }
}

bool doom2() { return doc::current().view().game == em_map::Game::Doom2; }
bool heretic() { return doc::current().view().game == em_map::Game::Heretic; }

std::string nameOf(const em_map::LumpName8& n) {
    std::string s;
    for (char c : n) {
        if (c == '\0') break;
        s += c;
    }
    return s;
}

bool textureSet(const em_map::LumpName8& n) { return n[0] != '\0' && n[1] != '\0'; }

void changed() {
    em_map::mapState().modified = true;
    doc::current().view().redraw = true;
}

}  // namespace construct
