/*
 * Finds, checks, decodes and serves the editor's data files. Compiled lists are read whole and
 * decoded from fixed-size records, while the two text files stay open and strings are fetched from
 * them by position and length. DataFiles::open sets the game and directory that the later calls
 * depend on, and reports either a fatal error or a need to rebuild. The lists taken from the main
 * game are kept beside the active ones, so that a PWAD's lists can replace them and be dropped
 * again. Sector styles can also be changed, by writing the whole file anew.
 */
#include "editor/wad/datafiles.h"

#include <algorithm>

#include "common/wad.h"
#include "platform/clock.h"

namespace datafiles {

namespace fs = platform::dosfs;

namespace {

// Reads a length byte at `at` and the text after it. The length is cut to `room`, so a damaged
// length byte cannot reach into the next field: with room 26, a stored 200 gives 26 characters.
// The caller makes sure that room + 1 bytes are there.
std::string counted(std::span<const std::byte> b, std::size_t at, std::size_t room) {
    const std::size_t n = std::min<std::size_t>(static_cast<std::uint8_t>(b[at]), room);
    return std::string(reinterpret_cast<const char*>(b.data()) + at + 1, n);
}

// A name of eight characters has no terminating zero, so the eight bytes are copied first and then
// cut at the first zero, if there is one.
std::string name8(std::span<const std::byte> b, std::size_t at) {
    std::string s(reinterpret_cast<const char*>(b.data()) + at, 8);
    return s.substr(0, s.find('\0'));
}

// Writes room + 1 bytes whatever the text length, padded with zeros, because the readers find the
// next field by a fixed offset. `room` must not exceed 255, or the length would not fit its byte.
void putCounted(std::vector<std::byte>& b, std::string_view text, std::size_t room) {
    const std::size_t n = std::min(text.size(), room);
    b.push_back(static_cast<std::byte>(n));
    for (std::size_t i = 0; i < room; ++i) b.push_back(static_cast<std::byte>(i < n ? text[i] : 0));
}

void putName(std::vector<std::byte>& b, std::string_view name) {
    const wad::LumpName n = wad::normaliseName(name);
    for (char c : n) b.push_back(static_cast<std::byte>(c));
}

// A dot counts as the start of an extension only after the last separator: "MAP.WAD" with "TIX"
// gives "MAP.TIX", but "MY.DIR\MAP" gives "MY.DIR\MAP.TIX".
std::string withExtension(std::string_view name, std::string_view extension) {
    const std::size_t slash = name.find_last_of("\\/:");
    const std::size_t dot = name.rfind('.');
    std::string base(name);
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) base.resize(dot);
    return base + "." + std::string(extension);
}

bool readWhole(const std::string& path, std::vector<std::byte>& out) { return fs::readFile(path, out) == 0; }

// One to three bytes left over at the end are ignored.
std::vector<std::int32_t> decodeInt32s(std::span<const std::byte> data) {
    std::vector<std::int32_t> out(data.size() / 4);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = wad::getI32(data, i * 4);
    return out;
}

}  // namespace

char gameLetter(int engine) {
    switch (engine) {
        case 1: return '1';
        case 2: return '2';
        case 10: return 'H';
        default: return '$';
    }
}

// For example, base "FLORLST" with engine 10 gives "FLORLSTH.DAT".
std::string perGameName(std::string_view base, int engine) {
    return std::string(base) + gameLetter(engine) + ".DAT";
}

// The data directory comes before the current one, and a directory of the same name does not count
// as a file. When nothing is found, the path is still the plain name, with `exists` false.
Found findDataFile(std::string_view dataDirectory, std::string_view name) {
    if (!dataDirectory.empty()) {
        const std::string inData = wad::joinPath(dataDirectory, name);
        if (fs::exists(inData) && !fs::isDirectory(inData)) return {inData, true};
    }
    const std::string here(name);
    return {here, fs::exists(here) && !fs::isDirectory(here)};
}

OutdatedCheck checkOutdated(std::string_view dataDirectory, int engine) {
    OutdatedCheck r;
    // With the clock at 1994 or earlier no stamps are compared. clockSkipped lets the caller tell
    // this from a check that found everything current.
    if (platform::clock::now().year <= 1994) {
        r.clockSkipped = true;
        return r;
    }
    const std::string flatList = perGameName("FLORLST", engine);
    const std::pair<std::string, std::string_view> pairs[] = {{flatList, "FLORLIST.TXT"},
                                                              {"ACTSLIST.DAT", "ACTIONS.TXT"},
                                                              {"HELPINDX.DAT", "HELP.TXT"},
                                                              {"TEXTINDX.DAT", "TEXTLIST.TXT"}};
    for (const auto& [compiled, text] : pairs) {
        std::string dir;
        // The text file decides the directory for both files of a pair, so a compiled file is not
        // compared with a text from another place.
        if (!dataDirectory.empty() && fs::exists(wad::joinPath(dataDirectory, text))) dir = dataDirectory;
        const std::string textPath = wad::joinPath(dir, text);
        const std::string compiledPath = wad::joinPath(dir, compiled);
        std::uint32_t textStamp = 0, compiledStamp = 0;
        // A missing text ends the check at once, since nothing could be rebuilt from it. A missing
        // or older compiled file only asks for a rebuild, and the loop goes on to collect the
        // other messages. Equal stamps count as current.
        if (!fs::exists(textPath) || fs::fileStamp(textPath, textStamp) != 0) {
            r.fatal = "Missing data reference file:" + std::string(text);
            return r;
        }
        if (!fs::exists(compiledPath) || fs::fileStamp(compiledPath, compiledStamp) != 0) {
            r.messages.push_back("Missing data file: " + compiled);
            r.rebuild = true;
        } else if (compiledStamp < textStamp) {
            r.messages.push_back("Outdated file: " + compiled);
            r.rebuild = true;
        }
    }
    return r;
}

bool directoriesValid(std::string_view gameDirectory, std::string_view dataDirectory, std::string_view pwadDirectory) {
    // An empty entry means that no directory is set, and it passes.
    for (std::string_view d : {gameDirectory, dataDirectory, pwadDirectory})
        if (!d.empty() && !fs::isDirectory(d)) return false;
    return true;
}

std::string pwadDataFileName(std::string_view pwadName, std::string_view extension) {
    return withExtension(pwadName, extension);
}

// The texture file ends in four bytes that hold the file stamp of the PWAD it was made from. It is
// current if that stamp still matches and the rest is a whole number of wall entries; otherwise
// the result carries a message and the arguments for making it again. The size test must come
// before the trailer is read, as a shorter file would put the offset below zero.
PwadDataCheck checkPwadTextureFile(std::string_view pwadName, std::string_view configName) {
    PwadDataCheck c;
    c.fileName = pwadDataFileName(pwadName, "TIX");
    std::vector<std::byte> tix;
    std::uint32_t stamp = 0;
    const bool exists = fs::exists(c.fileName);
    if (exists && readWhole(c.fileName, tix) && tix.size() >= 4 && fs::fileStamp(pwadName, stamp) == 0 &&
        static_cast<std::uint32_t>(wad::getI32(tix, tix.size() - 4)) == stamp && (tix.size() - 4) % kWallEntrySize == 0) {
        c.current = true;
        return c;
    }
    c.message = (exists ? "Updating texture data file :" : "Creating texture data file :") + c.fileName;
    c.tarvocfgArgs = {"MAKETEXTURE", std::string(configName), c.fileName};
    return c;
}

// The patch file is made of 8-byte pairs and closed by a pair of 0 and the size of the PWAD in
// bytes. Here it is the size that ties the file to its PWAD, not the stamp used for textures.
PwadDataCheck checkPwadPatchFile(std::string_view pwadName, std::string_view configName) {
    PwadDataCheck c;
    c.fileName = pwadDataFileName(pwadName, "PIX");
    std::vector<std::byte> pix;
    const bool exists = fs::exists(c.fileName);
    fs::File pwad;
    if (exists && readWhole(c.fileName, pix) && pix.size() >= 8 && pix.size() % 8 == 0 &&
        pwad.open(pwadName, fs::OpenMode::Read) == 0 && wad::getI32(pix, pix.size() - 8) == 0 &&
        wad::getI32(pix, pix.size() - 4) == pwad.size()) {
        c.current = true;
        return c;
    }
    c.message = exists ? "Updating patch data." : "Creating patch data.";
    c.tarvocfgArgs = {"MAKEPATCH", std::string(configName), c.fileName};
    return c;
}

// Engine 2 takes the common actions and its own, while engine 10 takes only those marked for it.
// Any other engine gets the actions that carry neither mark.
bool ActionRecord::appliesTo(int engine) const {
    if (engine == 10) return hereticOnly;
    if (engine == 2) return !hereticOnly;
    return !hereticOnly && !doom2Only;
}

// Gives nextStyle a usable record when the style list is empty, with texture names chosen by game.
StyleRecord noStyle(int engine) {
    if (engine == 10) return {"(no styles)", "FLOOR11", "FLAT520", "GRSTNPB", 140, 96, 0};
    return {"(no styles)", "CEIL3_5", "FLOOR4_8", "STARTAN2", 150, 128, 0};
}

std::vector<FlatRecord> decodeFlats(std::span<const std::byte> data) {
    std::vector<FlatRecord> out;
    // A partial record at the end is skipped. The text field takes 27 bytes from offset 8, a
    // length byte and 26 characters, so 35 bytes are read from each record.
    for (std::size_t at = 0; at + kFlatRecordSize <= data.size(); at += kFlatRecordSize)
        out.push_back({name8(data, at), counted(data, at + 8, 26)});
    return out;
}

std::vector<WallRecord> decodeWalls(std::span<const std::byte> data) {
    std::vector<WallRecord> out;
    // The last four bytes are a trailer and not part of an entry. Data shorter than that gives no
    // entries; without the test the unsigned subtraction would wrap to a huge count.
    const std::size_t n = data.size() >= 4 ? (data.size() - 4) / kWallEntrySize : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = i * kWallEntrySize;
        WallRecord w;
        w.name = name8(data, at);
        w.position = wad::getI32(data, at + 8);
        w.width = static_cast<std::uint8_t>(data[at + 12]);
        w.height = static_cast<std::uint8_t>(data[at + 13]);
        w.patchCount = static_cast<std::uint8_t>(data[at + 14]);
        w.onePatch = static_cast<std::uint8_t>(data[at + 15]);
        out.push_back(w);
    }
    return out;
}

std::vector<ActionRecord> decodeActions(std::span<const std::byte> data) {
    std::vector<ActionRecord> out;
    for (std::size_t at = 0; at + kActionRecordSize <= data.size(); at += kActionRecordSize) {
        ActionRecord a;
        a.number = static_cast<std::uint8_t>(data[at]);
        a.doom2Only = data[at + 1] != std::byte{0};
        a.hereticOnly = data[at + 2] != std::byte{0};
        a.repeatable = data[at + 3] != std::byte{0};
        a.switched = data[at + 4] != std::byte{0};
        // The offsets follow from the field sizes: the brief text takes 1 + 30 bytes from 5 and
        // ends at 36, where the verbose text starts with 1 + 60 bytes and ends at 97.
        a.brief = counted(data, at + 5, 30);
        a.verbose = counted(data, at + 36, 60);
        out.push_back(std::move(a));
    }
    return out;
}

std::vector<StyleRecord> decodeStyles(std::span<const std::byte> data) {
    std::vector<StyleRecord> out;
    for (std::size_t at = 0; at + kStyleRecordSize <= data.size(); at += kStyleRecordSize) {
        StyleRecord s;
        s.name = counted(data, at, 20);
        s.ceiling = name8(data, at + 21);
        s.floor = name8(data, at + 29);
        s.wall = name8(data, at + 37);
        s.light = wad::getI16(data, at + 45);
        s.ceilingHeight = wad::getI16(data, at + 47);
        s.floorHeight = wad::getI16(data, at + 49);
        out.push_back(std::move(s));
    }
    return out;
}

// Must write the fields in the order and sizes that decodeStyles reads: 21 bytes of name, three
// texture names of 8 and three 16-bit numbers, 51 bytes in all. A change on one side needs the
// same change on the other.
void encodeStyle(const StyleRecord& s, std::vector<std::byte>& out) {
    putCounted(out, s.name, 20);
    putName(out, s.ceiling);
    putName(out, s.floor);
    putName(out, s.wall);
    wad::putI16(out, s.light);
    wad::putI16(out, s.ceilingHeight);
    wad::putI16(out, s.floorHeight);
}

// ---------------------------------------------------------------- DataFiles

DataFiles& dataFiles() {
    static DataFiles files;
    return files;
}

// Gives up the two text files, so readString and readHelpText fail until the next open. The
// decoded lists stay in memory.
void DataFiles::close() {
    textList_.close();
    helpText_.close();
    open_ = false;
}

DataFiles::OpenResult DataFiles::open(std::string_view dataDirectory, int engine, bool progress) {
    close();
    OpenResult r;
    engine_ = engine;
    dataDirectory_ = std::string(dataDirectory);
    // Keeps the first fatal message, as later ones would hide the cause. A missing file that is
    // not fatal adds a message and asks for a rebuild instead, so one pass reports all of these.
    auto find = [&](std::string_view name, std::string missingText, bool fatal) -> Found {
        Found f = findDataFile(dataDirectory, name);
        if (f.exists) {
            if (progress) r.messages.push_back("    " + f.path);
        } else if (fatal) {
            if (r.fatal.empty()) r.fatal = std::move(missingText);
        } else {
            r.messages.push_back(std::move(missingText));
            r.rebuild = true;
        }
        return f;
    };
    // A file that exists but cannot be read is fatal, even where its absence would only ask for a
    // rebuild. On false the caller leaves its list alone.
    auto load = [&](const Found& f, std::vector<std::byte>& out) {
        if (!f.exists) return false;
        if (!readWhole(f.path, out)) {
            if (r.fatal.empty()) r.fatal = "Error opening file: " + f.path;
            return false;
        }
        return true;
    };
    std::vector<std::byte> buf;
    const std::string flatName = perGameName("FLORLST", engine);
    if (load(find(flatName, "Missing floor texture data file: " + flatName, false), buf)) flats_ = decodeFlats(buf);
    const std::string wallName = perGameName("WALLLST", engine);
    if (load(find(wallName, "Missing wall texture data file: " + wallName, false), buf)) {
        // Kept apart from walls_, so that useWallList with an empty path can return to it without
        // reading the file again. The patch index below works the same way.
        iwadWalls_ = decodeWalls(buf);
        walls_ = iwadWalls_;
    }
    const std::string patchName = perGameName("PATCIDX", engine);
    if (load(find(patchName, "Missing wall-patch index file: " + patchName, false), buf)) {
        iwadPatchIndex_ = decodeInt32s(buf);
        patchIndex_ = iwadPatchIndex_;
    }
    if (load(find("ACTSLIST.DAT", "Missing actions data file: ACTSLIST.DAT", false), buf)) {
        actions_ = decodeActions(buf);
        gameActions_ = static_cast<int>(
            std::count_if(actions_.begin(), actions_.end(), [&](const ActionRecord& a) { return a.appliesTo(engine); }));
    }
    std::string styleError;
    // loadStyles can succeed and still set its text, when it had to create the file. Such a text
    // goes to the messages and does not stop the opening.
    if (!loadStyles(styleError)) {
        if (r.fatal.empty()) r.fatal = styleError;
    } else if (!styleError.empty()) {
        r.messages.push_back(styleError);
    }
    if (!stylesPath_.empty() && progress) r.messages.push_back("    " + stylesPath_);
    if (load(find("TEXTINDX.DAT", "Missing text index file: TEXTINDX.DAT", false), buf)) textIndex_ = buf;
    const Found text = find("TEXTLIST.TXT", "Missing text-list file: TEXTLIST.TXT", true);
    if (text.exists && textList_.open(text.path, fs::OpenMode::Read) != 0 && r.fatal.empty())
        r.fatal = "Error opening file: " + text.path;
    if (load(find("HELPINDX.DAT", "Missing help index file: HELPINDX.DAT", false), buf)) {
        helpIndex_.clear();
        for (std::size_t at = 0; at + kHelpRecordSize <= buf.size(); at += kHelpRecordSize)
            helpIndex_.push_back({counted(buf, at, 30), wad::getI32(buf, at + 31), wad::getI16(buf, at + 35)});
    }
    const Found help = find("HELP.TXT", "Missing help text file: HELP.TXT", true);
    if (help.exists && helpText_.open(help.path, fs::OpenMode::Read) != 0 && r.fatal.empty())
        r.fatal = "Error opening file: " + help.path;
    // A needed rebuild also leaves the object not open, even though the files that were found have
    // been loaded.
    open_ = r.fatal.empty() && !r.rebuild;
    return r;
}

// Relies on engine_ and dataDirectory_, which open sets first. If no styles file is found, an
// empty one is created under its plain name in the current directory, and stylesPath_ points there
// for later writes.
bool DataFiles::loadStyles(std::string& error) {
    const std::string name = perGameName("SESTYLE", engine_);
    const Found f = findDataFile(dataDirectory_, name);
    styles_.clear();
    styleAt_ = 0;
    if (f.exists) {
        stylesPath_ = f.path;
        std::vector<std::byte> buf;
        if (!readWhole(f.path, buf)) {
            error = "Error opening file: " + f.path;
            return false;
        }
        styles_ = decodeStyles(buf);
        return true;
    }
    stylesPath_ = name;
    if (fs::replaceFile(name, {}) != 0) {
        error = "Error creating file.";
        return false;
    }
    error = "Creating a new sector styles file: " + name;  // a notice, not a failure
    return true;
}

// Strings are numbered from 1, and each index entry has 4 bytes: position, then length. String 3
// therefore has its entry at byte 8.
bool DataFiles::readString(int n, std::string& out, std::string& error) {
    out.clear();
    if (n < 1 || n > stringCount()) {
        error = "Invalid string reference [" + std::to_string(n) + "].";
        return false;
    }
    const std::size_t at = static_cast<std::size_t>(n - 1) * 4;
    // Both values are unsigned 16-bit numbers read through a signed function. A stored 40000 comes
    // back as -25536, and the cast restores it.
    const auto position = static_cast<std::uint16_t>(wad::getI16(textIndex_, at));
    const auto length = static_cast<std::uint16_t>(wad::getI16(textIndex_, at + 2));
    std::vector<std::byte> buf(length);
    std::size_t got = 0;
    if (!textList_.isOpen() || textList_.seek(position) != 0 || textList_.read(buf, got) != 0 || got < length) {
        error = "Error reading text file (string " + std::to_string(n) + "): TEXTLIST.TXT";
        return false;
    }
    out.assign(reinterpret_cast<const char*>(buf.data()), length);
    return true;
}

// Steps through the list and starts again after the last record. The range test comes before the
// access, so a position left from a longer list is harmless. The pointer holds until the list is
// next replaced.
const FlatRecord* DataFiles::nextFlat() {
    if (flats_.empty()) return nullptr;
    if (flatAt_ >= flats_.size()) flatAt_ = 0;
    return &flats_[flatAt_++];
}

const WallRecord* DataFiles::nextWallTexture() {
    if (walls_.empty()) return nullptr;
    if (wallAt_ >= walls_.size()) wallAt_ = 0;
    return &walls_[wallAt_++];
}

// Switches to the wall list of a PWAD, or back to the main one when the path is empty. If the file
// cannot be read or is too short for its trailer, the current list stays, but stepping starts from
// the beginning either way.
bool DataFiles::useWallList(std::string_view path) {
    wallAt_ = 0;
    if (path.empty()) {
        walls_ = iwadWalls_;
        return true;
    }
    std::vector<std::byte> buf;
    if (!readWhole(std::string(path), buf) || buf.size() < 4) return false;
    walls_ = decodeWalls(buf);
    return true;
}

bool DataFiles::usePatchIndex(std::string_view path) {
    if (path.empty()) {
        patchIndex_ = iwadPatchIndex_;
        return true;
    }
    std::vector<std::byte> buf;
    if (!readWhole(std::string(path), buf)) return false;
    patchIndex_ = decodeInt32s(buf);
    return true;
}

// Looks for the next action of the current game after `from`, going round the end; a negative
// `from` starts at 0. With 5 actions and from = 3 the order is 4, 0, 1, 2, 3, so `from` itself
// comes last and is returned if nothing else applies. An empty list skips the loop, and with it
// the division by zero, and gives -1.
int DataFiles::nextAction(int from) const {
    const int n = static_cast<int>(actions_.size());
    for (int step = 1; step <= n; ++step) {
        const int i = ((from < 0 ? -1 : from) + step) % n;
        if (actions_[static_cast<std::size_t>(i)].appliesTo(engine_)) return i;
    }
    return -1;
}

StyleRecord DataFiles::nextStyle() {
    if (styles_.empty()) return noStyle(engine_);
    if (styleAt_ >= styles_.size()) styleAt_ = 0;
    return styles_[styleAt_++];
}

// The file is replaced first and the list in memory only after that succeeded, so a failed write
// leaves both the list and the stepping position as they were.
bool DataFiles::rewriteStyles(const std::vector<StyleRecord>& styles, std::string& error) {
    std::vector<std::byte> out;
    for (const StyleRecord& s : styles) encodeStyle(s, out);
    if (fs::replaceFile(stylesPath_, out) != 0) {
        error = "Styles file write error [3]";
        return false;
    }
    // As the file holds them (names upper-cased and cut to size).
    styles_ = decodeStyles(out);
    styleAt_ = 0;
    return true;
}

bool DataFiles::appendStyle(const StyleRecord& s, std::string& error) {
    // Works on a copy, since rewriteStyles sets styles_ itself once the file is written.
    std::vector<StyleRecord> all = styles_;
    all.push_back(s);
    return rewriteStyles(all, error);
}

bool DataFiles::deleteStyle(int index, std::string& error) {
    if (index < 0 || index >= static_cast<int>(styles_.size())) {
        error = "Styles file corrupt [2]";
        return false;
    }
    // Written whole beside the old file and renamed over it: a failed write
    // leaves every style where it was.
    std::vector<StyleRecord> rest = styles_;
    rest.erase(rest.begin() + index);
    return rewriteStyles(rest, error);
}

// Position and length are those of a help index entry. A read that comes up short counts as a
// failure, and `out` is then empty, not partly filled.
bool DataFiles::readHelpText(std::int32_t position, std::int16_t length, std::string& out) {
    out.clear();
    if (position < 0 || length < 0 || !helpText_.isOpen()) return false;
    std::vector<std::byte> buf(static_cast<std::size_t>(length));
    std::size_t got = 0;
    if (helpText_.seek(position) != 0 || helpText_.read(buf, got) != 0 || got < buf.size()) return false;
    out.assign(reinterpret_cast<const char*>(buf.data()), buf.size());
    return true;
}

}  // namespace datafiles
