// TARVOCFG's data-set builder: compiles the editor's indexed data files from
// the game's IWAD (wall texture list, patch index), from FLORLIST.TXT (flat
// list) and from TEXTLIST.TXT, HELP.TXT and ACTIONS.TXT (string index, help
// index, action list). It also makes the texture list and patch index of one
// PWAD when the editor asks for them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_record.h"
#include "common/dataset_records.h"
#include "common/wad.h"

namespace tarvocfg {

// Sizes of the compiled records.
using dataset_records::kActionRecordSize;
using dataset_records::kFlatRecordSize;
using dataset_records::kHelpHeaderName;
using dataset_records::kHelpRecordSize;
using dataset_records::kPatchRecordSize;
using dataset_records::kWallEntrySize;

// The game a data set belongs to.
struct Game {
    char letter = '$';            // '1', '2', 'H'; '$' with no game selected
    std::string name;             // "DOOM-I", "DOOM-II", "HERETIC"
    std::string iwadName;         // "DOOM.WAD", "DOOM2.WAD", "HERETIC.WAD"
    int engine = tarvo::kEngineNone;
    bool valid() const { return letter != '$'; }
};
Game gameOf(int engine);

// One 16-byte entry of a wall texture list.
struct WallEntry {
    wad::LumpName name{};
    std::int32_t position = 0;  // of the definition record inside the WAD file
    std::uint8_t width = 0, height = 0, patchCount = 0, onePatch = 0;
};

// Whether a PNAMES index is one of the game's listed wall patches (a
// texture made of exactly one of them gets the one-patch mark).
bool isListedPatch(int engine, int patchIndex);

// Where the builder writes its progress and how it asks for a key. Both
// default to the console; tests capture them.
struct Io {
    std::function<void(std::string_view)> write;
    std::function<void(int attribute)> colour;  // -1 resets
    std::function<int()> readKey;
    static Io console();
};

// The builder. Fatal problems make a step return false with `error()` set
// to the message that follows "ERROR:".
class Builder {
public:
    Builder(const tarvo::ConfigRecord& config, Io io);

    const Game& game() const { return game_; }
    const std::string& error() const { return error_; }
    bool madeSomething() const { return made_; }
    void setForce(bool force) { force_ = force; }
    void setDebug(bool debug) { debug_ = debug; }

    // Paths: a compiled file of the data set, always in the data directory.
    std::string dataPath(std::string_view name) const;
    std::string iwadPath() const;
    // The text file's directory: the data directory when the text file is
    // there, else the current directory ("").
    std::string textDirectory(std::string_view textName) const;
    std::string perGameName(std::string_view base) const;  // "WALLLST" -> "WALLLST1.DAT"

    // Whether `compiled` must be made from `text` (both resolved as above).
    bool updateIfOutdated(std::string_view compiled, std::string_view text, bool report);

    // The string index, help index and action list made again where their
    // text file is newer (or they are missing); false on a fatal problem.
    bool updateTextIndexes();

    // The whole build of the data set (`rebuildMode`: the REBUILD command).
    // False on a fatal problem; `aborted` when the user answered A.
    bool buildDataSet(bool rebuildMode, bool& aborted);

    // The single steps; each writes its output file.
    bool buildTextIndex(std::string_view textPath, std::string_view outPath);
    bool buildHelpIndex(std::string_view helpPath, std::string_view outPath);
    bool buildActionList(std::string_view actionsPath, std::string_view outPath);
    // Texture list of `wadFile` (the IWAD, or a PWAD with `pwadMode`, where a
    // missing TEXTURE1 writes nothing and is no error).
    bool buildTextureList(wad::WadFile& wadFile, std::string_view outPath, bool pwadMode);
    // Patch index: markers searched in `markerWad`; PNAMES from `markerWad`
    // when it has one, else from `namesWad`.
    bool buildPatchIndex(wad::WadFile& markerWad, wad::WadFile* namesWad, std::string_view outPath);
    bool buildFlatList(std::string_view floorListPath, std::string_view outPath, wad::WadFile* iwad);

    // Command modes.
    bool makeTexture(std::string_view outputFile);
    bool makePatch(std::string_view outputFile);

private:
    void say(std::string_view text) { io_.write(text); }
    void sayLine(std::string_view text) { io_.write(text); io_.write("\n"); }
    void dimDot();
    bool fail(std::string message) { error_ = std::move(message); return false; }
    bool openIwad(wad::WadFile& wadFile, std::string_view path);
    bool writeOutput(std::string_view path, const std::vector<std::byte>& data);
    std::string readErrorText(std::int64_t pos, std::size_t got, std::size_t wanted) const;

    tarvo::ConfigRecord config_;
    Io io_;
    Game game_;
    std::string error_;
    bool made_ = false;
    bool force_ = false;
    bool debug_ = false;
};

// Sorts texture entries by name with a quicksort that partitions around the
// first entry of each range; `partition` is called after every partition.
void sortWallEntries(std::vector<WallEntry>& entries, const std::function<void()>& partition);
void encodeWallEntry(const WallEntry& e, std::vector<std::byte>& out);

// The DOS name with its extension replaced ("MAPS\\MY.TIX" -> "MAPS\\MY.WAD").
std::string withExtension(std::string_view name, std::string_view extension);

}  // namespace tarvocfg
