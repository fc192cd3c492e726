// The check groups over things, LineDefs, tags and triggers, and the
// start and exit of a map.
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "editor/checks/check_run.h"
#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/map_queries.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace checks {
namespace {

// Walks the shared map store in four independent groups and hands each fault found to Run::report,
// which applies the category switches and decides whether to stop. Nothing here changes the map.
// Object numbers can belong to deleted objects, so the loops test for a live object before using
// its data. A group returns the rise in the run's count since it began, because one Run carries
// its count through several groups. After a stop, no further report should be made, since an
// interactive run would still present it.
em_map::Store& st() { return em_map::store(); }

// The live sectors of each tag, in ascending order.
std::map<int, std::vector<int>> sectorsByTag() {
    // An entry is created only when a live sector is pushed, so a list in the map is never empty
    // and front() on it is valid. Untagged sectors are gathered too, under tag 0.
    std::map<int, std::vector<int>> tags;
    for (int s = 0; s < st().sectors(); ++s)
        if (em_map::sectorLive(st(), s)) tags[st().getSector(s).tag].push_back(s);
    return tags;
}

bool oneOf(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (x == v) return true;
    return false;
}

// Two passes of associations share this set: the one that counts tagged sectors and the one that
// looks for a destination thing.
bool teleportAction(int a) { return oneOf(a, {39, 97, 125, 126}); }

}  // namespace

int heightsWidths(Run& run, const Context& ctx) {
    // Indexed by ThingInfo::kind(). The blank slots keep the numbers aligned; the filter on kind
    // below lets through only 1, 7, 8, 9 and 10, which all have a name.
    static const char* const kKindName[11] = {"", "player start", "", "", "", "", "",
                                              "monster", "teleporter destination", "obstacle", "picture"};
    const int before = run.count();
    const int n = st().things();
    for (int t = 0; t < n && !run.stopped(); ++t) {
        // Progress is shown on every twentieth thing only. With 200 things, t = 40 gives 40 *
        // 100.0 / 200 = 20. The loop body runs only when n is above 0, so the division is sound.
        if (t % 20 == 0)
            run.showStatus("Checking", "things: " + std::to_string(static_cast<int>(t * 100.0 / n)) + "`%");
        if (!em_map::thingLive(st(), t)) continue;
        const em_map::Thing th = st().getThing(t);
        // Calling an empty std::function throws, so a context without a lookup falls back to a
        // default ThingInfo.
        const datafiles::ThingInfo info = ctx.thingInfo ? ctx.thingInfo(th.type) : datafiles::ThingInfo{};
        const int kind = info.kind();
        if (!oneOf(kind, {1, 7, 8, 9, 10})) continue;
        const int sector = selection::sectorAt(doc::current(), th.x, th.y);
        // The continue matters: kNoObject is no sector number and must not reach getSector below.
        if (sector == em_map::kNoObject) {
            run.report(ctx, kThingsInSector, kThing, t, "Thing not in a sector", "This Thing object is not in a sector");
            continue;
        }
        const em_map::Sector s = st().getSector(sector);
        // A gap equal to the height is enough: 56 units of room for a height of 56 passes, 55 is
        // reported.
        if (s.ceiling - s.floor < info.height)
            run.report(ctx, kThingsInSector, kThing, t, "Sector too short for Thing height", message(156, kKindName[kind]));
    }
    return run.count() - before;
}

// Compares the two-sided flag with the presence of a second SideDef, then judges the length. One
// LineDef can give a finding from each part.
int lineDefs(Run& run, const Context& ctx) {
    const int before = run.count();
    for (int i = 0; i < st().lineDefs() && !run.stopped(); ++i) {
        if (!em_map::lineDefLive(st(), i)) continue;
        const em_map::LineDef l = st().getLineDef(i);
        const bool twoSidedBit = (l.flags & em_map::kTwoSided) != 0;
        // A negative side2 means there is no second SideDef. The break on a stop keeps the length
        // check from presenting another error for the same LineDef.
        if (l.side2 < 0 && twoSidedBit) {
            if (run.report(ctx, kBadLineDefs, kLineDef, i, "2S bit set, no 2nd SideDef", message(96))) break;
        } else if (l.side2 >= 0 && !twoSidedBit) {
            if (run.report(ctx, kBadLineDefs, kLineDef, i, "2nd SideDef, 2S bit is off", message(96))) break;
        }
        const em_map::Vertex a = st().getVertex(l.start), b = st().getVertex(l.end);
        const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        if (length >= 3) {
            // Only slanting LineDefs are warned about; horizontal and vertical ones may have any
            // length. With the default limit of 768, an offset of (800, -10) has length 800.06 and
            // is reported as 800, while (800, 0) passes.
            if (length > ctx.longWallLength && a.x != b.x && a.y != b.y) {
                const std::string rounded = std::to_string(view::roundEven(length));
                run.report(ctx, kLongWall, kLineDef, i, "Warning: long LineDef (" + rounded + ")", message(157, rounded));
            }
        } else if (length == 0) {
            run.report(ctx, kBadLineDefs, kLineDef, i, "Bad LineDef length (0)", "This LineDef has no length.");
        } else {
            // Reached for lengths above 0 and below 3, such as an offset of (2, 2) with length
            // 2.83.
            run.report(ctx, kBadLineDefs, kLineDef, i, "Bad LineDef length (short)", "This LineDef is too short.");
        }
    }
    return run.count() - before;
}

// Works in passes whose order matters: sectors by tag and key things are gathered first, then
// teleporter LineDefs and destination things are examined, then all LineDef actions, which need
// the gathered tags and destinations. The colour totals are judged only after every door has been
// counted.
int associations(Run& run, const Context& ctx) {
    const int before = run.count();
    const auto tags = sectorsByTag();
    // Gives null when no live sector has the tag. The pointer leads into tags, so that map must
    // stay unchanged while the pointer is used.
    auto tagged = [&](int tag) -> const std::vector<int>* {
        auto it = tags.find(tag);
        return it == tags.end() ? nullptr : &it->second;
    };
    // Blue, yellow, red (green in HERETIC).
    struct Colour {
        std::array<int, 2> keyTypes;
        std::array<int, 4> doorActions;
        // The union of the low three flag bits over all keys of the colour. Keys with flags 1 and
        // 6 together give 7, so they cover every skill even though neither does alone.
        unsigned skills = 0;
        // A -1 means none found. firstKey is a Thing number and lastDoor a LineDef number, kept as
        // the object to show when the other half of the pair is absent.
        int firstKey = -1, lastDoor = -1, doors = 0;
    };
    std::array<Colour, 3> colours{};
    if (ctx.heretic()) {
        // Here a colour has one key type; it is written twice so that the comparison with both
        // slots works for either game.
        colours[0].keyTypes = {79, 79};
        colours[1].keyTypes = {80, 80};
        colours[2].keyTypes = {73, 73};
    } else {
        colours[0].keyTypes = {5, 40};
        colours[1].keyTypes = {6, 39};
        colours[2].keyTypes = {13, 38};
    }
    colours[0].doorActions = {26, 32, 99, 133};
    colours[1].doorActions = {27, 34, 136, 137};
    colours[2].doorActions = {28, 33, 134, 135};

    for (int t = 0; t < st().things(); ++t) {
        if (!em_map::thingLive(st(), t)) continue;
        const em_map::Thing th = st().getThing(t);
        for (Colour& c : colours)
            if (th.type == c.keyTypes[0] || th.type == c.keyTypes[1]) {
                c.skills |= static_cast<unsigned>(th.flags) & 7u;
                if (c.firstKey < 0) c.firstKey = t;
            }
    }

    for (int i = 0; i < st().lineDefs() && !run.stopped(); ++i) {
        if (!em_map::lineDefLive(st(), i)) continue;
        const em_map::LineDef l = st().getLineDef(i);
        if (!teleportAction(l.action)) continue;
        const std::vector<int>* s = tagged(l.tag);
        if (!s)
            run.report(ctx, kOtherAssociations, kLineDef, i, "No teleporter sector destination.", message(265));
        else if (s->size() > 1)
            run.report(ctx, kOtherAssociations, kLineDef, i, "Mult teleporter sector destinations.", message(264));
    }

    // Holds each sector once. The first destination in a sector is recorded, and every later one
    // in that sector is reported instead.
    std::vector<int> destinations;
    for (int t = 0; t < st().things() && !run.stopped(); ++t) {
        if (!em_map::thingLive(st(), t)) continue;
        const em_map::Thing th = st().getThing(t);
        if (th.type != 14) continue;
        const int sector = selection::sectorAt(doc::current(), th.x, th.y);
        if (sector == em_map::kNoObject) continue;
        bool seen = false;
        for (int d : destinations) seen |= d == sector;
        if (seen)
            run.report(ctx, kThingsAssociation, kThing, t, "Multiple teleporter destinations.", message(147));
        else
            destinations.push_back(sector);
    }

    int scrolling = 0;
    for (int i = 0; i < st().lineDefs() && !run.stopped(); ++i) {
        if (!em_map::lineDefLive(st(), i)) continue;
        const em_map::LineDef l = st().getLineDef(i);
        if (l.action == 48 || l.action == 99) {
            // The counter equals 64 only once, so the warning appears once however many more such
            // walls follow. It belongs to the map, not to the LineDef that reached the limit.
            if (++scrolling == 64)
                run.report(ctx, kBadLineDefs, kMap, 0, "Too many scrolling walls", message(148, "64"));
        }
        for (Colour& c : colours)
            for (int a : c.doorActions)
                if (l.action == a) {
                    ++c.doors;
                    c.lastDoor = i;
                }
        if (l.side2 < 0 && oneOf(l.action, {26, 27, 28, 31, 32, 33, 34, 46, 117, 118}))
            run.report(ctx, kBadLineDefs, kLineDef, i, "Manual-Door on 1S LineDef", message(149));
        // These actions are accepted without a tag, among them the exits 11, 51 and 52 that
        // beginEnd looks for. Zero and negative actions need none either.
        const bool needsTag =
            l.action > 0 && !oneOf(l.action, {1, 11, 26, 27, 28, 31, 32, 33, 34, 46, 48, 51, 52, 117, 118});
        // The manual door report just above may have stopped the run, so this is tested again
        // before a tag error can be presented.
        if (!needsTag || run.stopped()) continue;
        const std::vector<int>* s = tagged(l.tag);
        // Tag 0 must be tested before s: untagged sectors form a list of their own, so s is
        // usually not null for it.
        if (l.tag == 0) {
            run.report(ctx, kOtherAssociations, kLineDef, i, "No tag for LineDef action", message(150));
        } else if (!s) {
            run.report(ctx, kOtherAssociations, kLineDef, i, "No sectors match tag number", message(151));
        } else if (teleportAction(l.action)) {
            bool found = false;
            // Only the lowest-numbered sector with the tag is compared. If tag 7 is on sectors 3
            // and 5, a destination thing in 5 alone does not count.
            for (int d : destinations) found |= d == s->front();
            if (!found) run.report(ctx, kThingsAssociation, kLineDef, i, "Missing teleporter destination", message(152));
        }
    }

    // In the same order as colours, since one index serves both.
    const char* const kNames[3] = {"blue", "yellow", ctx.heretic() ? "green" : "red"};
    for (int k = 0; k < 3 && !run.stopped(); ++k) {
        const Colour& c = colours[k];
        const std::string name = kNames[k];
        std::string capital = name;
        capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
        // report returns the stop flag, not whether it reported, so the break happens only when
        // the run ends. Otherwise the next test follows, and one key can give both findings.
        if (c.firstKey >= 0 && (c.skills & 7u) != 7u &&
            run.report(ctx, kThingsAssociation, kThing, c.firstKey, capital + " key absent in difficulty levels",
                       message(153, name)))
            break;
        if (c.firstKey >= 0 && c.doors == 0 &&
            run.report(ctx, kThingsAssociation, kThing, c.firstKey, capital + " key but no " + name + " door.",
                       message(154)))
            break;
        if (c.doors > 0 && c.firstKey < 0)
            run.report(ctx, kThingsAssociation, kLineDef, c.lastDoor, capital + " door but no " + name + " key.",
                       message(155));
    }

    if (ctx.doom2() && !run.stopped()) {
        // The first live thing of type 89 is the one reported, while a single type 87 anywhere on
        // the map satisfies it.
        int brain = -1;
        bool spot = false;
        for (int t = 0; t < st().things(); ++t) {
            if (!em_map::thingLive(st(), t)) continue;
            const int type = st().getThing(t).type;
            if (type == 89 && brain < 0) brain = t;
            spot |= type == 87;
        }
        if (brain >= 0 && !spot) run.report(ctx, kThingsAssociation, kThing, brain, "Missing SpawnSpot", message(97));
    }
    return run.count() - before;
}

int beginEnd(Run& run, const Context& ctx) {
    const int before = run.count();
    // Indexed directly by thing types 1 to 4; slot 0 stays unused. The range test in the loop
    // keeps other types from indexing outside the array.
    std::array<bool, 5> start{};
    int deathmatch = 0;
    for (int t = 0; t < st().things() && !run.stopped(); ++t) {
        if (!em_map::thingLive(st(), t)) continue;
        const int type = st().getThing(t).type;
        if (type == 11) ++deathmatch;
        if (type < 1 || type > 4) continue;
        if (start[type]) {
            const std::string n = std::to_string(type);
            run.report(ctx, kThingsAssociation, kThing, t, "Multiple Start-" + n + " things", message(158, n));
        }
        start[type] = true;
    }
    if (run.stopped()) return run.count() - before;
    // One finding covers any number of absent starts. From here on, each report returns early if
    // it stops the run.
    if (!(start[1] && start[2] && start[3] && start[4]) &&
        run.report(ctx, kThingsAssociation, kMap, 0, "Missing Start-x things", message(95)))
        return run.count() - before;
    // From 4 to 10 deathmatch starts inclusive pass both tests.
    if (deathmatch < 4 && run.report(ctx, kThingsAssociation, kMap, 0, "Missing deathmatch starts", message(93)))
        return run.count() - before;
    if (deathmatch > 10 && run.report(ctx, kThingsAssociation, kMap, 0, "Too many deathmatch starts", message(94)))
        return run.count() - before;
    bool exit = false;
    // Both loops end at the first exit found, and the sector loop does not run at all when a
    // LineDef already gave one.
    for (int i = 0; i < st().lineDefs() && !exit; ++i)
        exit = em_map::lineDefLive(st(), i) && oneOf(st().getLineDef(i).action, {11, 51, 52});
    for (int s = 0; s < st().sectors() && !exit; ++s)
        exit = em_map::sectorLive(st(), s) && st().getSector(s).type == 11;
    if (!exit) run.report(ctx, kOtherAssociations, kMap, 0, "No exit", "This map has no exit");
    return run.count() - before;
}

}  // namespace checks
