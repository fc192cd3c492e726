/*
 * Keeps the editor's settings as a binary record whose bytes in memory are exactly its bytes on
 * disk, and a 16-colour palette in a file of its own. A record starts from the defaults or from a
 * file; reading does not check the version, so that is a separate call for the caller. Stored
 * numbers are not corrected on reading either: accessors such as the grid and zoom ones replace
 * bad values each time they are asked. Functions that touch files return 0 on success and an error
 * code otherwise.
 */
#include "common/config_record.h"

#include <bit>
#include <cctype>
#include <cstring>
#include <span>
#include <vector>

#include "platform/dosfs.h"

namespace tarvo {

// For example, longWallLength 768 is stored as the bytes 00 03; a big-endian host would write 03
// 00.
static_assert(std::endian::native == std::endian::little,
              "the record's words are stored as the host lays them out");

// Stops the build when a field leaves its place, since every later field of a saved file would
// then be read from the wrong bytes. The layout allows no alignment padding: checkFlags at 363 and
// stairRise at 453 are two-byte fields at odd offsets.
#define TARVO_AT(field, offset) static_assert(offsetof(ConfigRecord, field) == (offset), #field)
TARVO_AT(version, 0);
TARVO_AT(proMode, 6);
TARVO_AT(noFullScreenEdit, 7);
TARVO_AT(startupText, 8);
TARVO_AT(swapMouseButtons, 9);
TARVO_AT(buildParameters, 10);
TARVO_AT(gameParameters, 61);
TARVO_AT(pwadDirectory, 112);
TARVO_AT(gameDirectory, 163);
TARVO_AT(dataDirectory, 214);
TARVO_AT(gameExecutable, 265);
TARVO_AT(playMapEnabled, 316);
TARVO_AT(reversePanning, 317);
TARVO_AT(reserved318, 318);
TARVO_AT(printerPort, 319);
TARVO_AT(gridSizeIndex, 320);
TARVO_AT(snapSizeIndex, 321);
TARVO_AT(reserved322, 322);
TARVO_AT(allowMouseMove, 323);
TARVO_AT(listDirectories, 324);
TARVO_AT(assumeCorrectPwads, 325);
TARVO_AT(fullPwadPatchScan, 326);
TARVO_AT(autoLoadLatestPwad, 327);
TARVO_AT(enhanceMap, 328);
TARVO_AT(gameEngine, 329);
TARVO_AT(textureAlignAxes, 330);
TARVO_AT(longWallLength, 332);
TARVO_AT(reserved334, 334);
TARVO_AT(reserved336, 336);
TARVO_AT(shiftStep, 338);
TARVO_AT(reserved339, 339);
TARVO_AT(lastEditMode, 340);
TARVO_AT(lastViewX, 342);
TARVO_AT(lastViewY, 344);
TARVO_AT(lastZoom, 346);
TARVO_AT(sortFilesByTime, 348);
TARVO_AT(verifyOperations, 350);
TARVO_AT(pickTexturesFromViewer, 351);
TARVO_AT(playSkill, 352);
TARVO_AT(mouseXRatio, 354);
TARVO_AT(mouseYRatio, 356);
TARVO_AT(mouseDoubleSpeed, 358);
TARVO_AT(alwaysSave, 360);
TARVO_AT(numLockCalculator, 361);
TARVO_AT(timedSaveMinutes, 362);
TARVO_AT(checkFlags, 363);
TARVO_AT(snapFlags, 365);
TARVO_AT(turboScale, 367);
TARVO_AT(playOptions, 368);
TARVO_AT(polygonSides, 370);
TARVO_AT(polygonRadius, 371);
TARVO_AT(replaceFrom, 373);
TARVO_AT(replaceWith, 381);
TARVO_AT(replaceWalls, 389);
TARVO_AT(liftFast, 390);
TARVO_AT(liftRepeatable, 391);
TARVO_AT(liftUseFloor, 392);
TARVO_AT(liftSideTexture, 393);
TARVO_AT(liftFloorFlat, 401);
TARVO_AT(doorTexture, 409);
TARVO_AT(doorSillTexture, 417);
TARVO_AT(doorBottomFlat, 425);
TARVO_AT(doorKey, 433);
TARVO_AT(doorCloses, 434);
TARVO_AT(doorFast, 435);
TARVO_AT(doorMovingSill, 436);
TARVO_AT(stairTopFlat, 437);
TARVO_AT(stairSideTexture, 445);
TARVO_AT(stairRise, 453);
TARVO_AT(stairDepth, 455);
TARVO_AT(stairWidth, 457);
TARVO_AT(stairSteps, 459);
TARVO_AT(stairDirection, 460);
TARVO_AT(stairFast, 461);
TARVO_AT(stairRising, 462);
TARVO_AT(teleTwoWay, 463);
TARVO_AT(teleFirstAngle, 464);
TARVO_AT(teleSecondAngle, 466);
TARVO_AT(telePadFlat, 468);
TARVO_AT(telePadCeiling, 476);
TARVO_AT(telePadSectorType, 477);
#undef TARVO_AT

// A name that fills all eight bytes, such as BIGDOOR2, has no terminating zero, so the length is
// bounded by the array as well.
std::string Name8::str() const {
    std::size_t n = 0;
    while (n < sizeof bytes && bytes[n] != '\0') ++n;
    return std::string(bytes, n);
}

// Zeroes all the bytes first, so a shorter name leaves nothing of the old one: "flat4" over SHAWN2
// gives FLAT4 and three zeros. Characters past the eighth are dropped.
void Name8::assign(std::string_view name) {
    std::memset(bytes, 0, sizeof bytes);
    for (std::size_t i = 0; i < name.size() && i < sizeof bytes; ++i)
        bytes[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
}

namespace {
// A value out of range becomes the fallback, not the nearest bound.
int inRange(int value, int low, int high, int fallback) {
    return value >= low && value <= high ? value : fallback;
}
}  // namespace

// A stored 3 gives 7, not 4. The fallbacks of these five accessors equal the values set in
// loadDefaults; change them together.
int ConfigRecord::gridIndex() const { return inRange(gridSizeIndex, 4, 8, 7); }
int ConfigRecord::snapIndex() const { return inRange(snapSizeIndex, 1, 6, 4); }
int ConfigRecord::editMode() const { return inRange(lastEditMode, 1, 4, 1); }
int ConfigRecord::zoom() const { return inRange(lastZoom, 5, 100, 50); }
int ConfigRecord::shiftStepValue() const { return inRange(shiftStep, 1, 9, 1); }
int ConfigRecord::engine() const {
    switch (gameEngine) {
    case kEngineDoom: case kEngineDoom2: case kEngineHeretic: return gameEngine;
    default: return kEngineNone;
    }
}

void loadDefaults(ConfigRecord& r) {
    // Gives every field not set below, the reserved ones included, a defined zero, which matters
    // because the whole record is written out raw.
    std::memset(&r, 0, sizeof r);
    r.version.assign(kConfigVersion);
    r.noFullScreenEdit = 1;
    r.startupText = 1;
    r.playMapEnabled = 1;
    r.gridSizeIndex = 7;
    r.snapSizeIndex = 4;
    r.allowMouseMove = 1;
    r.assumeCorrectPwads = 1;
    r.fullPwadPatchScan = 1;
    r.textureAlignAxes = 3;
    r.longWallLength = 768;
    r.shiftStep = 1;
    r.lastEditMode = 1;
    r.lastZoom = 50;
    r.sortFilesByTime = 1;
    r.verifyOperations = 1;
    r.mouseXRatio = 8;
    r.mouseYRatio = 16;
    r.mouseDoubleSpeed = 64;
    r.numLockCalculator = 1;
    // All of the low 15 bits set (0x7FFF).
    r.checkFlags = 32767;
    // 0xF6: of the low eight bits, all but bits 0 and 3 are set.
    r.snapFlags = 246;
    r.turboScale = 100;
    r.polygonSides = 8;
    r.polygonRadius = 64;
    r.replaceFrom.assign("?");
    r.replaceWith.assign("?");
    r.replaceWalls = 1;
    r.liftRepeatable = 1;
    r.liftUseFloor = 1;
    r.doorCloses = 1;
    r.stairRise = 16;
    r.stairDepth = 32;
    r.stairWidth = 128;
    r.stairSteps = 8;
    r.stairRising = 1;
    r.teleTwoWay = 1;
    r.teleFirstAngle = 90;
    r.teleSecondAngle = 90;
    r.telePadSectorType = 8;
    // Fills in Doom II's names only; gameEngine itself keeps the zero from the memset.
    setGameTextures(r, kEngineDoom2);
}

ConfigRecord defaultConfig() {
    ConfigRecord r;
    loadDefaults(r);
    return r;
}

// Overwrites the eight lift, door, stair and teleporter names, including any the user chose. Every
// engine other than Heretic gets the Doom names.
void setGameTextures(ConfigRecord& r, int engine) {
    const bool heretic = engine == kEngineHeretic;
    r.liftSideTexture.assign(heretic ? "METL2" : "SHAWN2");
    r.liftFloorFlat.assign(heretic ? "FLAT504" : "FLAT4");
    r.doorTexture.assign(heretic ? "DOORSTON" : "BIGDOOR2");
    r.doorSillTexture.assign(heretic ? "METL2" : "DOORTRAK");
    r.doorBottomFlat.assign(heretic ? "FLOOR30" : "CEIL5_1");
    r.stairTopFlat.assign(heretic ? "FLOOR30" : "FLAT5_4");
    r.stairSideTexture.assign(heretic ? "METL2" : "GRAY5");
    r.telePadFlat.assign(heretic ? "FLTTELE1" : "GATE3");
}

int readConfig(std::string_view name, ConfigRecord& record, bool exactSize) {
    platform::dosfs::File f;
    if (int err = f.open(name, platform::dosfs::OpenMode::Read)) return err;
    // Without exactSize a longer file is accepted and only its first kConfigRecordSize bytes are
    // used; a shorter one fails below in either case.
    if (exactSize && f.size() != static_cast<std::int64_t>(kConfigRecordSize)) return kReadFault;
    // Read into a separate record, so that a failure leaves the caller's settings untouched.
    ConfigRecord fresh;
    std::size_t got = 0;
    if (int err = f.read(std::as_writable_bytes(std::span(&fresh, 1)), got)) return err;
    if (got != kConfigRecordSize) return kReadFault;
    record = fresh;
    return 0;
}

bool versionMatches(const ConfigRecord& record) { return record.version == kConfigVersion; }

int writeConfig(std::string_view name, const ConfigRecord& record) {
    return platform::dosfs::replaceFile(name, std::as_bytes(std::span(&record, 1)));
}

namespace {
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}
// Where the last path component starts; both DOS and Linux separators count.
std::size_t componentStart(std::string_view path) {
    const std::size_t sep = path.find_last_of("\\/:");
    return sep == std::string_view::npos ? 0 : sep + 1;
}
}  // namespace

// Returns the name in upper case, directories included. Only a dot among the last six characters
// counts as an extension, so a dot in a directory further left does not: "tarvo" with "cfg" gives
// TARVO.CFG.
std::string addDefaultExtension(std::string_view name, std::string_view extension) {
    std::string out = upper(name);
    const std::size_t tail = out.size() > 6 ? out.size() - 6 : 0;
    if (out.find('.', tail) == std::string::npos) out += "." + upper(extension);
    return out;
}

std::string companionName(std::string_view configName, std::string_view extension) {
    std::string base(configName);
    const std::size_t start = componentStart(base);
    const std::size_t dot = base.rfind('.');
    // A dot before the last path component belongs to a directory: in "/ed.d/tarvo" the dot is at
    // 3 and the component starts at 6, so "pal" gives "/ed.d/tarvo.pal". For "tarvo.cfg" the text
    // up to the dot is kept, giving "tarvo.pal".
    if (dot != std::string::npos && dot >= start)
        base.resize(dot + 1);
    else
        base += '.';
    return base + std::string(extension);
}

// Red, green and blue per colour, on the VGA's scale of 0 to 63.
Palette defaultPalette() {
    return Palette{{{{5, 10, 35}, {0, 0, 40}, {5, 30, 10}, {40, 50, 50},
                     {40, 0, 0}, {0, 0, 10}, {30, 45, 50}, {30, 30, 30},
                     {18, 18, 18}, {0, 0, 60}, {0, 60, 0}, {2, 13, 13},
                     {60, 0, 0}, {17, 17, 17}, {60, 60, 0}, {45, 45, 45}}}};
}

int readPalette(std::string_view paletteFile, Palette& palette) {
    platform::dosfs::File f;
    if (int err = f.open(paletteFile, platform::dosfs::OpenMode::Read)) return err;
    std::array<std::uint8_t, kPaletteSize> bytes{};
    std::size_t got = 0;
    if (int err = f.read(std::as_writable_bytes(std::span(bytes)), got)) return err;
    if (got != kPaletteSize) return kReadFault;
    // Three bytes per colour: byte 47 is the last channel of colour 15. The mask keeps the six
    // bits a VGA channel has, so 0x45 becomes 5. The palette is changed only after a full read.
    for (std::size_t i = 0; i < kPaletteSize; ++i)
        palette.colours[i / 3][i % 3] = bytes[i] & 0x3F;
    return 0;
}

int createPaletteFile(std::string_view configName) {
    const std::string name = paletteName(configName);
    // An existing file is left as it is, so colours the user has changed survive.
    if (platform::dosfs::exists(name)) return 0;
    const Palette p = defaultPalette();
    // The palette is written as raw bytes, so padding in the struct would end up in the file.
    static_assert(sizeof(Palette) == kPaletteSize);
    return platform::dosfs::replaceFile(name, std::as_bytes(std::span(&p, 1)));
}

}  // namespace tarvo
