// Shared checks of the editor's tests that run whole programs: what their
// screenshots show, compared with the same drawing made in the test.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/wad.h"
#include "editor/ui/dialog.h"
#include "editor/ui/ui_testing.h"
#include "platform/display.h"
#include "platform/png_testing.h"

namespace tarvo::shell::testing {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

inline void writeScript(const fs::path& p, const std::string& body) {
    writeFile(p, "#!/bin/sh\n" + body);
    fs::permissions(p, fs::perms::owner_all);
}

inline void linkProgram(const char* name, const fs::path& dir) {
    std::error_code ec;
    fs::create_hard_link(fs::path(TARVO_BIN_DIR) / name, dir / name, ec);
    if (ec) fs::copy_file(fs::path(TARVO_BIN_DIR) / name, dir / name, fs::copy_options::overwrite_existing);
}

inline const fs::path kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";

// The five map lumps a saved map holds: THINGS, LINEDEFS, SIDEDEFS,
// VERTEXES, SECTORS. False when the file or the map is not there whole.
struct SavedMap {
    std::vector<std::byte> lumps[5];
    std::size_t count(int k, std::size_t size) const { return lumps[k].size() / size; }
};
inline bool readSavedMap(const std::string& path, const char* label, SavedMap& out) {
    wad::WadFile f;
    if (f.open(path) != wad::OpenError::None) return false;
    const int at = f.find(label);
    if (at < 0 || at + 8 >= f.entryCount()) return false;
    const int offsets[] = {1, 2, 3, 4, 8};
    for (int k = 0; k < 5; ++k)
        if (!f.readLump(at + offsets[k], out.lumps[k])) return false;
    return true;
}

// Script lines that go to object n of the edit mode (Goto centres the view on
// it) and put the pointer on it.
inline std::string gotoObject(int n) {
    return "key Ctrl-G\nwait 1\ntext " + std::to_string(n) + "\nkey Enter\nwait 3\nmouse 360 240\nwait 1\nmouse 368 240\nwait 2\n";
}
// The configuration fields of a directory prepared with withDataSet().
inline const std::string kDataSetFields = "gameDirectory=game dataDirectory=data pwadDirectory=.";

// Copies the editor's data sources and screen files (not CMake's own files).
inline void copyDataSources(const fs::path& to) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(TARVO_DATA_DIR)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name.find("cmake") != std::string::npos || name.find("CMake") != std::string::npos)
            continue;
        fs::copy_file(e.path(), to / name, fs::copy_options::overwrite_existing);
    }
}

// A DOOM II data set compiled once per test process by TARVOCFG from
// Freedoom, shared by the tests that need the editor to get through its whole
// start-up. Each process has its own (test cases may run side by side) and
// removes it when it ends.
struct DataSetDir {
    fs::path path = fs::path(TARVO_TEST_TMP) / "startup" / ("dataset-" + std::to_string(getpid()));
    ~DataSetDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

inline const fs::path& sharedDataSet() {
    static const DataSetDir dir;
    static const fs::path root = [] {
        const fs::path r = dir.path;
        fs::remove_all(r);
        fs::create_directories(r / "game");
        fs::create_symlink(kFreedoom2, r / "game" / "DOOM2.WAD");
        copyDataSources(r / "data");
        const std::string bin = fs::path(TARVO_BIN_DIR).string();
        const std::string cmd = "cd '" + r.string() + "' && '" + bin + "/cfgset' TARVO.CFG gameEngine=2 " +
                                kDataSetFields + " > log 2>&1 && '" + bin +
                                "/tarvocfg' REBUILD TARVO.CFG >> log 2>&1 < /dev/null";
        if (std::system(cmd.c_str()) != 0) return fs::path();
        return r;
    }();
    return root;
}

struct Dir {
    fs::path path;
    explicit Dir(const char* name) : path(fs::path(TARVO_TEST_TMP) / "startup" / name) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // Runs a program of the build (or one linked into this directory) here.
    int run(const std::string& program, const std::string& args, const std::string& keys, std::string& out) const {
        writeFile(path / "keys.txt", keys);
        const std::string exe = program.find('/') == std::string::npos
                                    ? "'" + (fs::path(TARVO_BIN_DIR) / program).string() + "'"
                                    : program;
        const std::string cmd = "cd '" + path.string() + "' && env -u COMSPEC TARVO_VIDEO=headless " + exe + " " +
                                args + " > out.txt 2>&1 < keys.txt";
        const int status = std::system(cmd.c_str());
        out = slurp(path / "out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Links the shared data set's game and data directories in; false when
    // Freedoom is not installed.
    // The launcher and editor with the shared data set and a DOOM II
    // configuration, as most end-to-end runs start; false when Freedoom is
    // not installed.
    bool editorOnFreedoom2() const {
        for (const char* p : {"tarvo", "tarvosys"}) linkProgram(p, path);
        if (!withDataSet()) return false;
        config("TARVO.CFG", "gameEngine=2 " + kDataSetFields);
        return true;
    }
    bool withDataSet() const {
        if (!fs::exists(kFreedoom2) || sharedDataSet().empty()) return false;
        fs::create_directory_symlink(sharedDataSet() / "game", path / "game");
        fs::create_directory_symlink(sharedDataSet() / "data", path / "data");
        return true;
    }
    void config(const std::string& name, const std::string& fields) const {
        std::string out;
        ASSERT_EQ(run("cfgset", name + " " + fields, "", out), 0) << out;
    }
};


// Whether the shot shows a box with this title and size where dialogs open
// (centred on the map area): its title bar matches the same box drawn here
// pixel for pixel.
inline bool boxShown(const platform::png::testing::Image& shot, const std::string& title, int width, int height,
                     int down = 0) {
    ui::testing::startScreen("");
    ui::openBox(title, width, height, false, down);
    const ui::Box box = ui::currentBox();
    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = platform::display::presentedRgb(w, h);
    platform::display::stop();
    if (w != shot.width || h != shot.height) return false;
    for (int y = box.top; y <= box.top + 14; ++y)
        for (int x = box.left; x <= box.right; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
            const std::uint32_t mine = (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
            if (mine != shot.at(x, y)) return false;
        }
    return true;
}

// The main loop's message box: 200 wide, `height` high.
inline bool messageBoxShown(const platform::png::testing::Image& shot, const std::string& title, int height = 74) {
    return boxShown(shot, title, 200, height);
}

// A map of Freedoom II (MAP01 unless named) as the editor saves it: the
// map's records with empty node, reject and blockmap lumps. `damage` leaves
// the VERTEXES lump empty, which no build can get through.
inline bool writeUnbuiltMap(const fs::path& to, bool damage = false, const char* map = "MAP01") {
    wad::WadFile in;
    if (in.open(kFreedoom2.string()) != wad::OpenError::None) return false;
    const int label = in.find(map);
    if (label < 0) return false;
    wad::WadWriter out;
    out.addLabel(map);
    for (int i = label + 1; i <= label + 10 && i < in.entryCount(); ++i) {
        const std::string name = wad::nameText(in.entry(i).name);
        std::vector<std::byte> data;
        const bool records = name == "THINGS" || name == "LINEDEFS" || name == "SIDEDEFS" || name == "SECTORS" ||
                             (name == "VERTEXES" && !damage);
        if (records && !in.readAt(in.entry(i).offset, static_cast<std::size_t>(in.entry(i).size), data)) return false;
        out.add(name, data);
    }
    return out.write(to.string()) == 0;
}

}  // namespace tarvo::shell::testing
