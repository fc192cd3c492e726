/*
 * Carries out the add, split, delete and merge commands on a document and keeps the settings and
 * new-object defaults they draw on. addSplit and deleteMerge branch on the edit mode and on
 * whether a selection was made in that same mode; otherwise they work on the current object or at
 * the given position. A successful edit usually ends in changed(), which marks the map modified
 * and asks for a redraw. Settings and defaults are held per document, while the hooks are shared
 * by all documents. The flip, texture and new-map functions also serve the merging that follows a
 * vertex move.
 */
#include "editor/view/edit_ops.h"

#include <algorithm>
#include <string>

#include "editor/document/document.h"
#include "editor/map/map_queries.h"
#include "editor/map/undo.h"
#include "editor/messages/messages.h"
#include "editor/ui/dialog.h"
#include "editor/view/edit_detail.h"
#include "editor/view/select.h"
#include "editor/view/view.h"
#include "platform/memory.h"

namespace edit {

using namespace detail;

// ---------------------------------------------------------------- state

namespace {
void settingsFrom(Settings& s, const tarvo::ConfigRecord& config) {
    s.snapFlags = config.snapFlags;
    s.verifySectorOps = config.verifyOperations != 0;
    s.proMode = config.proMode != 0;
}
}  // namespace

// While the config hook supplies a record, its three values are copied in again on each call. A
// value written to one of those fields through the returned reference therefore lasts only until
// the next call.
Settings& settings(doc::Document& d) {
    Settings& s = d.editSettings();
    if (hooks().config)
        if (const tarvo::ConfigRecord* c = hooks().config()) settingsFrom(s, *c);
    return s;
}

void applyConfig(doc::Document& d, const tarvo::ConfigRecord& config) { settingsFrom(settings(d), config); }

namespace {

constexpr int kHereticEngine = 10;

// A document's new-object defaults.
struct Defaults {
    // The values given here apply until the data files are open; presetForGame then replaces the
    // thing's type and the sector style.
    NewSectorDefaults sector;
    Progression progression;
    em_map::Thing thing{0, 0, 90, 3001, 7};
    // Whether the game's values have been taken from the open data files.
    bool preset = false;
    int constructionInProgress = 0;
};
Defaults& defaults(doc::Document& d) { return d.part<Defaults>(); }

// The game is known once the data files are open: its default thing and the
// default style (the styles file's first record) apply from then on.
Defaults& presetDefaults(doc::Document& d) {
    Defaults& def = defaults(d);
    const datafiles::DataFiles& files = datafiles::dataFiles();
    // While the files are closed the built-in values are returned and preset stays false, so a
    // later call tries again. Once set, the game's values are not taken a second time and the
    // user's changes persist.
    if (def.preset || !files.isOpen()) return def;
    presetForGame(d, files.engine(), files.styles());
    return def;
}

}  // namespace

void presetForGame(doc::Document& d, int engine, const std::vector<datafiles::StyleRecord>& styles) {
    Defaults& def = defaults(d);
    // Set here too, so that a direct call to this function also counts as the one preset.
    def.preset = true;
    def.thing.type = static_cast<std::int16_t>(engine == kHereticEngine ? 66 : 3001);
    // The first style is used, or the engine's noStyle record when the list is empty, since
    // front() on an empty vector is undefined.
    useStyle(d, styles.empty() ? datafiles::noStyle(engine) : styles.front());
}

NewSectorDefaults& newSectorDefaults(doc::Document& d) { return presetDefaults(d).sector; }

void useStyle(doc::Document& d, const datafiles::StyleRecord& style) {
    // This goes to defaults() and not newSectorDefaults(), because the latter may run
    // presetForGame, which calls this function.
    NewSectorDefaults& n = defaults(d).sector;
    n.name = style.name;
    n.ceilingFlat = em_map::name8(style.ceiling.c_str());
    n.floorFlat = em_map::name8(style.floor.c_str());
    n.wallTexture = em_map::name8(style.wall.c_str());
    n.light = style.light;
    n.ceiling = style.ceilingHeight;
    n.floor = style.floorHeight;
}

datafiles::StyleRecord currentStyle(doc::Document& d) {
    const NewSectorDefaults& n = newSectorDefaults(d);
    const auto text = [](const em_map::LumpName8& name) {
        std::string s(name.begin(), name.end());
        // A name that fills all eight characters has no terminator. find then returns npos and
        // substr keeps the whole name, while a shorter one is cut at its first NUL.
        return s.substr(0, s.find('\0'));
    };
    return {n.name, text(n.ceilingFlat), text(n.floorFlat), text(n.wallTexture), n.light, n.ceiling, n.floor};
}

// Returned by reference, as are the sector and thing defaults, so what a caller writes stays with
// the document.
Progression& progression(doc::Document& d) { return presetDefaults(d).progression; }

em_map::Thing& defaultThing(doc::Document& d) { return presetDefaults(d).thing; }

// Reads defaults() directly, so asking for this value does not trigger the game preset.
int& constructionInProgress(doc::Document& d) { return defaults(d).constructionInProgress; }

Hooks& hooks() {
    // One object for the whole program, created on first use. resetState does not touch it, so
    // installed hooks outlive a reset.
    static Hooks h;
    return h;
}

void resetState(doc::Document& d) {
    d.editSettings() = Settings{};
    // This also clears preset, so the game's values are taken afresh the next time the defaults
    // are asked for.
    defaults(d) = Defaults{};
}

// ---------------------------------------------------------------- helpers

namespace detail {

namespace {
int sideSectorOf(em_map::Store& st, int side) {
    if (side < 0 || !st.sideDefLive(side)) return kNoObject;
    const int s = st.getSideDef(side).sector;
    // A SideDef may carry a sector number outside the map; it is treated like a missing side, so
    // callers can index the sectors with any result other than kNoObject.
    return s >= 0 && s < st.sectors() ? s : kNoObject;
}
}  // namespace

int sector1(em_map::Store& st, const em_map::LineDef& l) { return sideSectorOf(st, l.side1); }
int sector2(em_map::Store& st, const em_map::LineDef& l) { return sideSectorOf(st, l.side2); }

bool usedByLive(const em_map::Store& st, int v) {
    for (int i = 0; i < st.lineDefs(); ++i) {
        const em_map::LineDef l = st.getLineDef(i);
        // A negative start marks a deleted LineDef, whose end must not keep a vertex in use.
        if (l.start >= 0 && (l.start == v || l.end == v)) return true;
    }
    return false;
}

void freeUnusedVertices(em_map::Store& st) {
    // One pass over the LineDefs marks the used vertices and a second frees the rest, which avoids
    // searching all LineDefs again for each vertex.
    std::vector<bool> used(static_cast<std::size_t>(st.vertices()), false);
    for (int i = 0; i < st.lineDefs(); ++i) {
        const em_map::LineDef l = st.getLineDef(i);
        if (l.start < 0) continue;
        if (l.start < st.vertices()) used[static_cast<std::size_t>(l.start)] = true;
        if (l.end >= 0 && l.end < st.vertices()) used[static_cast<std::size_t>(l.end)] = true;
    }
    // The store is asked through vertexUsed as well, because deleteVertex on a vertex it still
    // counts as used would only raise its message.
    for (int v = 0; v < st.vertices(); ++v)
        if (!used[static_cast<std::size_t>(v)] && vertexLive(st, v) && !st.vertexUsed(v)) st.deleteVertex(v);
    st.invalidateBounds();
}

void changed(doc::Document& d) {
    d.mapState().modified = true;
    d.view().redraw = true;
    if (hooks().changed) hooks().changed();
}

void refuse(const std::string& titleAndText) { messages::notice(titleAndText); }

}  // namespace detail

int snap(doc::Document& d, int c) {
    const int size = std::max(1, d.view().snapSize);
    // Integer division cuts towards zero, so with a size of 8 the value 13 becomes 8, -13 becomes
    // -8, and both 7 and -7 become 0. The lower bound of 1 above prevents a division by zero.
    return size * (c / size);
}

bool roomFor(doc::Document& d, int vertices, int lineDefs, int sideDefs, int sectors, int things) {
    return em_map::roomFor(d.store(), vertices, lineDefs, sideDefs, sectors, things);
}

// ---------------------------------------------------------------- Add/split

void addSplit(doc::Document& d, int mapX, int mapY) {
    em_map::Store& st = d.store();
    const em_map::EditMode mode = d.view().editMode;
    const int current = selection::current(d);
    // Vertices and LineDefs need an object to split. Sectors and things can be placed on empty
    // ground, so those modes go on without one.
    if (current == kNoObject && (mode == view::kVertices || mode == view::kLineDefs)) return;
    d.view().redraw = true;
    // A selection left over from another mode is ignored, since its numbers refer to a different
    // kind of object.
    const bool multi = selection::count(d) > 0 && selection::selectionMode(d) == mode;
    switch (mode) {
        case view::kVertices: {
            bool any = false;
            if (multi) {
                const std::vector<int> vs = selection::list(d);
                // The |= operator does not short-circuit, so every selected vertex is tried even
                // after one has succeeded.
                for (int v : vs) any |= vertexBreak(d, v);
                selection::clear(d);
            } else {
                any = vertexBreak(d, current);
            }
            if (any) changed(d);
            break;
        }
        case view::kLineDefs:
            // Several LineDefs are not split: the command turns the selection into one of their
            // vertices and switches to vertex mode.
            if (multi) {
                std::vector<int> vs;
                for (int l : selection::list(d)) {
                    if (!lineDefLive(st, l)) continue;
                    const em_map::LineDef r = st.getLineDef(l);
                    vs.push_back(r.start);
                    vs.push_back(r.end);
                }
                // Neighbouring LineDefs share corners: 0-1 and 1-2 give 0, 1, 1, 2, which is
                // reduced to 0, 1, 2.
                std::sort(vs.begin(), vs.end());
                vs.erase(std::unique(vs.begin(), vs.end()), vs.end());
                selection::clear(d);
                d.view().editMode = view::kVertices;
                if (!selection::setSelection(d, view::kVertices, vs))
                    refuse("Selection\\The multiple selection holds at most 255 objects.");
            } else if (splitLineDef(d, current)) {
                changed(d);
            }
            break;
        case view::kSectors:
            // Several sectors become a selection of the LineDefs around them. Going through the
            // LineDefs, not the sectors, lists a wall between two selected sectors once.
            if (multi) {
                std::vector<int> ls;
                for (int i = 0; i < st.lineDefs(); ++i) {
                    const em_map::LineDef r = st.getLineDef(i);
                    if (r.start < 0) continue;
                    if (selection::contains(d, sector1(st, r)) || selection::contains(d, sector2(st, r))) ls.push_back(i);
                }
                // Cleared only after the loop, which still asks the selection about each sector.
                selection::clear(d);
                d.view().editMode = view::kLineDefs;
                if (!selection::setSelection(d, view::kLineDefs, ls))
                    refuse("Selection\\The multiple selection holds at most 255 objects.");
            } else {
                int n = kNoObject;
                if (squareSector(d, n, mapX, mapY, true)) changed(d);
            }
            break;
        case view::kThings: {
            // The current thing serves as the pattern for the new one; the document's default is
            // used when there is none.
            em_map::Thing t = current != kNoObject && current >= 0 && current < st.things() ? st.getThing(current)
                                                                                               : defaultThing(d);
            int x = mapX, y = mapY;
            if (settings(d).snapFlags & kSnapNewThing) {
                x = snap(d, x);
                y = snap(d, y);
            }
            // Checked after snapping and before the casts, which would otherwise wrap a value such
            // as 40000 round to a negative coordinate.
            if (x < -32768 || x > 32767 || y < -32768 || y > 32767) {
                refuse("Add thing\\That position lies outside the map's coordinate range.");
                break;
            }
            if (!roomFor(d, 0, 0, 0, 0, 1)) break;
            t.x = static_cast<std::int16_t>(x);
            t.y = static_cast<std::int16_t>(y);
            st.addThing(t);
            changed(d);
            break;
        }
        default: break;
    }
}

// ---------------------------------------------------------------- Delete/merge

bool deleteObject(doc::Document& d, em_map::EditMode mode, int n) {
    em_map::Store& st = d.store();
    switch (mode) {
        case view::kVertices: {
            if (!vertexLive(st, n)) return false;
            st.deleteVertex(n);
            // Success is read from the vertex itself, as deletion is refused when a LineDef still
            // uses it.
            const bool freed = !vertexLive(st, n);
            // When the vertex is still used the store's message answers.
            if (!freed) return false;
            if (selection::marked(d) == n) selection::clearMark(d);
            changed(d);
            return true;
        }
        case view::kLineDefs: {
            if (!lineDefLive(st, n)) return false;
            const em_map::LineDef l = st.getLineDef(n);
            // A LineDef that starts and ends at the same vertex skips these checks and can always
            // be removed, whatever its flags or action.
            if (l.start != l.end) {
                // A one-sided LineDef is caught here because its missing side gives kNoObject,
                // which differs from the sector on its first side.
                if (sector1(st, l) != sector2(st, l)) return false;  // between two sectors, or one-sided: stays
                bool stays = false;
                // Any of the bits 0, 1, 6 and 8 prevents the deletion, while flags of just 4 pass.
                // Both conditions are tested before returning, so a LineDef that breaks both rules
                // gets both messages.
                if (l.flags & 0x143) {
                    em_map::queueError("Deletion\\Turn off LineDef attributes first.");
                    stays = true;
                }
                if (l.action > 0) {
                    em_map::queueError("Deletion\\This LineDef triggers an action.");
                    stays = true;
                }
                if (stays) return false;
            }
            // Read before the deletion, which lowers the count. With ten LineDefs, deleting number
            // 3 moves number 9 there, so a mark on either 3 or 9 would name the wrong object.
            const int last = st.lineDefs() - 1;
            st.deleteLineDef(n, false);
            st.invalidateBounds();
            // The last LineDef took the freed number.
            if (selection::marked(d) == n || selection::marked(d) == last) selection::clearMark(d);
            changed(d);
            return true;
        }
        case view::kSectors: {
            if (!sectorLive(st, n)) return false;
            const bool done = deleteSector(d, n);
            if (done && selection::marked(d) == n) selection::clearMark(d);
            return done;
        }
        case view::kThings: {
            if (n < 0 || n >= st.things()) return false;
            const int before = st.things();
            const int last = before - 1;
            st.deleteThing(n);
            // An unchanged count means the store did not delete the thing, so the mark stays and
            // the map is not flagged as modified.
            if (st.things() == before) return false;
            if (selection::marked(d) == n || selection::marked(d) == last) selection::clearMark(d);
            changed(d);
            return true;
        }
        default: return false;
    }
}

namespace {

// The "Sector Delete/Merge" box: 'M', 'D' or 0.
char askDeleteOrMerge() {
    // An installed hook replaces the whole box, so its answer must follow the same rule: 'M', 'D'
    // or 0.
    if (hooks().sectorDeleteMerge) return hooks().sectorDeleteMerge();
    ui::helpKeyword() = "sector delete/merge";
    ui::openBox("Sector Delete/Merge", 230, 90);
    ui::wrappedText(em_map::textString(128));
    ui::bottomButton("cancel", 27, 0);
    ui::bottomButton("Merge", 'M', 0);
    ui::bottomButton("Delete", 'D', 0);
    // Escape, M and D are accepted. M has to come right after the escape code: D is a hexadecimal
    // digit, so "\x1bD" would be read as one larger character code.
    const ui::Key k = ui::waitForKey("\x1bMD");
    ui::waitForRelease();
    ui::closeBox();
    return k.code == 'M' || k.code == 'D' ? static_cast<char>(k.code) : 0;
}

void mergeSelectedSectors(doc::Document& d) {
    em_map::Store& st = d.store();
    const int target = selection::current(d);
    if (!sectorLive(st, target)) {
        refuse("Sector Merge\\Point into the sector the others are to join: the pointer is outside every sector.");
        return;
    }
    const std::vector<int> sel = selection::list(d);
    std::vector<bool> merging(static_cast<std::size_t>(st.sectors()), false);
    int merged = 0;
    for (int s : sel) {
        // The target must not merge into itself, and a sector listed twice is counted once.
        if (s == target || !sectorLive(st, s) || merging[static_cast<std::size_t>(s)]) continue;
        merging[static_cast<std::size_t>(s)] = true;
        ++merged;
    }
    // SideDefs move to the target before the merged sectors are deleted, so none is left naming a
    // freed sector.
    for (int i = 0; i < st.sideDefs(); ++i) {
        if (!st.sideDefLive(i)) continue;
        em_map::SideDef sd = st.getSideDef(i);
        if (sd.sector >= 0 && sd.sector < st.sectors() && merging[static_cast<std::size_t>(sd.sector)]) {
            sd.sector = static_cast<std::int16_t>(target);
            st.putSideDef(i, sd);
        }
    }
    // The merged sectors keep no SideDef: they are freed now.
    for (int s = 0; s < st.sectors(); ++s)
        if (merging[static_cast<std::size_t>(s)]) st.deleteSector(s);
    for (int i = 0; i < st.lineDefs(); ++i) st.computeDisplay(i);
    selection::clear(d);
    // The target is added to the count: merging 3 and 4 into 5 reports three sectors, whether or
    // not 5 was selected itself.
    em_map::statusBox(std::to_string(merged + 1) + "^sectors", "merged");
    changed(d);
}

}  // namespace

void deleteSelection(doc::Document& d) {
    const em_map::EditMode mode = selection::selectionMode(d);
    if (selection::count(d) == 0) return;
    d.view().redraw = true;
    switch (mode) {
        case view::kVertices:
            em_map::queueError("Vertex Merge\\Not implemented yet..");
            selection::clear(d);
            break;
        // For LineDefs this command deletes nothing; it builds a sector from the selected ones.
        case view::kLineDefs: makeSectorFromSelection(d); break;
        case view::kSectors: {
            // One selected sector gets only a message, and the selection stays as it was.
            if (selection::count(d) == 1) {
                em_map::queueError(em_map::textString(89));
                break;
            }
            const char answer = askDeleteOrMerge();
            if (answer == 'D') {
                // The list is copied, so the loop does not depend on what a deletion does to the
                // selection.
                const std::vector<int> sel = selection::list(d);
                int deleted = 0;
                for (int s : sel) deleted += deleteObject(d, view::kSectors, s) ? 1 : 0;
                selection::clear(d);
                em_map::statusBox(std::to_string(deleted) + "^sectors", "deleted");
            } else if (answer == 'M') {
                mergeSelectedSectors(d);
            }
            break;
        }
        case view::kThings: {
            // Deleting moves the last thing into the freed slot: going from
            // the highest number down deletes exactly the selected things.
            std::vector<int> sel = selection::list(d);
            std::sort(sel.begin(), sel.end(), std::greater<int>());
            // A number listed twice would delete a second, unselected thing, because the slot has
            // been refilled by then.
            sel.erase(std::unique(sel.begin(), sel.end()), sel.end());
            int deleted = 0;
            for (int t : sel) deleted += deleteObject(d, view::kThings, t) ? 1 : 0;
            selection::clear(d);
            em_map::statusBox(std::to_string(deleted) + "^things", "deleted");
            break;
        }
        default: break;
    }
}

void deleteMerge(doc::Document& d) {
    em_map::Store& st = d.store();
    // A selection of the current mode takes precedence over the object under the pointer. One made
    // in another mode is left alone.
    if (selection::count(d) > 0 && selection::selectionMode(d) == d.view().editMode) {
        deleteSelection(d);
        return;
    }
    if (d.view().editMode == view::kSectors && !sectorLive(st, selection::current(d))) {
        refuse("Delete sector\\The pointer is outside every sector: point into the sector to delete.");
        return;
    }
    deleteObject(d, d.view().editMode, selection::current(d));
}

// ---------------------------------------------------------------- flip and textures

void flipLineDef(doc::Document& d, int l) {
    em_map::Store& st = d.store();
    if (!lineDefLive(st, l)) return;
    em_map::LineDef r = st.getLineDef(l);
    // Swapping would leave the LineDef without a first side, so the flip is refused with a
    // message.
    if (r.side2 < 0) {
        em_map::queueError("LineDef\\This is a one-sided LineDef and cannot be flipped.");
        return;
    }
    std::swap(r.start, r.end);
    // Ends and sides are swapped together, so each SideDef still faces the same sector and only
    // the direction changes.
    std::swap(r.side1, r.side2);
    st.putLineDef(l, r);
    st.computeDisplay(l);
    d.view().redraw = true;
}

TextureNeeds textureNeeds(em_map::Store& st, int l) {
    if (l < 0 || l >= st.lineDefs()) return {};
    return textureNeeds(st, st.getLineDef(l));
}

namespace {
// Only the first six characters are compared, so a longer name with the same beginning also counts
// as sky.
bool skyFlat(const em_map::LumpName8& n) { return std::equal(n.begin(), n.begin() + 6, "F_SKY1"); }
}  // namespace

TextureNeeds textureNeeds(em_map::Store& st, const em_map::LineDef& l) {
    TextureNeeds t;
    using S = TextureNeeds;
    const int a = sector1(st, l);
    if (a == kNoObject) return t;
    const em_map::Sector s1 = st.getSector(a);
    const int f1 = s1.floor, c1 = s1.ceiling;
    const int b = sector2(st, l);
    if (l.side2 < 0 || b == kNoObject) {
        // A one-sided wall needs just its middle texture, over the full height: a floor at 0 and a
        // ceiling at 128 give 128.
        t.need[S::Main1] = true;
        t.height[S::Main1] = c1 - f1;
        return t;
    }
    const em_map::Sector s2 = st.getSector(b);
    const int f2 = s2.floor, c2 = s2.ceiling;
    // The upper part shows on the side with the higher ceiling, the lower part on the side with
    // the lower floor. With sector 1 from 0 to 128 and sector 2 from 24 to 96, Upper1 is 32 high,
    // the opening 72 and Lower1 24. Equal heights also set a flag here, which is withdrawn further
    // down.
    if (c1 > c2) t.need[S::Upper1] = true; else t.need[S::Upper2] = true;
    if (f1 > f2) t.need[S::Lower2] = true; else t.need[S::Lower1] = true;
    // Sector 1 lies wholly above sector 2, so there is no opening and each side shows its full
    // height. With 200 to 300 against 0 to 128, Upper1 is 100 and Lower2 is 128. This must be
    // tested before the next branch, whose conditions it also meets.
    if (c1 > c2 && f1 > f2 && f1 > c2) {
        t.height[S::Upper1] = c1 - f1;
        t.height[S::Lower2] = c2 - f2;
    } else if (c1 > c2 && f1 > f2) {
        t.height[S::Upper1] = c1 - c2;
        t.height[S::Main1] = c2 - f1;
        t.height[S::Lower2] = f1 - f2;
    } else if (c1 > c2) {
        t.height[S::Upper1] = c1 - c2;
        t.height[S::Main1] = c2 - f2;
        t.height[S::Lower1] = f2 - f1;
    } else if (f1 > f2) {
        t.height[S::Upper2] = c2 - c1;
        t.height[S::Main1] = c1 - f1;
        t.height[S::Lower2] = f1 - f2;
    } else if (f2 > c1) {
        // The reverse case: sector 2 lies above sector 1's ceiling, so again no opening is
        // recorded.
        t.height[S::Upper2] = c2 - f2;
        t.height[S::Lower1] = c1 - f1;
    } else {
        t.height[S::Upper2] = c2 - c1;
        t.height[S::Main1] = c1 - f2;
        t.height[S::Lower1] = f2 - f1;
    }
    // Both sides look through the same opening. Only the height is given, since the middle of a
    // two-sided LineDef is not marked as needed.
    t.height[S::Main2] = t.height[S::Main1];
    if (c1 == c2) t.need[S::Upper1] = t.need[S::Upper2] = false;
    if (f1 == f2) t.need[S::Lower1] = t.need[S::Lower2] = false;
    // Between two sky ceilings no upper texture is asked for even if the heights differ; the
    // computed heights stay in the result. Floors are treated alike on the next line.
    if (skyFlat(s1.ceilingFlat) && skyFlat(s2.ceilingFlat)) t.need[S::Upper1] = t.need[S::Upper2] = false;
    if (skyFlat(s1.floorFlat) && skyFlat(s2.floorFlat)) t.need[S::Lower1] = t.need[S::Lower2] = false;
    return t;
}

namespace {
// Only the first character is looked at, so any name that begins with a dash counts as empty.
bool emptyName(const em_map::LumpName8& n) { return n[0] == '-' || n[0] == '\0'; }
}  // namespace

void textureFixUp(doc::Document& d, const em_map::LineDef& l) {
    em_map::Store& st = d.store();
    const TextureNeeds t = textureNeeds(st, l);
    const bool twoSided = l.side2 >= 0;
    const int sides[2] = {l.side1, l.side2};
    for (int k = 0; k < 2; ++k) {
        const int side = sides[k];
        if (side < 0 || !st.sideDefLive(side)) continue;
        em_map::SideDef sd = st.getSideDef(side);
        // Chosen before the middle is cleared, so a wall that has just become two-sided passes its
        // old middle texture on to the upper and lower parts. The default wall texture is the last
        // resort.
        const em_map::LumpName8 fill = !emptyName(sd.middle)  ? sd.middle
                                       : !emptyName(sd.upper) ? sd.upper
                                       : !emptyName(sd.lower) ? sd.lower
                                                              : newSectorDefaults(d).wallTexture;
        if (twoSided) sd.middle = em_map::name8("-");
        // The order has to match TextureNeeds, where 3 * k + j finds the flag: the second side's
        // lower part is k = 1, j = 2, index 5. A slot that already has a texture is left as it is.
        em_map::LumpName8* slot[3] = {&sd.upper, &sd.middle, &sd.lower};
        for (int j = 0; j < 3; ++j)
            if (t.need[static_cast<std::size_t>(3 * k + j)] && emptyName(*slot[j])) *slot[j] = fill;
        st.putSideDef(side, sd);
    }
}

// ---------------------------------------------------------------- new map

namespace {
// A new map's player 1 start.
constexpr em_map::Thing kPlayerStart{0, 0, 90, 1, 7};
}  // namespace

void newMap(doc::Document& d) {
    // A false answer leaves the map, selection and view untouched. Without a hook the map is
    // replaced unasked.
    if (hooks().savePrompt && !hooks().savePrompt()) return;
    em_map::Store& st = d.store();
    st.reset();
    // The selection holds numbers of objects that the reset has just removed, so it goes before
    // anything new is built.
    selection::reset(d);
    view::ViewState& vs = d.view();
    vs.zoom = 10;
    vs.centreX = 0;
    vs.centreY = 0;
    int sector = kNoObject;
    squareSector(d, sector, 0, 0, false);
    st.addThing(kPlayerStart);
    view::centreMap(d);
    // Cleared after the square and the thing are added, so an untouched new map does not count as
    // modified. The hook is called directly for the same reason, as changed() would set the mark
    // again.
    d.mapState().modified = false;
    vs.redraw = true;
    if (hooks().changed) hooks().changed();
}

}  // namespace edit

edit::Settings& doc::Document::editSettings() { return part<edit::Settings>(); }
