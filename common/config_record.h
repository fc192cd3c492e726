// The configuration file: one 479-byte record that TARVOCFG and TARVOSYS both
// read and write whole, and its companions beside it under the same base name
// (the palette file .PAL, the ADD file, the installation file .INS).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/counted_string.h"

namespace tarvo {

// An upper-case texture or flat name, zero-padded, no length byte.
struct Name8 {
    char bytes[8];
    std::string str() const;       // up to the first zero byte
    void assign(std::string_view name);  // upper-cased, cut to 8, zero-filled
    bool operator==(std::string_view name) const { return str() == name; }
};

#pragma pack(push, 1)
struct ConfigRecord {
    CountedString<5> version;
    std::uint8_t proMode;
    std::uint8_t noFullScreenEdit;
    std::uint8_t startupText;
    std::uint8_t swapMouseButtons;
    CountedString<50> buildParameters;
    CountedString<50> gameParameters;
    CountedString<50> pwadDirectory;
    CountedString<50> gameDirectory;
    CountedString<50> dataDirectory;
    CountedString<50> gameExecutable;
    std::uint8_t playMapEnabled;
    std::uint8_t reversePanning;
    std::uint8_t reserved318;
    std::uint8_t printerPort;
    std::uint8_t gridSizeIndex;
    std::uint8_t snapSizeIndex;
    std::uint8_t reserved322;
    std::uint8_t allowMouseMove;
    std::uint8_t listDirectories;
    std::uint8_t assumeCorrectPwads;
    std::uint8_t fullPwadPatchScan;
    std::uint8_t autoLoadLatestPwad;
    std::uint8_t enhanceMap;
    std::uint8_t gameEngine;
    std::uint16_t textureAlignAxes;
    std::int16_t longWallLength;
    std::int16_t reserved334;
    std::int16_t reserved336;
    std::uint8_t shiftStep;
    std::uint8_t reserved339;
    std::int16_t lastEditMode;
    std::int16_t lastViewX;
    std::int16_t lastViewY;
    std::int16_t lastZoom;
    std::int16_t sortFilesByTime;
    std::uint8_t verifyOperations;
    std::uint8_t pickTexturesFromViewer;
    std::int16_t playSkill;
    std::int16_t mouseXRatio;
    std::int16_t mouseYRatio;
    std::int16_t mouseDoubleSpeed;
    std::uint8_t alwaysSave;
    std::uint8_t numLockCalculator;
    std::uint8_t timedSaveMinutes;
    std::uint16_t checkFlags;
    std::uint16_t snapFlags;
    std::uint8_t turboScale;
    std::uint16_t playOptions;
    std::uint8_t polygonSides;
    std::int16_t polygonRadius;
    Name8 replaceFrom;
    Name8 replaceWith;
    std::uint8_t replaceWalls;
    std::uint8_t liftFast;
    std::uint8_t liftRepeatable;
    std::uint8_t liftUseFloor;
    Name8 liftSideTexture;
    Name8 liftFloorFlat;
    Name8 doorTexture;
    Name8 doorSillTexture;
    Name8 doorBottomFlat;
    std::uint8_t doorKey;
    std::uint8_t doorCloses;
    std::uint8_t doorFast;
    std::uint8_t doorMovingSill;
    Name8 stairTopFlat;
    Name8 stairSideTexture;
    std::int16_t stairRise;
    std::int16_t stairDepth;
    std::int16_t stairWidth;
    std::uint8_t stairSteps;
    std::uint8_t stairDirection;
    std::uint8_t stairFast;
    std::uint8_t stairRising;
    std::uint8_t teleTwoWay;
    std::int16_t teleFirstAngle;
    std::int16_t teleSecondAngle;
    Name8 telePadFlat;
    std::uint8_t telePadCeiling;
    std::int16_t telePadSectorType;

    // Fields as the editor may use them: a value outside its range reads as
    // the field's default, so no table is ever indexed out of bounds.
    int gridIndex() const;       // 4..8, default 7
    int snapIndex() const;       // 1..6, default 4
    int editMode() const;        // 1..4, default 1
    int zoom() const;            // 5..100, default 50
    int shiftStepValue() const;  // 1..9, default 1
    int engine() const;          // 0, 1, 2 or 10; anything else reads as 0
};
#pragma pack(pop)

constexpr std::size_t kConfigRecordSize = 479;
static_assert(sizeof(ConfigRecord) == kConfigRecordSize);
static_assert(sizeof(Name8) == 8);

inline constexpr std::string_view kConfigVersion = "1.40";
inline constexpr std::string_view kDefaultConfigName = "TARVO.CFG";

// Game engines as the record stores them.
enum GameEngine : int { kEngineNone = 0, kEngineDoom = 1, kEngineDoom2 = 2, kEngineHeretic = 10 };

// The sizes the grid and snap indexes stand for.
inline constexpr std::array<int, 9> kGridSnapSizes = {0, 1, 2, 4, 8, 16, 32, 64, 128};

// The built-in defaults, the same in every program of the suite, byte for byte.
void loadDefaults(ConfigRecord& record);
ConfigRecord defaultConfig();

// Sets the eight construction textures for the game (HERETIC or the DOOMs).
void setGameTextures(ConfigRecord& record, int engine);

// Reading. 0 on success, else a DOS error code (2 file not found, 30 read
// fault when the file is too short). `exactSize` also refuses a file that is
// not exactly one record long. The record is left untouched on failure.
constexpr int kReadFault = 30;
int readConfig(std::string_view name, ConfigRecord& record, bool exactSize = false);
bool versionMatches(const ConfigRecord& record);
// Writes the whole record; the old file stays in place when the write fails.
int writeConfig(std::string_view name, const ConfigRecord& record);

// File names: ".CFG" (or another extension) added to a name without one,
// upper-cased; companions by swapping the extension ("PAL", "ADD", "INS").
std::string addDefaultExtension(std::string_view name, std::string_view extension);
std::string companionName(std::string_view configName, std::string_view extension);
inline std::string paletteName(std::string_view c) { return companionName(c, "PAL"); }
inline std::string addFileName(std::string_view c) { return companionName(c, "ADD"); }
inline std::string installName(std::string_view c) { return companionName(c, "INS"); }

// The palette file: 16 entries of red, green, blue on the VGA 0..63 scale.
struct Palette {
    std::array<std::array<std::uint8_t, 3>, 16> colours;
};
constexpr std::size_t kPaletteSize = 48;
Palette defaultPalette();
// Values above 63 are masked to the DAC's six bits. 0 or a DOS error code.
int readPalette(std::string_view paletteFile, Palette& palette);
// Writes the default palette file for a configuration name unless that
// palette file exists already. 0 when the file exists afterwards.
int createPaletteFile(std::string_view configName);

}  // namespace tarvo
