// The editor's WAD list and the resource index built over it: which kinds
// of resources each PWAD brings, which WAD supplies each map, which PWAD
// supplies textures, patches and the palette, the IWAD's version, and the
// dropping of duplicate, empty and outdated PWADs (ReMapPWADs).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/wad.h"

namespace rescinfo {

inline constexpr int kMaxPwads = 10;
inline constexpr int kMapCount = 32;
inline constexpr int kNoMapWad = 255;

enum ResourceFlag : std::uint8_t {
    kSprites = 1,
    kFlats = 2,
    kSounds = 4,
    kMusic = 8,
    kPatches = 16,
    kTextures = 32,
    kPatchList = 64,
    kMaps = 128,
};

enum class Game { Doom, Doom2, Heretic };

struct WadEntry {
    wad::WadFile file;
    std::string fileName;
    std::string shortName;  // ".." + the name from its last backslash, at most 15 characters
    std::int32_t lumpCount = 0;
    std::int32_t directoryOffset = 0;
    std::uint8_t flags = 0;
    std::array<std::uint16_t, 2> mapSet{};
    char demoDigit = '\0';
    bool scanned = false;
};

// The map currently loaded: its number (0 when none) and the WAD-list index
// it came from (255 when it comes from no WAD: none loaded yet, or a new map).
struct CurrentMap {
    int number = 0;
    int wad = kNoMapWad;
};

// What the WAD list needs from the editor around it. The shell connects
// these at start-up; the defaults suit tools and tests.
struct Host {
    Game game = Game::Doom2;
    std::string gameName = "unknown";  // "DOOM", "DOOM2", "HERETIC"
    std::string gameDirectory;
    std::string pwadDirectory;
    bool fullPwadPatchScan = false;
    bool assumeCorrectPwads = false;
    bool debugConsole = false;  // debug mode, graphics off, start-up not quiet
    bool quietConsole = false;  // graphics off and start-up quiet
    bool versionReport = false;  // graphics off and start-up not quiet

    // Messages, texts, the console and the fatal exit go through the
    // editor's message channel (editor/messages).
    // The WAD list's provider of textures or patches moves to another index
    // (0: the IWAD's own data); the editor opens that PWAD's data file.
    std::function<void(int wadIndex)> switchTextureProvider;
    std::function<void(int wadIndex)> switchPatchProvider;
    // The swap files opened by open all.
    std::function<void()> createSwapFiles;
    // Whether a file exists (the TIX and PIX files beside a PWAD).
    std::function<bool(const std::string&)> fileExists;
    // Text of a DOS error code.
    std::function<std::string(int)> dosErrorText;
    // The loaded map lives in the map store; the list reads it here and moves
    // its WAD index down when a PWAD below it is removed. Without these hooks
    // the list keeps a map of its own (tools and tests).
    std::function<CurrentMap()> currentMap;
    std::function<void(int wad)> setCurrentMapWad;
};

// ".." + the file name from its last backslash on (a bare name counts as if
// it began with one), cut to 15 characters.
std::string shortDisplayName(std::string_view fileName);
// Upper-cases the name and appends "." + extension when its last six
// characters hold no ".".
std::string addDefaultExtension(std::string_view name, std::string_view extension);
// The map label of map number n for the game: E1M1.. or MAP7 (no leading zero).
std::string mapLabel(Game game, int n);

class WadList {
public:
    explicit WadList(Host host = {});
    WadList(const WadList&) = delete;
    WadList& operator=(const WadList&) = delete;

    Host& host() { return host_; }
    const Host& host() const { return host_; }
    // The pending message, through the host when it has one.
    void pending(const std::string& m);
    std::string pendingText() const;
    std::string text(int n, const std::string& insert = {}) const;

    // --- building the list -------------------------------------------------
    // Start-up: records a command-line or ADD-file name without opening it.
    // IWAD names (DOOM.WAD, DOOM2.WAD, HERETIC.WAD, also after "\" or ":")
    // replace entry 0 and set `iwadGiven`.
    void addNamedWad(std::string_view name, bool* iwadGiven = nullptr);
    void setIwadName(std::string_view name);
    const std::string& iwadName() const { return entries_[0].fileName; }
    // Opens the IWAD and every listed PWAD afresh. False when the IWAD cannot
    // be opened (the pending message says why).
    bool openAll(bool progress);
    // Opens a WAD and adds it as the next entry, then runs ReMapPWADs. False
    // (with the pending message set) when it cannot be opened or ten PWADs
    // are listed already.
    bool appendPwad(std::string_view name);
    // Removes PWAD i (1..count) and runs ReMapPWADs.
    void removePwad(int i);
    void reMapPWADs();

    // --- queries -----------------------------------------------------------
    int count() const { return count_; }
    const WadEntry& entry(int i) const { return entries_[static_cast<std::size_t>(i)]; }
    WadEntry& entry(int i) { return entries_[static_cast<std::size_t>(i)]; }
    std::vector<std::string> pwadFileNames() const;
    bool hasMap(int wadIndex, int n) const;
    int mapTable(int n) const;
    int activeMaps(int i) const;
    // Number of maps in the entry's map set.
    int mapsIn(int i) const;
    int textureProvider() const { return textureProvider_; }
    int patchProvider() const { return patchProvider_; }
    int paletteProvider() const { return paletteProvider_; }
    std::uint8_t iwadVersion() const { return iwadVersion_; }
    const std::string& versionSuffix() const { return versionSuffix_; }
    bool noticesEnabled() const { return noticesEnabled_; }
    void setNoticesEnabled(bool on) { noticesEnabled_ = on; }
    // The first byte of "DEMO" + demo digit, looked up from PWAD i down.
    std::uint8_t demoVersion(int i);

    // The last PWAD flagged as containing maps, 0 (the IWAD) when none.
    int lastMapPwad() const;
    // The lowest map number whose map-table entry is `wadIndex`; 0 when none.
    int lowestMapOf(int wadIndex) const;

    // The open WADs in list order (the IWAD first), for readers that take a
    // plain list of files (the map loader).
    std::vector<wad::WadFile*> files();
    // The map table as an array indexed by map number (entry 0 unused).
    std::array<int, kMapCount + 1> mapTableArray() const;

    // Lookup across the list from `highest` (cut to the last entry) down.
    bool findLump(std::string_view name, int highest, wad::LumpRef& out) const;
    bool readLump(const wad::LumpRef& ref, std::vector<std::byte>& out, std::string* error = nullptr);

    // The debug panel's resource report: one line per entry, then providers.
    std::vector<std::string> resourceReport() const;

private:
    void setUpEntry(int i, std::string_view name);
    bool openEntry(int i);
    void detectIwadVersion();
    void recompute();
    void scan(int i);
    void removeOnly(int i);
    void loadIwadPatchNames();
    CurrentMap currentMap() const { return host_.currentMap ? host_.currentMap() : ownMap_; }
    void setCurrentMapWad(int wad);
    void con(const std::string& s) const;
    void journal(const std::string& s) const;
    void fatal(const std::string& s);

    Host host_;
    std::array<WadEntry, kMaxPwads + 1> entries_{};
    int count_ = 0;
    std::array<std::uint8_t, kMapCount + 1> mapTable_{};
    int textureProvider_ = 0;
    int patchProvider_ = 0;
    int paletteProvider_ = 0;
    std::uint8_t iwadVersion_ = 0;
    std::string versionSuffix_;
    bool noticesEnabled_ = false;
    bool fatalSeen_ = false;
    std::vector<wad::LumpName> iwadPatchNames_;
    bool iwadPatchNamesLoaded_ = false;
    std::uint32_t iwadPatchNamesReserved_ = 0;
    CurrentMap ownMap_;
};

// A document's WAD list is doc::Document::wadList().

}  // namespace rescinfo
