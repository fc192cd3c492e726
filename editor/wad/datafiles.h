// The editor's data files: where they are looked for, the start-up check
// that finds missing or outdated compiled files, and the open files with
// their sequential and indexed reading (flats, wall textures, patch index,
// actions, sector styles, string index and text, help index and text).
// The compiled files are made by TARVOCFG; the editor only reads them,
// except for the sector styles, which it writes itself.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/dataset_records.h"
#include "platform/dosfs.h"

namespace datafiles {

// The record sizes TARVOCFG writes them with.
using dataset_records::kActionRecordSize;
using dataset_records::kFlatRecordSize;
using dataset_records::kHelpRecordSize;
using dataset_records::kStyleRecordSize;
using dataset_records::kWallEntrySize;

// "1" DOOM, "2" DOOM II, "H" HERETIC, "$" with no game (engine 1, 2, 10).
char gameLetter(int engine);
// "FLORLST" -> "FLORLST2.DAT".
std::string perGameName(std::string_view base, int engine);

// The name in the data directory when that file exists, else the name in
// the current directory; `exists` is false when neither has it.
struct Found {
    std::string path;
    bool exists = false;
};
Found findDataFile(std::string_view dataDirectory, std::string_view name);

// The start-up check of the compiled files against their text sources.
struct OutdatedCheck {
    bool clockSkipped = false;          // clock year 1994 or earlier
    std::vector<std::string> messages;  // "Missing data file: ...", "Outdated file: ..."
    std::string fatal;                  // "Missing data reference file:" + name
    bool rebuild = false;               // TARVOCFG REBUILD must run
};
OutdatedCheck checkOutdated(std::string_view dataDirectory, int engine);
// The game, data and PWAD directories must exist.
bool directoriesValid(std::string_view gameDirectory, std::string_view dataDirectory,
                      std::string_view pwadDirectory);

// A PWAD's own texture list (TIX) or patch index (PIX) beside it.
struct PwadDataCheck {
    std::string fileName;  // the TIX or PIX file
    bool current = false;
    std::string message;   // "Updating texture data file :" + name, ...
    std::vector<std::string> tarvocfgArgs;  // "MAKETEXTURE"/"MAKEPATCH", configuration, file
};
std::string pwadDataFileName(std::string_view pwadName, std::string_view extension);
PwadDataCheck checkPwadTextureFile(std::string_view pwadName, std::string_view configName);
PwadDataCheck checkPwadPatchFile(std::string_view pwadName, std::string_view configName);

struct FlatRecord {
    std::string name;
    std::string description;
};
struct WallRecord {
    std::string name;
    std::int32_t position = 0;
    std::uint8_t width = 0, height = 0, patchCount = 0, onePatch = 0;
};
struct ActionRecord {
    int number = 0;
    bool doom2Only = false, hereticOnly = false, repeatable = false, switched = false;
    std::string brief, verbose;
    bool appliesTo(int engine) const;
};
struct StyleRecord {
    std::string name;
    std::string ceiling, floor, wall;
    std::int16_t light = 0, ceilingHeight = 0, floorHeight = 0;
};
// The style used when the styles file holds none.
StyleRecord noStyle(int engine);

std::vector<FlatRecord> decodeFlats(std::span<const std::byte> data);
std::vector<WallRecord> decodeWalls(std::span<const std::byte> data);  // the trailer is left out
std::vector<ActionRecord> decodeActions(std::span<const std::byte> data);
std::vector<StyleRecord> decodeStyles(std::span<const std::byte> data);
void encodeStyle(const StyleRecord& s, std::vector<std::byte>& out);

class DataFiles {
public:
    struct OpenResult {
        bool rebuild = false;               // a compiled file is missing
        std::string fatal;                  // the editor cannot go on
        std::vector<std::string> messages;  // missing-file texts and progress lines
    };
    // Opens every data file of the game in the order the editor needs them.
    // With `progress`, each path found is listed indented.
    OpenResult open(std::string_view dataDirectory, int engine, bool progress);
    void close();
    bool isOpen() const { return open_; }
    int engine() const { return engine_; }

    // Strings of TEXTLIST.TXT through TEXTINDX.DAT. False with `error` set to
    // the editor's fatal message when n is no string or the text is short.
    int stringCount() const { return static_cast<int>(textIndex_.size() / 4); }
    bool readString(int n, std::string& out, std::string& error);

    // Flats (FLORLST) and wall textures (WALLLST, or a PWAD's TIX file).
    const std::vector<FlatRecord>& flats() const { return flats_; }
    const FlatRecord* nextFlat();
    const std::vector<WallRecord>& walls() const { return walls_; }
    // WALLLST's entries, whichever list is in use.
    const std::vector<WallRecord>& iwadWalls() const { return iwadWalls_; }
    const WallRecord* nextWallTexture();
    // Switches the wall list to a PWAD's TIX file, or back to WALLLST with an
    // empty name. False when the file cannot be read (the list is unchanged).
    bool useWallList(std::string_view path);

    // The patch index as 4-byte records: (position, size) pairs and the trailer.
    int patchRecordCount() const { return static_cast<int>(patchIndex_.size()); }
    std::int32_t patchRecord(int i) const { return patchIndex_[static_cast<std::size_t>(i)]; }
    bool usePatchIndex(std::string_view path);  // a PWAD's PIX file, or empty for PATCIDX

    // Actions: all records, the count for the game, and the next record that
    // applies to the game after `from` (-1 starts at the beginning), wrapping.
    const std::vector<ActionRecord>& actions() const { return actions_; }
    int gameActionCount() const { return gameActions_; }
    int nextAction(int from) const;

    // Sector styles.
    const std::vector<StyleRecord>& styles() const { return styles_; }
    const std::string& stylesPath() const { return stylesPath_; }
    StyleRecord nextStyle();  // wrapping; the no-styles style when the file is empty
    bool appendStyle(const StyleRecord& s, std::string& error);
    bool deleteStyle(int index, std::string& error);
    bool rewriteStyles(const std::vector<StyleRecord>& styles, std::string& error);

    // The help index: record 0 is the header.
    struct HelpRecord {
        std::string name;
        std::int32_t position = 0;
        std::int16_t length = 0;
    };
    const std::vector<HelpRecord>& helpIndex() const { return helpIndex_; }
    // Reads `length` bytes of HELP.TXT at `position`; false on a short read.
    bool readHelpText(std::int32_t position, std::int16_t length, std::string& out);

private:
    bool loadStyles(std::string& error);

    bool open_ = false;
    int engine_ = 0;
    std::string dataDirectory_;
    std::vector<FlatRecord> flats_;
    std::vector<WallRecord> walls_, iwadWalls_;
    std::vector<std::int32_t> patchIndex_, iwadPatchIndex_;
    std::vector<ActionRecord> actions_;
    int gameActions_ = 0;
    std::vector<StyleRecord> styles_;
    std::string stylesPath_;
    std::vector<std::byte> textIndex_;
    std::vector<HelpRecord> helpIndex_;
    platform::dosfs::File textList_;
    platform::dosfs::File helpText_;
    std::size_t flatAt_ = 0, wallAt_ = 0, styleAt_ = 0;
};

// The editor's open data files.
DataFiles& dataFiles();
inline DataFiles::OpenResult openDataFiles(std::string_view dataDirectory, int engine, bool progress) {
    return dataFiles().open(dataDirectory, engine, progress);
}

}  // namespace datafiles
