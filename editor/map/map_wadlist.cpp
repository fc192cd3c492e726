#include "editor/map/map_wadlist.h"

#include "editor/document/document.h"
#include "editor/map/em_map.h"

namespace em_map {

Game gameOf(rescinfo::Game game) {
    switch (game) {
        case rescinfo::Game::Doom: return Game::Doom;
        case rescinfo::Game::Doom2: return Game::Doom2;
        case rescinfo::Game::Heretic: return Game::Heretic;
    }
    return Game::Other;
}

namespace {
void fill(rescinfo::WadList& list, std::vector<wad::WadFile*>& storage) {
    // Room for the whole list, so spans over it stay valid as it grows.
    storage.reserve(rescinfo::kMaxPwads + 1);
    storage.clear();
    for (int i = 0; i <= list.count(); ++i) storage.push_back(&list.entry(i).file);
}
}  // namespace

MapSource mapSourceOf(rescinfo::WadList& list, std::vector<wad::WadFile*>& storage) {
    fill(list, storage);
    MapSource s;
    s.wads = storage;
    s.game = gameOf(list.host().game);
    for (int n = 1; n <= 32; ++n) s.mapTable[static_cast<std::size_t>(n)] = list.mapTable(n);
    return s;
}

SaveContext saveContextOf(rescinfo::WadList& list, std::vector<wad::WadFile*>& storage) {
    fill(list, storage);
    SaveContext c;
    c.wads = storage;
    c.game = gameOf(list.host().game);
    c.gameName = list.host().gameName;
    c.pwadDirectory = list.host().pwadDirectory;
    c.addPwad = [&list, &storage](const std::string& name) {
        if (!list.appendPwad(name)) return -1;
        fill(list, storage);
        return list.count();
    };
    c.reopenAll = [&list, &storage] {
        list.openAll(false);
        fill(list, storage);
    };
    c.afterSave = [&list](int w) {
        rescinfo::WadEntry& e = list.entry(w);
        e.lumpCount = e.file.headerCount();
        e.directoryOffset = e.file.directoryOffset();
        // The file now holds this map under its (perhaps renamed) label
        // beside the lumps it kept: what the list knows of it is read again,
        // so the map table and the Open Map grids show what the file holds.
        if (w > 0 && e.file.isOpen()) {
            e.scanned = false;
            list.reMapPWADs();
        }
    };
    return c;
}

void followMapState(rescinfo::WadList& list) {
    rescinfo::Host& h = list.host();
    h.currentMap = [] {
        const MapState& m = mapState();
        if (m.mapWad == rescinfo::kNoMapWad) return rescinfo::CurrentMap{};
        return rescinfo::CurrentMap{m.mapNumber, m.mapWad};
    };
    h.setCurrentMapWad = [](int wad) { mapState().mapWad = wad; };
}

}  // namespace em_map

rescinfo::WadList& doc::Document::wadList() { return part<rescinfo::WadList>(); }
