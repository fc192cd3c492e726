// The constructions' dialog keys through the real launcher and editor,
// headless on Freedoom II's MAP01: Configure align in each of its forms
// followed by F8, with Shift-F8 and Alt-F8 changing where a run of walls ends
// (Ctrl-F8 cancelled between them); every key of the Stairs dialog; the
// chooser keys of the Lift, Stairs and Teleporter dialogs; constructions
// while the configuration file cannot be written. Each run saves the map
// once at its end, and the records are compared with what the keys should
// have made of the map as loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "editor/choosers/angle_chooser.h"
#include "editor/choosers/catalogue_choosers.h"
#include "editor/choosers/chooser_list.h"
#include "editor/choosers/texture_choosers.h"
#include "editor/construct/construct_e2e_testing.h"

using namespace tarvo::shell::testing;
using namespace panels::testing;
using namespace construct::testing;

namespace construct {
namespace {

constexpr unsigned kX = 1, kY = 2;

// ---- Alignment as the editor is to do it, on a copy of the records --------

struct Walk {
    Records& r;
    unsigned axes = 0;
    bool sectorForm = false;
    int sector = -1;
    int referenceCeiling = 0;
    std::vector<bool> visited;
    std::vector<int> order;  // the LineDefs the walk wrote, in order
    Walk(Records& rec, unsigned a) : r(rec), axes(a), visited(rec.lines.size(), false) {}

    void sideAndEnd(int index, int& side, int& end) const {
        const auto& l = r.lines[at(index)];
        if (!sectorForm || sideSector(r, l.side1) == sector) {
            side = l.side1;
            end = l.end;
        } else {
            side = l.side2;
            end = l.start;
        }
    }
    long length(const map_records::LineDef& l) const {
        const auto &a = r.vertices[at(l.start)], &b = r.vertices[at(l.end)];
        return std::lrint(std::hypot(double(b.x) - a.x, double(b.y) - a.y));  // halves to even
    }
    int next(int vertex) const {
        for (int i = 0; i < static_cast<int>(r.lines.size()); ++i) {
            const auto& l = r.lines[at(i)];
            if (visited[at(i)] || (l.start != vertex && l.end != vertex)) continue;
            if (sectorForm ? borders(r, l, sector) : l.side2 < 0) return i;
        }
        return -1;
    }
    void from(int index) {
        int side = -1, end = 0;
        sideAndEnd(index, side, end);
        visited[at(index)] = true;
        if (side < 0) return;
        const map_records::LumpName8 texture = r.sides[at(side)].middle;
        long total = 0;
        while (true) {
            map_records::SideDef& s = r.sides[at(side)];
            if (axes & kX) {
                s.xOffset = static_cast<std::int16_t>(total);
                total += length(r.lines[at(index)]);
            }
            if ((axes & kY) && !sectorForm)
                s.yOffset = static_cast<std::int16_t>(referenceCeiling - r.sectors[at(s.sector)].ceiling);
            visited[at(index)] = true;
            order.push_back(index);
            index = next(end);
            if (index < 0) return;
            sideAndEnd(index, side, end);
            if (side < 0) return;
            const auto& n = r.sides[at(side)];
            if (n.middle != texture && n.lower != texture && n.upper != texture) return;
        }
    }
};

// F8 on a one-sided LineDef; the LineDefs written.
std::vector<int> alignLine(Records& r, int line, unsigned axes) {
    Walk w(r, axes);
    w.referenceCeiling = r.sectors[at(sideSector(r, r.lines[at(line)].side1))].ceiling;
    w.from(line);
    return w.order;
}
// F8 on a sector.
std::vector<int> alignSector(Records& r, int sector, unsigned axes) {
    Walk w(r, axes);
    w.sectorForm = true;
    w.sector = sector;
    for (int i = 0; i < static_cast<int>(r.lines.size()); ++i)
        if (!w.visited[at(i)] && borders(r, r.lines[at(i)], sector)) w.from(i);
    return w.order;
}

// The keys that take the Configure align box from one setting to another.
std::string toggles(unsigned from, unsigned to) {
    std::string s;
    if ((from ^ to) & kX) s += "key X\nwait 1\n";
    if ((from ^ to) & kY) s += "key Y\nwait 1\n";
    return s;
}
// The Sectors menu's "Configure align" row, by its letters.
const std::string kConfigureAlign = "text s\nwait 2\ntext c\nwait 2\n";

struct AlignCase {
    std::string what;
    std::string script;                    // the keys after reaching the object
    std::function<void(Records&)> expect;  // what they do to the records
};

TEST(ConstructDialogsEndToEnd, ConfigureAlignFormsAndStyleKeysSetTheOffsetsAlongRunsOfWalls) {
    Dir d("construct-align");
    if (!d.editorOnFreedoom2()) GTEST_SKIP() << "Freedoom is not installed";
    Records base;
    ASSERT_TRUE(saveBase(d, base));
    tarvo::ConfigRecord config;
    ASSERT_EQ(tarvo::readConfig((d.path / "TARVO.CFG").string(), config), 0);
    const unsigned axes0 = config.textureAlignAxes & (kX | kY);

    // Runs of one-sided walls, none sharing a LineDef with another, each one
    // whose walk changes the offsets it is to change.
    std::set<int> taken;
    auto run = [&](unsigned axes, std::size_t walls, std::function<bool(const std::vector<int>&)> also = {}) {
        for (int i = 0; i < static_cast<int>(base.lines.size()); ++i) {
            if (base.lines[at(i)].side2 >= 0 || taken.count(i)) continue;
            Records r = base;
            const std::vector<int> order = alignLine(r, i, axes);
            if (order.size() < walls) continue;
            bool free = true, changesX = false, changesY = false;
            for (int l : order) {
                free = free && !taken.count(l);
                const auto side = at(r.lines[at(l)].side1);
                changesX = changesX || r.sides[side].xOffset != base.sides[side].xOffset;
                changesY = changesY || r.sides[side].yOffset != base.sides[side].yOffset;
            }
            if (free && (!(axes & kX) || changesX) && (!(axes & kY) || changesY) && (!also || also(order))) {
                taken.insert(order.begin(), order.end());
                return i;
            }
        }
        return -1;
    };
    const int runX = run(kX, 3), runY = run(kY, 2), runXY = run(kX | kY, 3), runNone = run(kX, 3);
    // The third wall of the last run gets another texture by Alt-F8, from a
    // one-sided wall Shift-F8 grabs it from; its other parts do not carry the
    // run's texture, so the run ends there.
    const auto textureOf = [&](int line) { return base.sides[at(base.lines[at(line)].side1)].middle; };
    int restyled = -1;
    const int runEscape = run(kX, 3), runStyled = run(kX, 4, [&](const std::vector<int>& order) {
        const auto& third = base.sides[at(base.lines[at(order[2])].side1)];
        restyled = order[2];
        return third.upper != textureOf(order[0]) && third.lower != textureOf(order[0]);
    });
    ASSERT_TRUE(runX >= 0 && runY >= 0 && runXY >= 0 && runNone >= 0 && runEscape >= 0 && runStyled >= 0);
    const int grabbed = first(base.lines, [&](const auto& l, int) {
        return l.side2 < 0 && textureOf(runStyled) != base.sides[at(l.side1)].middle && name(base.sides[at(l.side1)].middle) != "-";
    });
    ASSERT_GE(grabbed, 0);
    // A sector whose walls get other X offsets when aligned, its Y offsets kept.
    const int sector = [&] {
        for (int s = 0; s < static_cast<int>(base.sectors.size()); ++s) {
            Records r = base;
            const std::vector<int> order = alignSector(r, s, kX | kY);
            bool clear = order.size() >= 4, changes = false;
            for (int l : order) clear = clear && !taken.count(l);
            if (clear) changes = r.sides != base.sides;
            if (clear && changes) return s;
        }
        return -1;
    }();
    ASSERT_GE(sector, 0);

    const std::string lines = "key PgUp\nwait 1\n";
    const std::vector<AlignCase> cases = {
        {"X only", lines + kConfigureAlign + toggles(axes0, kX) + "key Enter\nwait 2\n" + gotoHere(runX) + "key F8\nwait 2\n",
         [&](Records& r) { alignLine(r, runX, kX); }},
        {"Y only", kConfigureAlign + toggles(kX, kY) + "key Enter\nwait 2\n" + gotoHere(runY) + "key F8\nwait 2\n",
         [&](Records& r) { alignLine(r, runY, kY); }},
        {"X and Y", kConfigureAlign + toggles(kY, kX | kY) + "key Enter\nwait 2\n" + gotoHere(runXY) + "key F8\nwait 2\n",
         [&](Records& r) { alignLine(r, runXY, kX | kY); }},
        // Enter with both off turns X on and keeps the box; the second Enter closes it.
        {"neither, so X", kConfigureAlign + toggles(kX | kY, 0) + "key Enter\nwait 2\nkey Enter\nwait 2\n" +
                              gotoHere(runNone) + "key F8\nwait 2\n",
         [&](Records& r) { alignLine(r, runNone, kX); }},
        // Escape takes back the toggles made in the box.
        {"Escape keeps X", kConfigureAlign + toggles(kX, kY) + "key Esc\nwait 2\n" + gotoHere(runEscape) + "key F8\nwait 2\n",
         [&](Records& r) { alignLine(r, runEscape, kX); }},
        // The grabbed style's wall texture painted on the run's third wall
        // ends the run there; the styles list opened and cancelled between
        // them changes nothing.
        {"Shift-F8, Ctrl-F8, Alt-F8, F8", gotoHere(grabbed) + "key Shift-F8\nwait 2\nkey Ctrl-F8\nwait 2\nkey Esc\nwait 2\n" +
                                              gotoHere(restyled) + "key Alt-F8\nwait 2\n" + gotoHere(runStyled) +
                                              "key F8\nwait 2\n",
         [&](Records& r) {
             r.sides[at(r.lines[at(restyled)].side1)].middle = textureOf(grabbed);
             EXPECT_EQ(alignLine(r, runStyled, kX).size(), 2u);
         }},
        // In a sector the walls run on in X; Y is not touched even when set.
        {"a sector, X and Y set", kConfigureAlign + toggles(kX, kX | kY) + "key Enter\nwait 2\nkey End\nwait 1\n" +
                                      gotoHere(sector) + "key F8\nwait 2\n",
         [&](Records& r) { alignSector(r, sector, kX | kY); }},
    };

    // One save at the end (a second Save as would bring up the notice that
    // another PWAD now holds the map): the sides each case changes are known.
    std::string script = "wait 2\n" + rest();
    for (const AlignCase& c : cases) script += c.script;
    writeFile(d.path / "script.txt", script + saveAs("ALIGNED"));
    std::string out;
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "", "", out), 0) << out;

    Records want = base;
    std::vector<std::string> changedBy(base.sides.size());
    for (const AlignCase& c : cases) {
        const Records before = want;
        c.expect(want);
        EXPECT_NE(want.sides, before.sides) << c.what << " changes nothing";
        for (std::size_t i = 0; i < want.sides.size(); ++i)
            if (!(want.sides[i] == before.sides[i])) changedBy[i] = c.what;
    }
    Records got;
    ASSERT_TRUE(readRecords(d.path / "ALIGNED.WAD", "MAP01", got)) << out;
    ASSERT_EQ(got.sides.size(), want.sides.size());
    for (std::size_t i = 0; i < got.sides.size(); ++i)
        if (!(got.sides[i] == want.sides[i]))
            ADD_FAILURE() << "SideDef " << i << " (" << (changedBy[i].empty() ? "no case" : changedBy[i]) << "): offsets "
                          << got.sides[i].xOffset << "," << got.sides[i].yOffset << " for " << want.sides[i].xOffset << ","
                          << want.sides[i].yOffset << ", texture " << name(got.sides[i].middle) << " for "
                          << name(want.sides[i].middle);
    EXPECT_EQ(differences(got.lines, want.lines), "");
    EXPECT_EQ(differences(got.sectors, want.sectors), "");
    // The last setting is the one kept in the configuration.
    ASSERT_EQ(tarvo::readConfig((d.path / "TARVO.CFG").string(), config), 0);
    EXPECT_EQ(config.textureAlignAxes & (kX | kY), kX | kY);
}


// ---- Stairs, lift and teleporter dialogs ----------------------------------

// A staircase as its dialog was left: what the built one must show.
struct StairCase {
    std::string what;
    std::string keys;  // typed in the Stairs dialog
    int steps, rise, depth, width, direction;
    bool rising, fast;
    int headroom;  // -1: the style's, not checked
    std::string top, side;
    int clickX;  // where it is placed, on the screen
};

std::string number(char key, int v) { return "key " + std::string(1, key) + "\nwait 1\ntext " + std::to_string(v) + "\nkey Enter\nwait 1\n"; }

// The centre of a sector's outline (twice, to stay whole).
std::pair<long, long> middle2(const Records& r, int s) {
    long x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20);
    for (const auto& l : r.lines)
        if (borders(r, l, s))
            for (int v : {int(l.start), int(l.end)}) {
                x0 = std::min<long>(x0, r.vertices[at(v)].x), x1 = std::max<long>(x1, r.vertices[at(v)].x);
                y0 = std::min<long>(y0, r.vertices[at(v)].y), y1 = std::max<long>(y1, r.vertices[at(v)].y);
            }
    return {x0 + x1, y0 + y1};
}

// Where a staircase's records start; the next one's follow them.
struct Block {
    int sectors = 0, lines = 0, vertices = 0;
    Block after(int steps) const { return {sectors + steps, lines + 3 * steps + 1, vertices + 2 * (steps + 1)}; }
};

// The staircase `c`, its records from `b` on.
void expectStaircase(const StairCase& c, const Records& r, const Block& b) {
    SCOPED_TRACE(c.what);
    const int s0 = b.sectors, l0 = b.lines;
    const Block end = b.after(c.steps);
    ASSERT_GE(static_cast<int>(r.sectors.size()), end.sectors);
    ASSERT_GE(static_cast<int>(r.lines.size()), end.lines);
    ASSERT_GE(static_cast<int>(r.vertices.size()), end.vertices);
    const int dx[4] = {0, 1, 0, -1}, dy[4] = {1, 0, -1, 0};
    const int used = c.rising ? 0 : c.rise;
    const auto& first = r.sectors[at(s0)];
    const auto& last = r.sectors[at(s0 + c.steps - 1)];
    for (int k = 0; k < c.steps; ++k) {
        const auto& s = r.sectors[at(s0 + k)];
        EXPECT_EQ(s.floor, first.floor + k * used) << k;
        EXPECT_EQ(s.ceiling, first.ceiling) << k;
        EXPECT_EQ(upper(name(s.floorFlat)), c.top) << k;
        const int tag = !c.rising ? 0 : k == 0 ? first.tag : k % 2 == 0 ? 999 : 0;
        EXPECT_EQ(s.tag, tag) << k;
        if (k > 0) {
            // Each step one depth on in the direction.
            const auto a = middle2(r, s0 + k - 1), b = middle2(r, s0 + k);
            EXPECT_EQ(b.first - a.first, 2L * c.depth * dx[c.direction]) << k;
            EXPECT_EQ(b.second - a.second, 2L * c.depth * dy[c.direction]) << k;
        }
    }
    if (c.headroom >= 0) {
        EXPECT_EQ(last.ceiling - last.floor, c.headroom);
    }
    // The footprint: width across, steps x depth along the direction.
    long x0 = 1 << 20, y0 = 1 << 20, x1 = -(1 << 20), y1 = -(1 << 20);
    for (std::size_t v = at(b.vertices); v < at(end.vertices); ++v) {
        x0 = std::min<long>(x0, r.vertices[v].x), x1 = std::max<long>(x1, r.vertices[v].x);
        y0 = std::min<long>(y0, r.vertices[v].y), y1 = std::max<long>(y1, r.vertices[v].y);
    }
    const long along = static_cast<long>(c.steps) * c.depth;
    EXPECT_EQ(x1 - x0, c.direction % 2 ? along : c.width);
    EXPECT_EQ(y1 - y0, c.direction % 2 ? c.width : along);
    // Joints: two-sided, the side texture below on both faces; the entry of
    // a rising staircase triggers it.
    int joints = 0, triggers = 0;
    for (int i = l0; i < end.lines; ++i) {
        const auto& l = r.lines[at(i)];
        if (l.side2 >= 0) {
            ++joints;
            EXPECT_EQ(l.flags, 4);
            for (int side : {int(l.side1), int(l.side2)}) {
                EXPECT_EQ(upper(name(r.sides[at(side)].lower)), c.side) << i;
                EXPECT_EQ(name(r.sides[at(side)].middle), "-") << i;
            }
        }
        if (l.action != 0) {
            ++triggers;
            EXPECT_EQ(l.action, c.fast ? 100 : 8);
            EXPECT_EQ(l.tag, first.tag);
            EXPECT_NE(l.tag, 0);
            // On the first step's entry side, which faces against the direction.
            const auto m = middle2(r, s0);
            const auto &a = r.vertices[at(l.start)], &b = r.vertices[at(l.end)];
            EXPECT_EQ(a.x + b.x - m.first, -c.depth * dx[c.direction]);
            EXPECT_EQ(a.y + b.y - m.second, -c.depth * dy[c.direction]);
        }
    }
    EXPECT_EQ(joints, c.steps - 1);
    EXPECT_EQ(triggers, c.rising ? 1 : 0);
}

TEST(ConstructDialogsEndToEnd, StairsDialogKeysAndTheLiftAndTeleporterChoosersReachTheRecords) {
    Dir d("construct-dialogs");
    if (!d.editorOnFreedoom2()) GTEST_SKIP() << "Freedoom is not installed";
    Records base;
    ASSERT_TRUE(saveBase(d, base));
    tarvo::ConfigRecord config;
    ASSERT_EQ(tarvo::readConfig((d.path / "TARVO.CFG").string(), config), 0);

    // The catalogues the choosers list, from the same data set.
    const OpenCatalogues catalogues;
    ASSERT_TRUE(catalogues.ok) << catalogues.error;
    std::vector<std::string> flats, walls;
    for (const datafiles::FlatRecord& f : datafiles::dataFiles().flats()) flats.push_back(upper(f.name));
    for (const datafiles::WallRecord& w : datafiles::dataFiles().walls()) walls.push_back(upper(w.name));
    const std::vector<choosers::SectorTypeEntry> types = choosers::listedSectorTypes();
    // Picks on the choosers' first pages, none the value the dialog starts with.
    auto pick = [](const std::vector<std::string>& list, int from, const std::string& was) {
        for (int i = from; i < static_cast<int>(list.size()); ++i)
            if (list[at(i)] != upper(was)) return i;
        return -1;
    };
    const int stairTop = pick(flats, 4, config.stairTopFlat.str()), stairSide = pick(walls, 5, config.stairSideTexture.str());
    const int liftFloor = pick(flats, 7, config.liftFloorFlat.str()), liftSide = pick(walls, 9, config.liftSideTexture.str());
    const int padFloor = pick(flats, 3, config.telePadFlat.str());
    const int padType = [&] {
        for (int i = 2; i < static_cast<int>(types.size()); ++i)
            if (types[at(i)].type != config.telePadSectorType) return i;
        return -1;
    }();
    ASSERT_TRUE(stairTop >= 0 && stairSide >= 0 && liftFloor >= 0 && liftSide >= 0 && padFloor >= 0 && padType >= 0);
    // Turns of the angle chooser that give other directions than the dialog's.
    int firstTurns = 2, secondTurns = 3;
    while (angleAfterLefts(firstTurns) == config.teleFirstAngle) ++firstTurns;
    while (angleAfterLefts(secondTurns) == config.teleSecondAngle || angleAfterLefts(secondTurns) == angleAfterLefts(firstTurns))
        ++secondTurns;
    const int firstAngle = angleAfterLefts(firstTurns), secondAngle = angleAfterLefts(secondTurns);

    // The staircases, each from the options the one before left.
    const std::string top0 = upper(config.stairTopFlat.str()), side0 = upper(config.stairSideTexture.str());
    const int dir0 = config.stairDirection & 3;
    ASSERT_TRUE(config.stairRising && !config.stairFast) << "the data set's configuration starts with moving stairs";
    const std::vector<StairCase> stairs = {
        {"M: fast", "key M\nwait 1\n", config.stairSteps, 16, config.stairDepth, config.stairWidth, dir0, true, true, -1, top0,
         side0, 180},
        {"M, R, N, L, W, D, C: fixed, sized and turned",
         "key M\nwait 1\n" + number('R', 24) + number('N', 5) + number('L', 40) + number('W', 96) + "key D\nwait 1\n" +
             number('C', 100),
         5, 24, 40, 96, (dir0 + 1) % 4, false, false, 100, top0, side0, 300},
        {"T, S by the choosers, R down, Z, D D",
         "key T\nwait 2\n" + downTo(stairTop) + "key S\nwait 2\n" + downTo(stairSide) + number('R', -16) + number('Z', 150) +
             "key D\nwait 1\nkey D\nwait 1\n" + number('C', 64),
         5, -16, 30, 96, (dir0 + 3) % 4, false, false, 64, flats[at(stairTop)], walls[at(stairSide)], 420},
        {"M, N, D: one moving step", "key M\nwait 1\n" + number('N', 1) + "key D\nwait 1\n", 1, 8, 30, 96, dir0, true, false,
         -1, flats[at(stairTop)], walls[at(stairSide)], 540},
    };

    // The view well east of the map: Goto its easternmost vertex, close in,
    // pan (201 units a key at the closest zoom), and back out to zoom 25.
    const int east = [&] {
        int v = 0;
        for (int i = 1; i < static_cast<int>(base.vertices.size()); ++i)
            if (base.vertices[at(i)].x > base.vertices[at(v)].x) v = i;
        return v;
    }();
    std::string script = "wait 2\n" + rest() + "key Home\nwait 1\n" + gotoHere(east);
    for (int i = 0; i < 40; ++i) script += "text +\n";
    for (int i = 0; i < 8; ++i) script += "key Right\n";
    for (int i = 0; i < 20; ++i) script += "text -\n";
    script += "wait 2\nkey End\nwait 1\n";
    for (std::size_t i = 0; i < stairs.size(); ++i) {
        const std::string x = std::to_string(stairs[i].clickX);
        script += "key Alt-S\nwait 2\n" + stairs[i].keys + "key Enter\nwait 2\nmouse " + x + " 240\nwait 2\nclick " + x +
                  " 240\nwait 3\n" + rest();
    }

    // The lift: its side texture and floor by the choosers.
    const int lift = first(base.sectors, [&](const auto& s, int i) {
        int twoSided = 0;
        for (const auto& l : base.lines) twoSided += l.side2 >= 0 && borders(base, l, i);
        return s.tag == 0 && twoSided >= 2;
    });
    ASSERT_GE(lift, 0);
    script += gotoHere(lift) + "key Alt-L\nwait 2\nkey B\nwait 2\n" + downTo(liftSide) + "key T\nwait 2\n" + downTo(liftFloor) +
              "key Enter\nwait 2\n";
    // The pads at the centres of two open sectors, their options by the choosers.
    const std::vector<int> open = openSectors(base, 2, 40, 256, {lift}, true);
    ASSERT_EQ(open.size(), 2u);
    script += "key Alt-T\nwait 2\nkey R\nwait 2\n" + lefts(firstTurns) + "key D\nwait 2\n" + lefts(secondTurns) + "key T\nwait 2\n" +
              downTo(padFloor) + "key S\nwait 2\n" + downTo(padType) + "key Enter\nwait 2\n" + gotoObject(open[0]) +
              "click 368 240\nwait 3\n" + gotoObject(open[1]) + "click 368 240\nwait 3\n" + rest() + saveAs("BUILT");
    writeFile(d.path / "script.txt", script);
    std::string out;
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "", "", out), 0) << out;

    Records r;
    ASSERT_TRUE(readRecords(d.path / "BUILT.WAD", "MAP01", r)) << out;
    Block b{static_cast<int>(base.sectors.size()), static_cast<int>(base.lines.size()), static_cast<int>(base.vertices.size())};
    for (const StairCase& c : stairs) {
        expectStaircase(c, r, b);
        b = b.after(c.steps);
    }
    // The pads come after the staircases: two sectors of four walls each.
    ASSERT_EQ(static_cast<int>(r.sectors.size()), b.sectors + 2) << out;
    ASSERT_EQ(static_cast<int>(r.lines.size()), b.lines + 8);
    // The dialog's last options are kept.
    ASSERT_EQ(tarvo::readConfig((d.path / "TARVO.CFG").string(), config), 0);
    EXPECT_EQ(upper(config.stairTopFlat.str()), flats[at(stairTop)]);
    EXPECT_EQ(upper(config.stairSideTexture.str()), walls[at(stairSide)]);
    EXPECT_EQ(int{config.stairSteps}, 1);
    EXPECT_EQ(int{config.stairDepth}, 30);
    EXPECT_EQ(int{config.stairWidth}, 96);
    EXPECT_EQ(int{config.stairDirection}, dir0);

    {
        SCOPED_TRACE("lift");
        EXPECT_EQ(upper(name(r.sectors[at(lift)].floorFlat)), flats[at(liftFloor)]);
        int inside = 0;
        for (const auto& l : r.lines)
            if (l.side2 >= 0 && borders(r, l, lift)) {
                ++inside;
                EXPECT_EQ(sideSector(r, l.side2), lift);
                EXPECT_EQ(upper(name(r.sides[at(l.side2)].lower)), walls[at(liftSide)]);
            }
        EXPECT_GE(inside, 2);
    }
    {
        SCOPED_TRACE("teleporter");
        const std::size_t s0 = at(b.sectors);
        ASSERT_EQ(r.things.size(), base.things.size() + 2);
        for (std::size_t p = 0; p < 2; ++p) {
            EXPECT_EQ(upper(name(r.sectors[s0 + p].floorFlat)), flats[at(padFloor)]);
            EXPECT_EQ(r.sectors[s0 + p].type, types[at(padType)].type);
            // The destination on the pad faces the pad's direction.
            const auto m = middle2(r, static_cast<int>(s0 + p));
            int found = 0;
            for (std::size_t t = base.things.size(); t < r.things.size(); ++t)
                if (2 * r.things[t].x == m.first && 2 * r.things[t].y == m.second) {
                    ++found;
                    EXPECT_EQ(r.things[t].type, 14);
                    EXPECT_EQ(r.things[t].angle, p == 0 ? firstAngle : secondAngle);
                }
            EXPECT_EQ(found, 1) << p;
        }
    }
}


// ---- A configuration file that cannot be written --------------------------

// Marks a file immutable, which even root cannot replace, and clears the mark
// again when it goes; false when the file system has no such mark.
struct Immutable {
    std::string path;
    static bool set(const fs::path& p, bool on) {
        return std::system(("chattr " + std::string(on ? "+i '" : "-i '") + p.string() + "' >/dev/null 2>&1").c_str()) == 0;
    }
    explicit Immutable(const fs::path& p) : path(set(p, true) ? p.string() : "") {}
    ~Immutable() {
        if (!path.empty()) set(path, false);
    }
};

TEST(ConstructDialogsEndToEnd, AConfigurationThatCannotBeWrittenKeepsTheDoorsTheOptionsAndTheOldFile) {
    // A run stopped half way may have left the mark behind.
    Immutable::set(fs::path(TARVO_TEST_TMP) / "startup" / "construct-config" / "TARVO.CFG", false);
    Dir d("construct-config");
    if (!d.editorOnFreedoom2()) GTEST_SKIP() << "Freedoom is not installed";
    Records base;
    ASSERT_TRUE(saveBase(d, base));
    // Two small untagged sectors between two others.
    std::vector<int> doors;
    for (int s = 0; s < static_cast<int>(base.sectors.size()) && doors.size() < 2; ++s) {
        int on = 0, twoSided = 0;
        for (const auto& l : base.lines) {
            on += borders(base, l, s);
            twoSided += borders(base, l, s) && (l.flags & 4) && l.side2 >= 0;
        }
        if (on == 4 && twoSided == 2 && base.sectors[at(s)].tag == 0) doors.push_back(s);
    }
    ASSERT_EQ(doors.size(), 2u);
    const fs::path cfg = d.path / "TARVO.CFG";
    const std::string cfgBefore = slurp(cfg);
    const Immutable fixed(cfg);
    if (fixed.path.empty()) GTEST_SKIP() << "files cannot be made immutable here";

    // The first door with the blue key (K), the second with the options as
    // the first left them; the map saved after both.
    const std::string script = "wait 2\n" + rest() + "key End\nwait 1\n" + gotoHere(doors[0]) +
                               "key Alt-D\nwait 2\nkey K\nwait 1\nkey Enter\nwait 3\nshot told.png\nkey Enter\nwait 2\n" +
                               gotoHere(doors[1]) + "key Alt-D\nwait 2\nkey Enter\nwait 3\nkey Enter\nwait 2\n" + saveAs("DOORS");
    writeFile(d.path / "script.txt", script);
    std::string out;
    EXPECT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "", "", out), 0) << out;

    EXPECT_EQ(slurp(cfg), cfgBefore) << "the old configuration file is whole";
    platform::png::testing::Image shot;
    ASSERT_TRUE(platform::png::testing::readShot((d.path / "told.png").string(), shot)) << out;
    EXPECT_TRUE(messageBoxShown(shot, "File error")) << "the write failure is shown";
    Records r;
    ASSERT_TRUE(readRecords(d.path / "DOORS.WAD", "MAP01", r)) << out;
    // Blue key, closing: action 26 on both doors' faces.
    for (int door : doors) {
        SCOPED_TRACE(door);
        const auto& s = r.sectors[at(door)];
        EXPECT_EQ(s.ceiling, s.floor);
        EXPECT_NE(s.tag, 0);
        int faces = 0;
        for (const auto& l : r.lines)
            if (l.side2 >= 0 && sideSector(r, l.side2) == door) {
                ++faces;
                EXPECT_EQ(l.action, 26);
                EXPECT_EQ(l.tag, s.tag);
            }
        EXPECT_EQ(faces, 2);
    }
}

}  // namespace
}  // namespace construct
