/*
 * Copies sectors, LineDefs or things into a self-contained clipboard and writes them back at
 * another point or into another map. copyObjects settles which lines and sectors go together,
 * copyLines turns their numbers into indexes within the clipboard, and positions become relative
 * to a snapped centre. pasteObjects makes all its checks before adding anything. It then adds
 * vertices and sectors first, sides next and lines last, since each later record needs the numbers
 * the store gave to the earlier ones.
 */
#include "editor/construct/copy_paste.h"

#include <algorithm>
#include <map>
#include <set>

#include "editor/construct/construct.h"
#include "editor/document/document.h"
#include "editor/map/map_host.h"
#include "editor/map/map_queries.h"
#include "editor/map/undo.h"
#include "editor/messages/messages.h"
#include "editor/ui/dialog.h"
#include "editor/view/edit_ops.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace construct {
namespace {

em_map::Store& st() { return em_map::store(); }

// Numbers of the source map given local numbers in order of first use.
struct Renumber {
    std::map<int, int> local;
    // The size is read before the insertion, so a new n gets the next free number, while
    // try_emplace leaves a known one as it is. Calls with 40, 12, 40 return 0, 1, 0.
    int operator()(int n) {
        auto [it, added] = local.try_emplace(n, static_cast<int>(local.size()));
        return it->second;
    }
};

// A side whose sector is not copied: the LineDef keeps only its copied side
// as a wall, with a texture on its main part.
em_map::SideDef asWall(em_map::SideDef s) {
    // Two-sided lines often have no middle texture, which would leave the new wall bare. The lower
    // texture is preferred, then the upper, then the current style's wall.
    if (!textureSet(s.middle))
        s.middle = textureSet(s.lower)   ? s.lower
                   : textureSet(s.upper) ? s.upper
                                         : edit::newSectorDefaults(doc::current()).wallTexture;
    return s;
}

// Fills c from the given lines, keeping only the sides whose sector is in sectors. It expects an
// empty c, as local vertex and sector numbers start at 0.
void copyLines(const std::vector<int>& lines, const std::set<int>& sectors, Clipboard& c,
               std::vector<std::pair<long, long>>& points) {
    Renumber vertex, sector;
    for (int i : lines) {
        em_map::LineDef l = st().getLineDef(i);
        const int s1 = l.side1 >= 0 ? st().sideSector(i) : em_map::kNoObject;
        const int s2 = l.side2 >= 0 ? st().sideSector(i + em_map::kSecondSide) : em_map::kNoObject;
        const bool keep1 = s1 != em_map::kNoObject && sectors.count(s1);
        const bool keep2 = s2 != em_map::kNoObject && sectors.count(s2);
        if (!keep1 && !keep2) continue;
        if (!keep1) {
            // Only the second side comes along: it becomes the first.
            std::swap(l.start, l.end);
            // Ends and sides are swapped together. The first side lies to the right of the
            // direction from start to end, so swapping the sides alone would put the sector on the
            // wrong side of its wall.
            std::swap(l.side1, l.side2);
        }
        em_map::LineDef out = l;
        out.start = static_cast<std::int16_t>(vertex(l.start));
        out.end = static_cast<std::int16_t>(vertex(l.end));
        em_map::SideDef a = st().getSideDef(l.side1);
        a.sector = static_cast<std::int16_t>(sector(a.sector));
        out.side2 = -1;
        if (keep1 && keep2) {
            em_map::SideDef b = st().getSideDef(l.side2);
            b.sector = static_cast<std::int16_t>(sector(b.sector));
            c.sides.push_back(a);
            out.side1 = static_cast<std::int16_t>(c.sides.size() - 1);
            c.sides.push_back(b);
            out.side2 = static_cast<std::int16_t>(c.sides.size() - 1);
        } else {
            // At this point side2 is the side left behind, if there was one. Its presence means an
            // opening that must be closed with a texture and blocking flags; a line that was
            // one-sided already keeps its own.
            c.sides.push_back(l.side2 >= 0 ? asWall(a) : a);
            out.side1 = static_cast<std::int16_t>(c.sides.size() - 1);
            if (l.side2 >= 0) out.flags = static_cast<std::int16_t>((out.flags & ~em_map::kTwoSided) | em_map::kBlockAll);
        }
        c.lines.push_back(out);
    }
    // Local numbers run from 0 without gaps, so this makes exactly one slot for each, and the
    // order in which the map is walked does not matter.
    c.vertices.resize(vertex.local.size());
    for (const auto& [source, local] : vertex.local) {
        c.vertices[static_cast<std::size_t>(local)] = st().getVertex(source);
        points.emplace_back(c.vertices[static_cast<std::size_t>(local)].x, c.vertices[static_cast<std::size_t>(local)].y);
    }
    c.sectors.resize(sector.local.size());
    for (const auto& [source, local] : sector.local) c.sectors[static_cast<std::size_t>(local)] = st().getSector(source);
}

}  // namespace

Clipboard& clipboard() {
    static Clipboard c;
    return c;
}

Clipboard copyObjects(em_map::EditMode mode, const std::vector<int>& objects) {
    Clipboard c;
    std::vector<std::pair<long, long>> points;
    if (mode == view::kSectors || mode == view::kLineDefs) {
        std::set<int> sectors;
        std::vector<int> lines;
        if (mode == view::kSectors) {
            for (int s : objects)
                if (em_map::sectorLive(st(), s)) sectors.insert(s);
            for (int i = 0; i < st().lineDefs(); ++i) {
                if (!em_map::lineDefLive(st(), i)) continue;
                const em_map::LineDef l = st().getLineDef(i);
                if ((l.side1 >= 0 && sectors.count(st().sideSector(i))) ||
                    (l.side2 >= 0 && sectors.count(st().sideSector(i + em_map::kSecondSide))))
                    lines.push_back(i);
            }
        } else {
            // Here the sectors follow from the lines, so both sides of a chosen line are kept. A
            // sector's record comes along even when only one of its walls was chosen.
            for (int i : objects) {
                if (!em_map::lineDefLive(st(), i)) continue;
                lines.push_back(i);
                const em_map::LineDef l = st().getLineDef(i);
                if (l.side1 >= 0) sectors.insert(st().sideSector(i));
                if (l.side2 >= 0) sectors.insert(st().sideSector(i + em_map::kSecondSide));
            }
        }
        copyLines(lines, sectors, c, points);
    } else if (mode == view::kThings) {
        for (int t : objects)
            if (em_map::thingLive(st(), t)) {
                c.things.push_back(st().getThing(t));
                points.emplace_back(c.things.back().x, c.things.back().y);
            }
    }
    // Nothing live was chosen, or no line kept a side. Returning here also protects the read of
    // points[0].
    if (points.empty()) return Clipboard{};
    long minX = points[0].first, maxX = minX, minY = points[0].second, maxY = minY;
    for (const auto& [x, y] : points) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    doc::Document& d = doc::current();
    // The reference point is snapped, and pasteCommand snaps its target too, so objects move by a
    // difference of two snapped points and keep their place on the grid.
    const long refX = edit::snap(d, static_cast<int>((minX + maxX) / 2));
    const long refY = edit::snap(d, static_cast<int>((minY + maxY) / 2));
    for (em_map::Vertex& v : c.vertices) v.x = i16(v.x - refX), v.y = i16(v.y - refY);
    for (em_map::Thing& t : c.things) t.x = i16(t.x - refX), t.y = i16(t.y - refY);
    return c;
}

bool pasteObjects(const Clipboard& c, long x, long y, std::vector<int>& made) {
    made.clear();
    // The sums are made in long, so 32700 + 128 = 32828 is seen to be too large before i16 could
    // cut it down. -32768 fits in 16 bits but is refused as well.
    auto inRange = [](long v) { return fits16(v) && v != -32768; };
    for (const em_map::Vertex& v : c.vertices)
        if (!inRange(x + v.x) || !inRange(y + v.y)) {
            messages::notice("Paste\\The pasted objects would reach outside the map's coordinate range.");
            return false;
        }
    for (const em_map::Thing& t : c.things)
        if (!inRange(x + t.x) || !inRange(y + t.y)) {
            messages::notice("Paste\\The pasted objects would reach outside the map's coordinate range.");
            return false;
        }
    // The room for all five kinds is asked for at once, because nothing after this point can
    // refuse: a paste is done whole or not at all.
    if (!em_map::roomFor(static_cast<int>(c.vertices.size()), static_cast<int>(c.lines.size()),
                         static_cast<int>(c.sides.size()), static_cast<int>(c.sectors.size()),
                         static_cast<int>(c.things.size())))
        return false;
    std::vector<int> vertex, sector, side;
    for (const em_map::Vertex& v : c.vertices) vertex.push_back(st().addVertex(i16(x + v.x), i16(y + v.y)));
    for (const em_map::Sector& s : c.sectors) sector.push_back(st().addSector(s));
    // The side is taken by value, as are the lines and things below, so the clipboard keeps its
    // local numbers and can be pasted again.
    for (em_map::SideDef s : c.sides) {
        s.sector = i16(sector[static_cast<std::size_t>(s.sector)]);
        side.push_back(st().addSideDef(s));
    }
    for (em_map::LineDef l : c.lines) {
        l.start = i16(vertex[static_cast<std::size_t>(l.start)]);
        l.end = i16(vertex[static_cast<std::size_t>(l.end)]);
        l.side1 = i16(side[static_cast<std::size_t>(l.side1)]);
        if (l.side2 >= 0) l.side2 = i16(side[static_cast<std::size_t>(l.side2)]);
        // The count before the addition is the number the new line will have.
        const int n = st().lineDefs();
        st().addLineDef(l);
        st().computeDisplay(n);
    }
    for (em_map::Thing t : c.things) {
        t.x = i16(x + t.x);
        t.y = i16(y + t.y);
        made.push_back(st().things());
        st().addThing(t);
    }
    // A clipboard filled by copyObjects has sectors or things but not both. When lines were
    // copied, it is their sectors that are reported.
    if (!sector.empty()) made = sector;
    st().invalidateBounds();
    changed();
    return true;
}

void copyCommand() {
    doc::Document& d = doc::current();
    // A multi-selection brings its own mode, which may differ from the edit mode; the edit mode
    // counts only when the current object stands in for it.
    const em_map::EditMode mode = selection::count(d) > 0 ? selection::selectionMode(d) : d.view().editMode;
    std::vector<int> objects = selection::list(d);
    if (objects.empty() && selection::current(d) != em_map::kNoObject) objects.push_back(selection::current(d));
    Clipboard c = copyObjects(mode, objects);
    if (c.empty()) {
        messages::notice("Copy\\Select sectors, LineDefs or things to copy.");
        return;
    }
    // Only a copy that holds something gets here, so a failed one leaves the earlier clipboard
    // ready to paste.
    clipboard() = std::move(c);
    ui::statusBox("Copied", std::to_string(clipboard().sectors.size() + clipboard().things.size()) + "^objects");
}

void pasteCommand(int mapX, int mapY) {
    doc::Document& d = doc::current();
    if (clipboard().empty()) {
        messages::notice("Paste\\Nothing has been copied.");
        return;
    }
    std::vector<int> made;
    if (!pasteObjects(clipboard(), edit::snap(d, mapX), edit::snap(d, mapY), made)) return;
    // The mode has to match what made holds, sector numbers or thing numbers, or the selection
    // would mark unrelated objects.
    const em_map::EditMode mode = clipboard().sectors.empty() ? view::kThings : view::kSectors;
    d.view().editMode = mode;
    selection::setSelection(d, mode, made);
}

}  // namespace construct
