/*
 * Builds the lists the viewer moves through and finds positions in them. Each entry carries the
 * WAD it came from plus either a position or a PNAMES number, so an image can be located later
 * without a new search by name. Flats, sprites and patches are looked for in an added WAD first
 * and in WAD 0 when that has none. The position helpers keep no state and work on indices into a
 * finished list.
 */
#include "editor/viewer/image_lists.h"

#include <algorithm>

#include "common/wad_textures.h"
#include "editor/viewer/game_graphics.h"

namespace viewer {

std::vector<ImageEntry> wallList(const std::vector<datafiles::WallRecord>& walls, int wad,
                                 bool (*skip)(const std::string&)) {
    std::vector<ImageEntry> out;
    out.reserve(walls.size() + 1);
    for (const datafiles::WallRecord& w : walls)
        if (!skip || !skip(w.name)) out.push_back({w.name, wad, w.position, -1});
    // Added whatever `skip` does, so the result is never empty.
    out.push_back({"-", -1, 0, -1});
    return out;
}

std::vector<ImageEntry> markedList(rescinfo::WadList& list, rescinfo::ResourceFlag kind) {
    const char* start = kind == rescinfo::kSprites ? "S_START" : "F_START";
    const char* end = kind == rescinfo::kSprites ? "S_END" : "F_END";
    std::vector<ImageEntry> out;
    // Runs from the last WAD down to 0 and stops at the first that yields entries; lists of
    // different WADs are never merged. WAD 0 is tried without looking at its flags.
    for (int w = list.count(); w >= 0; --w) {
        const rescinfo::WadEntry& e = list.entry(w);
        if (!e.file.isOpen() || (w > 0 && !(e.flags & kind))) continue;
        for (int i : lumpsBetween(e.file, start, end)) out.push_back({wad::nameText(e.file.entry(i).name), w, i, -1});
        if (!out.empty()) break;
    }
    // Stable, so lumps of the same name stay in directory order.
    std::stable_sort(out.begin(), out.end(), [](const ImageEntry& a, const ImageEntry& b) { return a.name < b.name; });
    return out;
}

std::vector<ImageEntry> framesOf(const std::vector<ImageEntry>& sprites, const std::string& sprite) {
    std::vector<ImageEntry> out;
    const std::string prefix = sprite.substr(0, 4);
    for (const ImageEntry& e : sprites)
        if (e.name.compare(0, 4, prefix) == 0) out.push_back(e);
    return out;
}

bool patchList(rescinfo::WadList& list, std::vector<ImageEntry>& out, std::string& missing) {
    out.clear();
    int w = list.patchProvider();
    // WAD 0 stands in when the provider is out of range or has no PNAMES of its own.
    if (w < 0 || w > list.count() || list.entry(w).file.find("PNAMES") < 0) w = 0;
    wad::WadFile& f = list.entry(w).file;
    const int at = f.find("PNAMES");
    std::vector<std::byte> data;
    std::vector<wad::LumpName> names;
    std::string error;
    if (at < 0 || !f.readLump(at, data) || !wad::parsePatchNames(data, names, error)) {
        missing = list.entry(w).fileName;
        return false;
    }
    out.reserve(names.size());
    // The order must stay that of PNAMES, because the index is the patch number.
    for (std::size_t i = 0; i < names.size(); ++i) out.push_back({wad::nameText(names[i]), w, 0, static_cast<int>(i)});
    return true;
}

int wrapPosition(int position, int n) {
    if (n <= 0) return 0;
    // The remainder keeps the sign of `position`: with n = 10, -1 stays -1 and becomes 9, while 23
    // gives 3.
    position %= n;
    return position < 0 ? position + n : position;
}

int findName(const std::vector<ImageEntry>& list, const std::string& name) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (wad::namesEqual(list[i].name, name)) return static_cast<int>(i);
    return -1;
}

int letterSearch(const std::vector<ImageEntry>& list, int current, char letter) {
    const int n = static_cast<int>(list.size());
    // Starts one past `current` and reaches `current` itself last, so a sole match stays selected.
    for (int k = 1; k <= n; ++k) {
        const int i = wrapPosition(current + k, n);
        if (!list[static_cast<std::size_t>(i)].name.empty() && list[static_cast<std::size_t>(i)].name[0] == letter)
            return i;
    }
    // Starts from the top of the list, not from `current`; when this finds nothing either, the
    // position is unchanged.
    for (int i = 0; i < n; ++i)
        if (!list[static_cast<std::size_t>(i)].name.empty() && list[static_cast<std::size_t>(i)].name[0] > letter)
            return i;
    return current;
}

}  // namespace viewer
