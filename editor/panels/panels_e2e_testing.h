// What the panels' end-to-end tests share: the saved map's records decoded,
// compared record by record, and the script lines that reach an object and
// save the map.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/map_records.h"
#include "editor/shell/shell_testing.h"
#include "editor/wad/catalog.h"
#include "editor/wad/datafiles.h"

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

// Runs the editor once on MAP01 to save it unchanged as BASE.WAD and reads
// that back: the map the edits are compared with.
inline ::testing::AssertionResult saveBase(tarvo::shell::testing::Dir& d, Records& base) {
    tarvo::shell::testing::writeFile(d.path / "script0.txt", "wait 2\n" + saveAs("BASE"));
    std::string out;
    if (d.run("env TARVO_SCRIPT=script0.txt ./tarvo", "", "", out) != 0) return ::testing::AssertionFailure() << out;
    if (!readRecords(d.path / "BASE.WAD", "MAP01", base)) return ::testing::AssertionFailure() << out;
    return ::testing::AssertionSuccess();
}

// The DOOM II data set's catalogues opened as the choosers read them, for
// working out what a chooser shows; closed again at the end of the scope.
struct OpenCatalogues {
    OpenCatalogues() {
        const std::string data = (tarvo::shell::testing::sharedDataSet() / "data").string();
        ok = datafiles::loadThingTypes(data, 2, error) && datafiles::loadSectorTypes(data, 2, error) &&
             datafiles::openDataFiles(data, 2, false).fatal.empty();
    }
    ~OpenCatalogues() { datafiles::dataFiles().close(); }
    OpenCatalogues(const OpenCatalogues&) = delete;
    OpenCatalogues& operator=(const OpenCatalogues&) = delete;
    bool ok = false;
    std::string error;
};

}  // namespace panels::testing
