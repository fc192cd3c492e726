// The texture group: flats and wall textures the catalogues do not hold,
// missing textures (the hall of mirrors), textures too short for their
// space ("tutti-fruitti") and textures that are wrong otherwise.
#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "editor/checks/check_run.h"
#include "editor/checks/map_names.h"
#include "editor/map/em_map.h"
#include "editor/messages/messages.h"
#include "editor/map/map_queries.h"
#include "editor/view/edit_ops.h"
#include "platform/memory.h"

namespace checks {
namespace {

// Names compare with "_" read as a blank, as the catalogues keep them.
std::string key(std::string s) {
    // Both sides of a comparison have to pass through here: FLOOR4_8 becomes "FLOOR4 8" whether it
    // comes from the map or from the catalogue.
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

// The lookup tables of one run. The wall records are pointers into ctx.walls, so that vector must
// stay unchanged while the table is in use.
struct Catalogue {
    std::unordered_map<std::string, const datafiles::WallRecord*> walls;
    std::unordered_set<std::string> flats;
};

std::string tutti(const char* part) { return std::string("Bad ") + part + " texture size: \"tutti-fruitti\""; }

// Short for its space and not a multiple of 64: the game repeats garbage.
bool tuttiFruitti(int height, int space) { return height > 0 && height < space && height % 64 != 0; }

}  // namespace

// Returns by how much run.count() grew. Flats are checked first, then the LineDefs; the first name
// the catalogues lack stops the run and ends the group at once, since sizes and patch counts can't
// be judged without a record.
int textures(Run& run, const Context& ctx) {
    const int before = run.count();
    // Twelve bytes for a wall and eight for a flat: 100 walls and 50 flats ask for 1600.
    const std::uint32_t needed =
        static_cast<std::uint32_t>(ctx.walls.size() * 12 + ctx.flats.size() * 8);
    // Without the memory nothing is checked; message 141 is left pending with the number of bytes
    // asked for.
    if (!platform::memory::reserve(needed)) {
        messages::setPending(message(141, std::to_string(needed)));
        return 0;
    }
    // Gives the reservation back on every way out, the early returns for unknown names included.
    // It is set up after the reservation succeeded, so a refused one is not released.
    struct Release {
        std::uint32_t n;
        ~Release() { platform::memory::release(n); }
    } release{needed};

    Catalogue cat;
    // emplace keeps the first record when two names come to the same key.
    for (const datafiles::WallRecord& w : ctx.walls) cat.walls.emplace(key(w.name), &w);
    for (const std::string& f : ctx.flats) cat.flats.insert(key(f));

    em_map::Store& st = em_map::store();
    // An unknown name goes to the missingName callback, if one is set, and not through run.report,
    // so it adds no finding of its own.
    auto missing = [&](const std::string& name, int type, int number) {
        if (run.missingName) run.missingName(message(140, name) + ctx.gameName + ".WAD.", type, number);
        run.stop();
    };

    for (int s = 0; s < st.sectors(); ++s) {
        if (!em_map::sectorLive(st, s)) continue;
        const em_map::Sector sec = st.getSector(s);
        for (const std::string& flat : {nameText(sec.floorFlat), nameText(sec.ceilingFlat)})
            if (!cat.flats.count(key(flat)) && !isAnimatedFlat(flat)) {
                missing(flat, kSector, s);
                return run.count() - before;
            }
    }

    using Slot = edit::TextureNeeds;
    for (int i = 0; i < st.lineDefs() && !run.stopped(); ++i) {
        if (!em_map::lineDefLive(st, i)) continue;
        const em_map::LineDef l = st.getLineDef(i);
        // Upper, main, lower of each side; "-" (or no SideDef) is no texture.
        std::array<std::string, 6> names;
        // Same index as names, side * 3 + part, so 4 is the main texture of the second side. An
        // entry stays null where the name is "-", which the two lambdas below read as height 0 and
        // not transparent.
        std::array<const datafiles::WallRecord*, 6> rec{};
        const int sides[2] = {l.side1, l.side2};
        for (int k = 0; k < 2; ++k) {
            if (sides[k] < 0 || !st.sideDefLive(sides[k])) {
                for (int p = 0; p < 3; ++p) names[k * 3 + p] = "-";
                continue;
            }
            const em_map::SideDef sd = st.getSideDef(sides[k]);
            names[k * 3 + 0] = nameText(sd.upper);
            names[k * 3 + 1] = nameText(sd.middle);
            names[k * 3 + 2] = nameText(sd.lower);
        }
        for (int p = 0; p < 6; ++p) {
            // Empty names become "-" as well, so the tests further down need to compare with "-"
            // alone.
            if (names[p] == "-" || names[p].empty()) {
                names[p] = "-";
                continue;
            }
            auto it = cat.walls.find(key(names[p]));
            if (it == cat.walls.end()) {
                missing(names[p], kLineDef, i);
                return run.count() - before;
            }
            rec[p] = it->second;
        }
        auto height = [&](int p) { return rec[p] ? static_cast<int>(rec[p]->height) : 0; };
        auto transparent = [&](int p) { return rec[p] && (rec[p]->onePatch & 1) != 0; };
        const Slot needs = edit::textureNeeds(st, l);

        // A one-sided LineDef is judged by its main texture only, though all its names had to be
        // in the catalogue to get here.
        if (l.side2 < 0) {
            if (names[Slot::Main1] == "-") {
                run.report(ctx, kTexturesMissing, kLineDef, i, "No 1S main texture",
                           "No main texture on this one-sided linedef.  (Hall of Mirrors effect/HOM).");
                continue;
            }
            // A true result from report ends the loop, here and in the tests below.
            if (transparent(Slot::Main1) &&
                run.report(ctx, kTexturesBad, kLineDef, i, "Transparent texture on 1S main", message(146, "main")))
                break;
            const int h = height(Slot::Main1);
            // In a space of 128 a texture 72 high is reported, but one 64 high is not, as it
            // repeats without a remainder. Height 0 passes too, since 0 % 64 is 0.
            if (h < needs.height[Slot::Main1] && h % 64 != 0)
                run.report(ctx, kTexturesShort, kLineDef, i, tutti("main"), message(92, "main"));
            continue;
        }

        int absent = 0;
        // Counts the slots that need a texture and have none. One or several differ only in the
        // wording; either way the LineDef gets no further tests, so from here on each needed slot
        // has a record.
        for (int p = 0; p < 6; ++p) absent += needs.need[p] && names[p] == "-";
        if (absent == 1) {
            run.report(ctx, kTexturesMissing, kLineDef, i, "Missing texture on 2S", "This linedef is missing a texture.");
            continue;
        }
        if (absent > 1) {
            run.report(ctx, kTexturesMissing, kLineDef, i, "Missing textures on 2S", "This linedef is missing textures.");
            continue;
        }
        for (int k = 0; k < 2 && !run.stopped(); ++k) {
            const int upper = k * 3, main = k * 3 + 1, lower = k * 3 + 2;
            // Tests an upper or lower texture, and only where one is needed. A texture can give
            // two findings, transparent and too short, unless the first report asks to stop. The
            // main part is handled apart, as it is also judged where it isn't needed.
            auto part = [&](int p, const char* word, const char* transparentText) {
                if (!needs.need[p] || run.stopped()) return;
                if (transparent(p) && run.report(ctx, kTexturesBad, kLineDef, i, transparentText, message(146, word)))
                    return;
                if (tuttiFruitti(height(p), needs.height[p]))
                    run.report(ctx, kTexturesShort, kLineDef, i, tutti(word), message(92, word));
            };
            part(upper, "upper", "Transparent upper texture");
            if (run.stopped()) break;
            if (names[main] != "-") {
                // A main texture that isn't needed may still be there, and then its patches and
                // its height matter. rec[main] can't be null here, because the name is not "-".
                if (!needs.need[main]) {
                    if (rec[main]->patchCount > 1 &&
                        run.report(ctx, kTexturesBad, kLineDef, i, "Multi-patch on 2S main",
                                   "This 2-sided LineDef has a multi-patch main texture."))
                        break;
                    if (height(main) > 0 && height(main) < needs.height[main] &&
                        run.report(ctx, kTexturesBad, kLineDef, i, "Warning: hanging texture on 2S main",
                                   "This texture is too short to fill its space. 2S main textures do not tile; it "
                                   "will hang from the ceiling."))
                        break;
                } else if (transparent(main) &&
                           run.report(ctx, kTexturesBad, kLineDef, i, "Transparent main texture", message(146, "main"))) {
                    break;
                }
                // Reached for needed and unneeded main textures alike. In a space of 128, an
                // unneeded one 72 high gets the hanging warning and this finding; one 64 high gets
                // the warning only.
                if (tuttiFruitti(height(main), needs.height[main]) &&
                    run.report(ctx, kTexturesShort, kLineDef, i, tutti("main"), message(92, "main")))
                    break;
            }
            part(lower, "lower", "Transparent lower texture");
        }
    }
    return run.count() - before;
}

}  // namespace checks
