// What the panels' end-to-end tests share: the saved map's records decoded,
// compared record by record, and the script lines that reach an object and
// save the map.
#pragma once
#include <string>
#include <vector>

#include "common/map_records.h"
#include "editor/shell/shell_testing.h"

namespace panels::testing {

struct Records {
    std::vector<map_records::Thing> things;
    std::vector<map_records::LineDef> lines;
    std::vector<map_records::SideDef> sides;
    std::vector<map_records::Vertex> vertices;
    std::vector<map_records::Sector> sectors;
    bool operator==(const Records&) const = default;
};

template <typename R>
std::vector<R> decodeAll(const std::vector<std::byte>& lump, std::size_t size) {
    std::vector<R> out(lump.size() / size);
    for (std::size_t i = 0; i < out.size(); ++i) map_records::decode(lump.data() + i * size, out[i]);
    return out;
}

inline bool readRecords(const std::filesystem::path& wadFile, const char* label, Records& r) {
    tarvo::shell::testing::SavedMap m;
    if (!tarvo::shell::testing::readSavedMap(wadFile.string(), label, m)) return false;
    r.things = decodeAll<map_records::Thing>(m.lumps[0], 10);
    r.lines = decodeAll<map_records::LineDef>(m.lumps[1], 14);
    r.sides = decodeAll<map_records::SideDef>(m.lumps[2], 30);
    r.vertices = decodeAll<map_records::Vertex>(m.lumps[3], 4);
    r.sectors = decodeAll<map_records::Sector>(m.lumps[4], 26);
    return true;
}

inline std::string name(const map_records::LumpName8& n) {
    std::string s(n.begin(), n.end());
    return s.substr(0, s.find('\0'));
}

// The numbers of the records that differ, or "" when all are equal.
template <typename R>
std::string differences(const std::vector<R>& got, const std::vector<R>& want) {
    if (got.size() != want.size()) return "count " + std::to_string(got.size()) + " for " + std::to_string(want.size());
    std::string out;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!(got[i] == want[i])) out += std::to_string(i) + " ";
    return out;
}

// Goto with the pointer left over the panel, so the object stays current.
inline std::string gotoHere(int n) {
    return "key Ctrl-G\nwait 1\ntext " + std::to_string(n) + "\nkey Enter\nwait 3\n";
}
inline std::string keys(const std::string& list) {
    std::string s;
    for (char c : list) s += std::string("key ") + c + "\nwait 1\n";
    return s;
}
inline std::string saveAs(const std::string& file) {
    return "key Ctrl-F2\nwait 2\ntext " + file + "\nkey Enter\nwait 3\n";
}

// The first index from `from` whose record passes.
template <typename R, typename F>
int first(const std::vector<R>& v, F pass, int from = 0) {
    for (int i = from; i < static_cast<int>(v.size()); ++i)
        if (pass(v[static_cast<std::size_t>(i)], i)) return i;
    return -1;
}

}  // namespace panels::testing
