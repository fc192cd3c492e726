// Composing Freedoom II's largest wall texture (by area) into the viewer's
// image area. A display frame at 70 Hz is about 14 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/wad.h"
#include "common/wad_textures.h"
#include "editor/viewer/game_graphics.h"

namespace {

const char* const kIwad = "/usr/share/games/doom/freedoom2.wad";

// Reads the patch names, picks the texture and loads its patches once, so the benchmarks share the
// same input. Any early return leaves ok false, and the other members are then not to be used.
struct Largest {
    wad::WadFile file;
    std::vector<wad::LumpName> names;
    wad::TextureDef texture;
    std::vector<std::vector<std::byte>> lumps;  // by PNAMES number, those the texture uses
    bool ok = false;

    Largest() {
        if (file.open(kIwad) != wad::OpenError::None) return;
        std::vector<std::byte> data;
        std::string error;
        // Textures refer to patches by their position in PNAMES, so without this list none could
        // be resolved.
        if (!file.readLump(file.find("PNAMES"), data) || !wad::parsePatchNames(data, names, error)) return;
        std::vector<wad::TextureDef> all;
        for (const char* t : {"TEXTURE1", "TEXTURE2"}) {
            std::vector<wad::TextureDef> part;
            const int at = file.find(t);
            // A lump that is missing or cannot be parsed adds nothing, so an IWAD with just one of
            // the two still works.
            if (at >= 0 && file.readLump(at, data) && wad::parseTextures(data, part, error))
                all.insert(all.end(), part.begin(), part.end());
        }
        // Strictly greater, so the first of equal areas is kept: 128x256 does not replace an
        // earlier 256x128, both being 32768.
        for (const wad::TextureDef& t : all)
            if (t.width * t.height > texture.width * texture.height) texture = t;
        lumps.resize(names.size());
        // Skips patch numbers beyond the name list, and reads a patch used several times only
        // once, as its slot is no longer empty.
        for (const wad::TexturePatch& p : texture.patches)
            if (p.patch < names.size() && lumps[p.patch].empty())
                file.readLump(file.find(wad::nameText(names[p.patch])), lumps[p.patch]);
        ok = !texture.patches.empty();
    }
};

// Built on the first call, which both benchmarks make before their timed loops, so loading is not
// measured.
Largest& largest() {
    static Largest l;
    return l;
}

// Composes the texture into a cleared canvas on every iteration.
void composeLoop(benchmark::State& state, const viewer::PatchLookup& lookup) {
    // Callers check ok first. Clearing the canvas and the errors is part of the measured time.
    Largest& l = largest();
    viewer::Canvas canvas;
    std::vector<std::string> errors;
    for (auto _ : state) {
        canvas.clear();
        errors.clear();
        viewer::composeTexture(l.texture, static_cast<int>(l.names.size()), lookup, canvas, errors);
        benchmark::DoNotOptimize(canvas.pixels.data());
    }
    state.SetLabel(wad::nameText(l.texture.name) + " " + std::to_string(l.texture.width) + "x" +
                   std::to_string(l.texture.height) + ", " + std::to_string(l.texture.patches.size()) + " patches");
}

void BM_ComposeLargestTexture(benchmark::State& state) {
    Largest& l = largest();
    if (!l.ok) return state.SkipWithError("Freedoom II is not installed");
    // Answers from the lumps already in memory, so no file reading is timed. The number indexes
    // lumps directly, since it has one slot per patch name.
    composeLoop(state, [&](int n) { return viewer::Bytes(l.lumps[static_cast<std::size_t>(n)]); });
}
BENCHMARK(BM_ComposeLargestTexture)->Unit(benchmark::kMicrosecond);

// As the viewer shows it: every patch found by name and read from the file.
void BM_ComposeLargestTextureReadingPatches(benchmark::State& state) {
    Largest& l = largest();
    if (!l.ok) return state.SkipWithError("Freedoom II is not installed");
    // Kept outside the lookup, so the buffer still exists after the lookup returns and its memory
    // is reused for the next patch.
    std::vector<std::byte> lump;
    composeLoop(state, [&](int n) {
        const int at = l.file.find(wad::nameText(l.names[static_cast<std::size_t>(n)]));
        // Cleared on failure, or the bytes of the patch read before would be drawn in place of
        // this one.
        if (at < 0 || !l.file.readLump(at, lump)) lump.clear();
        return viewer::Bytes(lump);
    });
}
BENCHMARK(BM_ComposeLargestTextureReadingPatches)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
