/*
 * Builds the compiled data files from text lists and from the texture and patch entries of a WAD.
 * buildDataSet is the whole run: it removes an outdated flat list, refreshes the text indexes,
 * then makes the wall list, patch index and flat list of the configured game. makeTexture and
 * makePatch make one file, normally for a PWAD. A builder gathers its output in memory and
 * replaces the file at the end, so an error on the way leaves the old file alone. made_ remembers
 * that something was due to be made, and force_ has existing per-game files built again.
 */
#include "config/dataset.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/memory.h"

namespace tarvocfg {

namespace fs = platform::dosfs;

namespace {

// The longest directory stretch that buildPatchIndex holds in memory; at 16 bytes an entry this is
// 63984 bytes.
constexpr int kDirectoryCacheLimit = 3999;
constexpr char kMiddleDot = static_cast<char>(250);

void putU8(std::vector<std::byte>& b, unsigned v) { b.push_back(static_cast<std::byte>(v & 0xFF)); }

// Takes 1 + room bytes whatever the text, which keeps the records at a fixed size: "DOOR" with
// room 30 gives the length 4, four letters and 26 zeros. Longer text is cut. The length is one
// byte, so room must not exceed 255.
void putCounted(std::vector<std::byte>& b, std::string_view text, std::size_t room) {
    const std::size_t n = std::min(text.size(), room);
    putU8(b, static_cast<unsigned>(n));
    for (std::size_t i = 0; i < room; ++i) putU8(b, i < n ? static_cast<unsigned char>(text[i]) : 0);
}

void putName(std::vector<std::byte>& b, const wad::LumpName& name) {
    for (char c : name) putU8(b, static_cast<unsigned char>(c));
}

// Only a to z change; accented letters of a DOS code page stay as they are.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Splits a text file into lines, keeping each line's start position. Line
// ends are CR LF or LF; the CR is not part of the line.
struct Line {
    // A byte position in the file, which buildHelpIndex needs to work out where topics begin and
    // end.
    std::size_t start = 0;
    std::size_t next = 0;  // position after the line end
    std::string text;
};
std::vector<Line> splitLines(const std::vector<std::byte>& data) {
    std::vector<Line> lines;
    std::size_t i = 0;
    while (i < data.size()) {
        Line l;
        l.start = i;
        // A last line without a line end still counts, and its next is the file size. An empty
        // file gives no lines, and a final LF does not add an empty one.
        while (i < data.size() && data[i] != std::byte{'\n'}) {
            l.text.push_back(static_cast<char>(data[i]));
            ++i;
        }
        if (i < data.size()) ++i;
        if (!l.text.empty() && l.text.back() == '\r') l.text.pop_back();
        l.next = i;
        lines.push_back(std::move(l));
    }
    return lines;
}

bool isSeparator(std::string_view line) {
    if (line.empty()) return false;
    // Only the first ten characters are looked at, and a shorter line must consist of '='
    // throughout: "===" is a separator, and so is a row of ten with text behind it.
    const std::size_t n = std::min<std::size_t>(10, line.size());
    for (std::size_t i = 0; i < n; ++i)
        if (line[i] != '=') return false;
    return true;
}

std::uint32_t stampOf(std::string_view path, bool& exists) {
    std::uint32_t stamp = 0;
    // The stamp means something only when exists is true, so callers look at both.
    exists = fs::fileStamp(path, stamp) == 0 && fs::exists(path);
    return stamp;
}

// Hoare partition around the first element of the range.
template <typename T, typename Less>
void quicksort(std::vector<T>& v, std::ptrdiff_t lo, std::ptrdiff_t hi, Less less,
               const std::function<void()>& partitioned) {
    while (lo < hi) {
        // The pivot is copied because the swaps move elements about. It also stops both scans on
        // the first pass, and swapped elements stop them later, so they need no range test; this
        // holds only while less is strict. With the pivot taken at lo, j ends below hi, so both
        // parts are non-empty and the loop comes to an end.
        const T pivot = v[static_cast<std::size_t>(lo)];
        std::ptrdiff_t i = lo - 1, j = hi + 1;
        for (;;) {
            do { ++i; } while (less(v[static_cast<std::size_t>(i)], pivot));
            do { --j; } while (less(pivot, v[static_cast<std::size_t>(j)]));
            // Elements equal to the pivot stop the scans too and are swapped, so a list of equal
            // names still splits near the middle. Equal elements may therefore change their order.
            if (i >= j) break;
            std::swap(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(j)]);
        }
        if (partitioned) partitioned();
        // Recurse into the smaller part so that hostile input cannot exhaust the stack.
        if (j - lo < hi - j) {
            // With the range 0 to 9 and j at 2, this call sorts 0 to 2 and the loop goes on with 3
            // to 9. A call gets less than half of the range, so the depth grows only with the
            // logarithm of the length.
            quicksort(v, lo, j, less, partitioned);
            lo = j + 1;
        } else {
            quicksort(v, j + 1, hi, less, partitioned);
            hi = j;
        }
    }
}

bool nameLess(const wad::LumpName& a, const wad::LumpName& b) {
    // The bytes are compared as unsigned values over the full eight. The zero filler puts a short
    // name before a longer one with the same start: "DOOR" before "DOOR1".
    return std::memcmp(a.data(), b.data(), 8) < 0;
}

}  // namespace

// The letter ends up in the names of the per-game files. An unknown engine number is not kept but
// becomes kEngineNone.
Game gameOf(int engine) {
    switch (engine) {
        case tarvo::kEngineDoom: return {'1', "DOOM-I", "DOOM.WAD", engine};
        case tarvo::kEngineDoom2: return {'2', "DOOM-II", "DOOM2.WAD", engine};
        case tarvo::kEngineHeretic: return {'H', "HERETIC", "HERETIC.WAD", engine};
        default: return {'$', "", "", tarvo::kEngineNone};
    }
}

bool isListedPatch(int engine, int p) {
    switch (engine) {
        case tarvo::kEngineDoom:
            return p == 256 || p == 5 || p == 6 || (p >= 11 && p <= 15) || p == 177 || p == 178 || p == 255;
        case tarvo::kEngineDoom2:
            return p == 256 || (p >= 44 && p <= 48) || (p >= 199 && p <= 204);
        case tarvo::kEngineHeretic: {
            // For Heretic only the low byte decides: 306 is 256 + 50 and is listed just like 50.
            // The other two engines compare the whole number.
            const int low = p & 0xFF;
            return (low >= 50 && low <= 55) || (low >= 64 && low <= 68);
        }
        default: return false;
    }
}

Io Io::console() {
    Io io;
    // Flushing after each piece lets the progress dots appear while the work is going on.
    io.write = [](std::string_view t) {
        platform::console::write(t);
        platform::console::flush();
    };
    io.colour = [](int a) {
        // A negative colour means back to the normal one; dimDot relies on this.
        if (a < 0) platform::console::resetColour();
        else platform::console::setColour(a);
    };
    io.readKey = [] { return platform::console::readKey(); };
    return io;
}

std::string withExtension(std::string_view name, std::string_view extension) {
    // A dot counts only behind the last separator, so "A.B\LIST" becomes "A.B\LIST.WAD" while
    // "WALLS.DAT" becomes "WALLS.WAD". The extension is passed without its dot.
    const std::size_t slash = name.find_last_of("\\/:");
    const std::size_t dot = name.rfind('.');
    std::string base(name);
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) base.resize(dot);
    return base + "." + std::string(extension);
}

// One record has 16 bytes: eight of name, four of position and four single bytes. The order is the
// file format, so a change here makes existing wall lists unreadable.
void encodeWallEntry(const WallEntry& e, std::vector<std::byte>& out) {
    putName(out, e.name);
    wad::putI32(out, e.position);
    putU8(out, e.width);
    putU8(out, e.height);
    putU8(out, e.patchCount);
    putU8(out, e.onePatch);
}

void sortWallEntries(std::vector<WallEntry>& entries, const std::function<void()>& partitioned) {
    // Nothing to sort, and the callback is not called.
    if (entries.size() < 2) return;
    quicksort(entries, 0, static_cast<std::ptrdiff_t>(entries.size()) - 1,
              [](const WallEntry& a, const WallEntry& b) { return nameLess(a.name, b.name); }, partitioned);
}

Builder::Builder(const tarvo::ConfigRecord& config, Io io)
    : config_(config), io_(std::move(io)), game_(gameOf(config.engine())) {}

// The dim dot stands for an item without a result: a patch that was not found or a flat that was
// left out.
void Builder::dimDot() {
    io_.colour(8);
    io_.write(std::string_view(&kMiddleDot, 1));
    io_.colour(-1);
}

std::string Builder::dataPath(std::string_view name) const {
    return wad::joinPath(config_.dataDirectory.str(), name);
}

std::string Builder::iwadPath() const { return wad::joinPath(config_.gameDirectory.str(), game_.iwadName); }

std::string Builder::perGameName(std::string_view base) const {
    // For DOOM2 the base "WALLLST" gives "WALLLST2.DAT": seven letters and the game's one fill a
    // DOS name, so a base must not be longer.
    return std::string(base) + game_.letter + ".DAT";
}

// The data directory is chosen only if the text file is there. An empty result also covers a file
// found nowhere, so callers must still test for the file itself.
std::string Builder::textDirectory(std::string_view textName) const {
    const std::string dir = config_.dataDirectory.str();
    if (!dir.empty() && fs::exists(wad::joinPath(dir, textName))) return dir;
    return {};
}

// The compiled file is looked for beside its text, wherever that was found. A missing text gives
// false even when the compiled file is missing too, as there is nothing to build from. Equal
// stamps count as up to date. made_ is set before the build itself has run.
bool Builder::updateIfOutdated(std::string_view compiled, std::string_view text, bool report) {
    const std::string dir = textDirectory(text);
    const std::string textPath = wad::joinPath(dir, text);
    const std::string compiledPath = wad::joinPath(dir, compiled);
    bool textExists = false, compiledExists = false;
    const std::uint32_t textStamp = stampOf(textPath, textExists);
    const std::uint32_t compiledStamp = stampOf(compiledPath, compiledExists);
    if (!textExists) return false;
    if (!compiledExists) {
        if (report) sayLine("Creating " + std::string(compiled));
        made_ = true;
        return true;
    }
    // The stamp holds the date in its high word: one comparison orders date, then time.
    if (compiledStamp < textStamp) {
        if (report) sayLine("Updating " + std::string(compiled));
        made_ = true;
        return true;
    }
    return false;
}

std::string Builder::readErrorText(std::int64_t pos, std::size_t got, std::size_t wanted) const {
    std::string base = game_.iwadName.empty() ? std::string("WAD") : game_.iwadName;
    return "Error reading " + base + "\nfilepos:" + std::to_string(pos) + ", " + std::to_string(got) +
           " read of " + std::to_string(wanted);
}

bool Builder::writeOutput(std::string_view path, const std::vector<std::byte>& data) {
    // This line is left open on the screen; it ends with "Done." or with an empty sayLine, so that
    // the error starts on a line of its own.
    say("Writing " + fs::shownPath(path) + "...");
    if (fs::replaceFile(path, data) != 0) {
        sayLine("");
        return fail("Unable to write to " + std::string(path));
    }
    sayLine("Done.");
    return true;
}

// Used for PWADs as well by makeTexture and makePatch. The reason for a failed open is not passed
// on: the text is the same for them all.
bool Builder::openIwad(wad::WadFile& w, std::string_view path) {
    if (w.open(path) != wad::OpenError::None) return fail("Unable to open " + std::string(path));
    return true;
}

// ---------------------------------------------------------------- text files

bool Builder::buildTextIndex(std::string_view textPath, std::string_view outPath) {
    // Writes four bytes for a line with quoted text: the position behind the first quote and the
    // length up to the closing one. A file that starts with "HELLO" in quotes gives 1 and 5. Lines
    // without a quote leave no record, so a record's number is its place among the quoted lines.
    std::vector<std::byte> text;
    if (fs::readFile(textPath, text) != 0) return fail("Unable to open " + std::string(textPath));
    std::vector<std::byte> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != std::byte{'"'}) {
            ++i;
            continue;
        }
        const std::size_t start = i + 1;
        std::size_t end = start;
        // A quote that is not closed ends with its line.
        while (end < text.size() && text[end] != std::byte{'"'} && text[end] != std::byte{'\n'} &&
               text[end] != std::byte{'\r'})
            ++end;
        // Positions and lengths are 16-bit words: a larger file cannot be indexed.
        if (start > 0xFFFF || end - start > 0xFFFF)
            return fail(std::string(textPath) + " is too large to index (64 KB at most).");
        // The words are unsigned and only pass through a signed type: position 40000 is stored as
        // 0x9C40, and a reader must take it as unsigned again.
        wad::putI16(out, static_cast<std::int16_t>(static_cast<std::uint16_t>(start)));
        wad::putI16(out, static_cast<std::int16_t>(static_cast<std::uint16_t>(end - start)));
        say(".");
        // The rest of the line is ignored.
        i = end;
        while (i < text.size() && text[i] != std::byte{'\n'}) ++i;
    }
    sayLine("");
    return writeOutput(outPath, out);
}

bool Builder::buildHelpIndex(std::string_view helpPath, std::string_view outPath) {
    std::vector<std::byte> text;
    if (!fs::exists(helpPath) || fs::readFile(helpPath, text) != 0) return fail("Error: HELP.TXT not found.");
    struct Record {
        std::string name;
        std::int64_t position = 0;
        std::int64_t length = 0;
    };
    std::vector<Record> records;
    // Whatever stands before the first separator becomes the header record, which starts at 0 and
    // stays first in the index.
    Record current{std::string(kHelpHeaderName), 0, 0};
    const std::vector<Line> lines = splitLines(text);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (!isSeparator(lines[k].text)) continue;
        // The topic's text ends before the line end that precedes the separator.
        current.length = std::max<std::int64_t>(0, static_cast<std::int64_t>(lines[k].start) - 1 - current.position);
        // A topic that begins at 40 with its separator at 100 gets 59 bytes. A separator at the
        // very start of the file would give -1, which was raised to 0.
        records.push_back(current);
        say(".");
        std::string name;
        // A topic is a separator, a title line, one more line that is skipped whatever it holds,
        // and then the text. If the file ends early, the text starts behind the last line there
        // is.
        std::size_t after = lines[k].next;
        if (k + 1 < lines.size()) {
            name = upper(lines[k + 1].text);
            std::size_t keep = 0;
            // The title is cut behind its last character from space to ']', a range that holds the
            // capitals made by upper, and then at 30, the room in the record. Spaces at the end
            // are within the range and stay.
            for (std::size_t c = 0; c < name.size(); ++c)
                if (name[c] >= ' ' && name[c] <= ']') keep = c + 1;
            name.resize(std::min<std::size_t>(keep, 30));
            after = lines[k + 1].next;
            if (k + 2 < lines.size()) after = lines[k + 2].next;
            // Together with the loop's own step this moves on to the first line of the text.
            k += 2;
            // A separator straight after the title is a topic of its own.
            if (k < lines.size() && isSeparator(lines[k].text)) --k;
        }
        current = Record{name, static_cast<std::int64_t>(after), 0};
    }
    // The last topic runs to the end of the file.
    current.length = std::max<std::int64_t>(0, static_cast<std::int64_t>(text.size()) - current.position);
    records.push_back(current);
    say(".");

    // The last topic is always added, so there is at least one record to skip. Without any
    // separator that is the header alone, and topics is empty.
    std::vector<Record> topics(records.begin() + 1, records.end());
    if (topics.size() > 1)
        quicksort(topics, 0, static_cast<std::ptrdiff_t>(topics.size()) - 1,
                  [](const Record& a, const Record& b) { return a.name < b.name; }, [this] { say("."); });
    sayLine("");
    std::vector<std::byte> out;
    // A record has 1 + 30 + 4 + 2 = 37 bytes. A topic longer than 32767 bytes is indexed with that
    // length, since the field is a signed word.
    auto put = [&out](const Record& r) {
        putCounted(out, r.name, 30);
        wad::putI32(out, static_cast<std::int32_t>(std::min<std::int64_t>(r.position, INT32_MAX)));
        wad::putI16(out, static_cast<std::int16_t>(std::min<std::int64_t>(r.length, 32767)));
    };
    put(records.front());
    for (const Record& r : topics) put(r);
    if (!writeOutput(outPath, out)) return false;
    // The note is added only to a file that already exists in the current directory. The result is
    // not looked at, so trouble here does not spoil the finished index.
    if (fs::exists("NOTFOUND.TXT")) {
        std::vector<std::byte> notFound;
        if (fs::readFile("NOTFOUND.TXT", notFound) == 0) {
            for (char c : std::string_view("** HELP.TXT updated **\r\n")) notFound.push_back(static_cast<std::byte>(c));
            fs::replaceFile("NOTFOUND.TXT", notFound);
        }
    }
    return true;
}

bool Builder::buildActionList(std::string_view actionsPath, std::string_view outPath) {
    std::vector<std::byte> text;
    if (fs::readFile(actionsPath, text) != 0) return fail("Unable to open " + std::string(actionsPath));
    std::vector<std::byte> out;
    int lineNumber = 0;
    for (const Line& line : splitLines(text)) {
        // Comments and blank lines are counted as well, so the number in the message is the line
        // in the file.
        ++lineNumber;
        const std::string& l = line.text;
        if (!l.empty() && l[0] == ';') continue;
        if (l.find_first_not_of(" \t") == std::string::npos) continue;
        // Two spaces end the number, so it has to start in the first column: a line that begins
        // with them, or has none, is refused.
        const std::size_t gap = l.find("  ");
        const std::string invalid = "Invalid number in ACTIONS.TXT, line " + std::to_string(lineNumber) + ".";
        if (gap == std::string::npos || gap == 0) return fail(invalid);
        int number = 0;
        for (std::size_t c = 0; c < gap; ++c) {
            if (l[c] < '0' || l[c] > '9') return fail(invalid);
            number = number * 10 + (l[c] - '0');
            // Tested after each digit, so a long row of digits stops here before the int can
            // overflow.
            if (number > 255) return fail(invalid);
        }
        std::string rest = l.substr(gap + 2);
        // For a line with nothing but spaces behind the number the search gives npos, and min then
        // erases the whole rest. Leading spaces are dropped, so an unused first flag needs some
        // other character to hold its column.
        rest.erase(0, std::min(rest.find_first_not_of(' '), rest.size()));
        // Filling up to four characters makes the flag positions readable on a short line.
        rest.resize(std::max<std::size_t>(rest.size(), 4), ' ');
        const std::string flags = rest.substr(0, 4);
        const std::string descriptions = rest.substr(4);
        // Without a semicolon the whole text is the brief description and the verbose one stays
        // empty.
        const std::size_t semi = descriptions.find(';');
        const std::string brief = descriptions.substr(0, semi);
        const std::string verbose = semi == std::string::npos ? std::string() : descriptions.substr(semi + 1);
        // The record has 5 + 31 + 61 = 97 bytes, and its flags are not in the order of the text:
        // 'R' in the third column is written before 'S' in the second. "2SR Door;Open door" gives
        // 1, 0, 1, 1, then "Door" and "Open door".
        putU8(out, static_cast<unsigned>(number));
        putU8(out, flags[0] == '2');
        putU8(out, flags[0] == 'H');
        putU8(out, flags[2] == 'R');
        putU8(out, flags[1] == 'S');
        putCounted(out, brief, 30);
        putCounted(out, verbose, 60);
        say(".");
    }
    sayLine("");
    return writeOutput(outPath, out);
}

// ---------------------------------------------------------------- WAD-derived files

bool Builder::buildTextureList(wad::WadFile& w, std::string_view outPath, bool pwadMode) {
    // Both texture lumps go into one list, sorted by name, with the WAD's file stamp as four bytes
    // at the end.
    sayLine("Creating " + fs::shownPath(outPath));
    std::vector<WallEntry> entries;
    const int first = w.find("TEXTURE1");
    if (first < 0) {
        // A PWAD need not change any textures: this is a success that writes no file, and TEXTURE2
        // is not looked for either.
        if (pwadMode) return true;
        return fail("Missing TEXTURE1 entry in IWAD.");
    }
    sayLine("TEXTURE1 found.");
    // Reads the count, the offset table and at most 28 bytes of a definition instead of the whole
    // lump, which keeps the memory needed small.
    auto readLumpEntries = [&](int index) -> bool {
        const wad::Entry& e = w.entry(index);
        std::vector<std::byte> buf;
        if (e.size < 4 || !w.readAt(e.offset, 4, buf)) return fail(readErrorText(e.offset, 0, 4));
        const std::int32_t count = wad::getI32(buf, 0);
        // The product is made in 64 bits, so a huge count cannot wrap and pass the test.
        if (count < 0 || 4 + static_cast<std::int64_t>(count) * 4 > e.size)
            return fail(readErrorText(e.offset, 4, 4 + static_cast<std::size_t>(std::max(count, 0)) * 4));
        std::vector<std::byte> table;
        if (!w.readAt(e.offset + 4, static_cast<std::size_t>(count) * 4, table))
            return fail(readErrorText(e.offset + 4, 0, static_cast<std::size_t>(count) * 4));
        sayLine("Reading " + std::to_string(count) + " textures.");
        for (std::int32_t t = 0; t < count; ++t) {
            const std::int32_t off = wad::getI32(table, static_cast<std::size_t>(t) * 4);
            // Offsets count from the start of the lump, but the list stores positions in the WAD:
            // offset 12 in a lump at 1000 becomes 1012.
            const std::int64_t pos = static_cast<std::int64_t>(e.offset) + off;
            // A definition without patches is 22 bytes; the first patch reference ends at 28.
            const std::int64_t room = static_cast<std::int64_t>(e.size) - off;
            if (off < 0 || room < 22) return fail(readErrorText(pos, 0, 28));
            // A definition at the very end of the lump may have fewer than 28 bytes left; asking
            // for more would read past the lump.
            const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(28, room));
            std::vector<std::byte> def;
            if (!w.readAt(pos, want, def)) return fail(readErrorText(pos, 0, want));
            WallEntry we;
            we.name = wad::normaliseName(std::span<const std::byte, 8>(def.data(), 8));
            we.position = static_cast<std::int32_t>(pos);
            // The entry has one byte for each dimension and takes the low one, so 128 stays 128
            // and 256 becomes 0.
            we.width = static_cast<std::uint8_t>(def[12]);
            we.height = static_cast<std::uint8_t>(def[14]);
            const int patches = static_cast<std::uint16_t>(wad::getI16(def, 20));
            we.patchCount = static_cast<std::uint8_t>(patches & 0xFF);
            // The whole count is compared, not the stored byte, so 257 is not taken for 1. The
            // patch number lies at 26, behind the 22 fixed bytes and the patch's x and y.
            if (patches == 1 && want >= 28)
                we.onePatch = isListedPatch(game_.engine, static_cast<std::uint16_t>(wad::getI16(def, 26))) ? 1 : 0;
            entries.push_back(we);
            say(".");
        }
        sayLine("");
        return true;
    };
    if (!readLumpEntries(first)) return false;
    const int second = w.find("TEXTURE2");
    if (second >= 0) {
        sayLine("TEXTURE2 found.");
        if (!readLumpEntries(second)) return false;
    }
    say("Sorting.");
    int partitions = 0;
    sortWallEntries(entries, [&] {
        if (++partitions % 8 == 0) say(".");
    });
    sayLine("");
    std::vector<std::byte> out;
    out.reserve(entries.size() * kWallEntrySize + 4);
    for (const WallEntry& e : entries) encodeWallEntry(e, out);
    std::uint32_t stamp = 0;
    fs::fileStamp(w.fileName(), stamp);
    wad::putI32(out, static_cast<std::int32_t>(stamp));
    return writeOutput(outPath, out);
}

// Writes offset and size for each name of PNAMES in the order of that lump, so patch p is found at
// byte p * 8 of the file. Eight more bytes close it: a zero and the size of markerWad. Three
// patches make 32 bytes.
bool Builder::buildPatchIndex(wad::WadFile& markerWad, wad::WadFile* namesWad, std::string_view outPath) {
    sayLine("Creating " + fs::shownPath(outPath));
    wad::WadFile* source = &markerWad;
    int pnames = markerWad.find("PNAMES");
    // The second WAD only lends its list of names; the patches themselves are still looked up in
    // markerWad.
    if (pnames < 0 && namesWad) {
        source = namesWad;
        pnames = namesWad->find("PNAMES");
    }
    if (pnames < 0) return fail("Missing PNAMES entry in IWAD.");
    say("PNAMES found. ");
    const wad::Entry& pe = source->entry(pnames);
    std::vector<std::byte> lump;
    if (!source->readLump(pnames, lump) || lump.size() < 4) return fail("Error reading patch data.");
    const std::int32_t count = wad::getI32(lump, 0);
    // Checked in 64 bits before the names are read straight from the lump's memory: 350 names need
    // 2804 bytes.
    if (count < 0 || 4 + static_cast<std::int64_t>(count) * 8 > pe.size) return fail("Error reading patch data.");
    if (static_cast<std::uint64_t>(count) * 16 + 8 > platform::memory::largestFreeBlock())
        return fail("Not enough memory to load patch data.");

    // The patch markers: P_START .. P_END, else PP_START .. PP_END. Without
    // either, the whole directory is searched.
    int start = markerWad.find("P_START");
    std::string_view endName = "P_END";
    if (start >= 0) {
        say("P_START found. ");
    } else if ((start = markerWad.find("PP_START")) >= 0) {
        say("PP_START found. ");
        endName = "PP_END";
    }
    int end = markerWad.entryCount();
    if (start >= 0) {
        // The search starts behind the start marker, so an end marker that stands earlier is
        // passed over. Without one the stretch runs to the end of the directory.
        const int e = markerWad.find(endName, start + 1);
        if (e >= 0) end = e;
    }
    const int first = start + 1;  // start is -1 without markers
    // The markers themselves are left out: with P_START at 100 and P_END at 110, entries 101 to
    // 109 are searched. The max covers an empty stretch.
    const int span = std::max(0, end - first);

    std::vector<wad::Entry> cache;
    // Both ways find the same first match. Without the cache the directory is read from disk again
    // for each patch, which is slower but needs only one entry in memory.
    const bool cached = span <= kDirectoryCacheLimit &&
                        static_cast<std::uint64_t>(span) * 16 <= platform::memory::largestFreeBlock();
    if (cached) {
        say("Loading directory");
        cache.reserve(static_cast<std::size_t>(span));
        for (int i = first; i < end; ++i) {
            cache.push_back(markerWad.entry(i));
            say(".");
        }
        sayLine("");
    } else {
        sayLine("Insufficient memory to load directory...");
    }

    sayLine("Reading " + std::to_string(count) + " patches");
    std::vector<std::byte> out;
    out.reserve(static_cast<std::size_t>(count) * 8 + 8);
    for (std::int32_t p = 0; p < count; ++p) {
        const wad::LumpName name = wad::normaliseName(
            std::span<const std::byte, 8>(lump.data() + 4 + static_cast<std::size_t>(p) * 8, 8));
        const wad::Entry* found = nullptr;
        // Declared outside the search loop because found may point to it until the offset and size
        // are written below.
        wad::Entry disk;
        if (cached) {
            for (const wad::Entry& e : cache)
                if (e.name == name) {
                    found = &e;
                    break;
                }
        } else {
            // Searching the directory on disk entry by entry.
            std::vector<std::byte> raw;
            for (int i = first; i < end && !found; ++i) {
                // An entry has 16 bytes: offset, size, and the name from byte 8. The product is
                // made in 64 bits.
                const std::int64_t at = static_cast<std::int64_t>(markerWad.directoryOffset()) + i * 16LL;
                if (!markerWad.readAt(at, 16, raw)) return fail(readErrorText(at, 0, 16));
                if (wad::normaliseName(std::span<const std::byte, 8>(raw.data() + 8, 8)) == name) {
                    disk.offset = wad::getI32(raw, 0);
                    disk.size = wad::getI32(raw, 4);
                    found = &disk;
                }
            }
        }
        if (found) {
            wad::putI32(out, found->offset);
            wad::putI32(out, found->size);
            say(".");
        } else {
            // A missing patch still takes its eight bytes; leaving them out would shift the
            // patches behind it to wrong numbers.
            wad::putI32(out, 0);
            wad::putI32(out, 0);
            dimDot();
        }
    }
    sayLine("");
    wad::putI32(out, 0);
    wad::putI32(out, static_cast<std::int32_t>(std::min<std::int64_t>(markerWad.fileSize(), INT32_MAX)));
    return writeOutput(outPath, out);
}

bool Builder::buildFlatList(std::string_view floorListPath, std::string_view outPath, wad::WadFile* iwad) {
    std::vector<std::byte> text;
    if (!fs::exists(floorListPath) || fs::readFile(floorListPath, text) != 0)
        return fail("Missing file: \"FLORLIST.TXT\"");
    say("Reading FLORLIST.TXT.");
    // With DEBUG, flats missing from the IWAD's first flat block are skipped.
    int flatStart = -1, flatEnd = -1;
    if (debug_ && iwad) {
        flatStart = iwad->find("F1_START");
        // The end is searched from the start marker on, and the F_ pair is tried only if the F1_
        // pair is incomplete. When that fails too, one index stays -1 and no flat is left out.
        flatEnd = flatStart >= 0 ? iwad->find("F1_END", flatStart) : -1;
        if (flatStart < 0 || flatEnd < 0) {
            flatStart = iwad->find("F_START");
            flatEnd = flatStart >= 0 ? iwad->find("F_END", flatStart) : -1;
        }
    }
    std::vector<std::byte> out;
    // A line is a name, an optional marker in brackets, an optional star and the description.
    // "FLOOR0_1 [2] *Grey stone" gives FLOOR0_1, marker '2' and "Grey stone".
    for (const Line& line : splitLines(text)) {
        const std::string& l = line.text;
        if (l.empty() || l[0] == ';') continue;
        std::size_t c = 0;
        while (c < l.size() && (std::isalnum(static_cast<unsigned char>(l[c])) || l[c] == '_')) ++c;
        // The line starts with something that cannot be a name, such as a space, and is passed
        // over.
        if (c == 0) continue;
        const std::string name = l.substr(0, c);
        while (c < l.size() && (l[c] == ' ' || l[c] == '\t')) ++c;
        char marker = '1';
        // The length is tested first, so the three characters can be read. Brackets with anything
        // else inside stay part of the description.
        if (c + 2 < l.size() && l[c] == '[' && l[c + 2] == ']' &&
            (l[c + 1] == '1' || l[c + 1] == '2' || l[c + 1] == 'H' || l[c + 1] == 'h')) {
            marker = static_cast<char>(std::toupper(static_cast<unsigned char>(l[c + 1])));
            c += 3;
        }
        while (c < l.size() && (l[c] == ' ' || l[c] == '\t')) ++c;
        if (c < l.size() && l[c] == '*') ++c;
        const std::string description = l.substr(c);
        bool applies = false;
        // A line without a marker counts as '1' and serves both DOOM and DOOM-II; '2' is for
        // DOOM-II alone and 'H' for Heretic alone.
        switch (marker) {
            case '1': applies = game_.engine == tarvo::kEngineDoom || game_.engine == tarvo::kEngineDoom2; break;
            case '2': applies = game_.engine == tarvo::kEngineDoom2; break;
            case 'H': applies = game_.engine == tarvo::kEngineHeretic; break;
        }
        if (!applies) continue;
        const wad::LumpName flat = wad::normaliseName(name);
        if (flatStart >= 0 && flatEnd >= 0) {
            // The search gives the first match behind the start marker and may run past the end of
            // the block, so a hit beyond flatEnd counts as missing. flatStart is set only when
            // iwad was given, so the pointer is valid here.
            const int at = iwad->find(flat, flatStart + 1);
            if (at < 0 || at > flatEnd) {
                dimDot();
                continue;
            }
        }
        // One record has 8 + 1 + 26 = 35 bytes.
        putName(out, flat);
        putCounted(out, description, 26);
        say(".");
    }
    // Written without writeOutput, because " Done." is to end the line of dots begun above.
    if (fs::replaceFile(outPath, out) != 0) {
        sayLine("");
        return fail("Unable to write to " + std::string(outPath));
    }
    sayLine(" Done.");
    return true;
}

// ---------------------------------------------------------------- the whole build

bool Builder::updateTextIndexes() {
    struct TextPair {
        std::string_view compiled, text;
        bool (Builder::*build)(std::string_view, std::string_view);
    };
    const TextPair pairs[] = {{"TEXTINDX.DAT", "TEXTLIST.TXT", &Builder::buildTextIndex},
                              {"HELPINDX.DAT", "HELP.TXT", &Builder::buildHelpIndex},
                              {"ACTSLIST.DAT", "ACTIONS.TXT", &Builder::buildActionList}};
    // Stamps can be compared only if the clock was set when files were written, so a year up to
    // 1994 turns the date check off.
    const bool clockTrusted = platform::clock::now().year > 1994;
    if (!clockTrusted) sayLine("Incorrect internal clock; outdated files will not be checked.");
    for (const TextPair& p : pairs) {
        const std::string dir = textDirectory(p.text);
        const std::string compiled = wad::joinPath(dir, p.compiled);
        bool needed;
        if (clockTrusted) {
            needed = updateIfOutdated(p.compiled, p.text, true);
        } else {
            // Without a trustworthy clock only missing files are made.
            needed = fs::exists(wad::joinPath(dir, p.text)) && !fs::exists(compiled);
            if (needed) {
                sayLine("Creating " + std::string(p.compiled));
                made_ = true;
            }
        }
        // The first build that fails ends the run, and the pairs behind it are not tried.
        if (needed && !(this->*p.build)(wad::joinPath(dir, p.text), compiled)) return false;
    }
    return true;
}

bool Builder::buildDataSet(bool rebuildMode, bool& aborted) {
    // When the user declines, the function returns true with aborted set, so a caller must look at
    // both to tell a finished build from one called off.
    aborted = false;
    const std::string wallList = dataPath(perGameName("WALLLST"));
    const std::string patchIndex = dataPath(perGameName("PATCIDX"));
    const std::string flatList = dataPath(perGameName("FLORLST"));
    const std::string floorText = wad::joinPath(textDirectory("FLORLIST.TXT"), "FLORLIST.TXT");

    // 1. An outdated flat list is removed so that it is made again below.
    if (game_.valid()) {
        bool flatExists = false, textExists = false;
        const std::uint32_t f = stampOf(flatList, flatExists);
        const std::uint32_t t = stampOf(floorText, textExists);
        // Once the file is gone, the test for all three files below fails, and the flat list is
        // built even without force_.
        if (flatExists && textExists && f < t) fs::removeFile(flatList);
    }

    // 2. The indexes of the text files.
    if (!updateTextIndexes()) return false;

    // The text indexes do not depend on a game, so they have been refreshed by the time this
    // fails.
    if (!game_.valid()) return fail("No game selected.");

    // 3. The per-game files.
    const bool allExist = fs::exists(wallList) && fs::exists(flatList) && fs::exists(patchIndex);
    if (allExist && !force_) {
        // The question comes only on an explicit rebuild that has found nothing to do so far; if a
        // text index was just made, the run ends without asking.
        if (!rebuildMode || made_) return true;
        sayLine("All " + game_.name + " data files already exist.");
        say("Abort, Build? ");
        for (;;) {
            const int k = io_.readKey();
            // A negative result from readKey or Escape (27) counts as Abort, so the loop also ends
            // without a usable key. Other keys are ignored.
            if (k < 0 || k == 'A' || k == 'a' || k == 27) {
                sayLine("A");
                aborted = true;
                return true;
            }
            if (k == 'B' || k == 'b') {
                sayLine("B");
                force_ = true;
                break;
            }
        }
    }

    // 4. to 9.
    sayLine("Creating data set...");
    fs::removeFile("TEXTURE1.DAT");
    fs::removeFile("TEXTURE2.DAT");
    wad::WadFile iwad;
    if (!openIwad(iwad, iwadPath())) return false;
    // Without force_ only the missing files are made: if just the flat list was removed above, the
    // wall list and patch index are kept.
    if (fs::exists(wallList) && !force_) {
        sayLine(wallList + " already exists.");
    } else if (!buildTextureList(iwad, wallList, false)) {
        return false;
    }
    if (fs::exists(patchIndex) && !force_) {
        sayLine(patchIndex + " already exists.");
    } else if (!buildPatchIndex(iwad, nullptr, patchIndex)) {
        return false;
    }
    if (fs::exists(flatList) && !force_) {
        sayLine(flatList + " already exists.");
    } else if (!buildFlatList(floorText, flatList, &iwad)) {
        return false;
    }
    fs::removeFile("TEXTURE1.DAT");
    fs::removeFile("TEXTURE2.DAT");
    made_ = true;
    return true;
}

bool Builder::makeTexture(std::string_view outputFile) {
    // The WAD is expected beside the output under the same name: "MYWAD.DAT" is made from
    // "MYWAD.WAD".
    const std::string pwadName = withExtension(outputFile, "WAD");
    wad::WadFile pwad;
    if (!openIwad(pwad, pwadName)) return false;
    return buildTextureList(pwad, outputFile, true);
}

bool Builder::makePatch(std::string_view outputFile) {
    if (!game_.valid() && upper(outputFile) == "IWAD") return fail("No game selected.");
    // The word IWAD, in any case, asks for the game's own index and is not taken as a file name.
    if (upper(outputFile) == "IWAD") {
        wad::WadFile iwad;
        if (!openIwad(iwad, iwadPath())) return false;
        return buildPatchIndex(iwad, nullptr, dataPath(perGameName("PATCIDX")));
    }
    sayLine("Creating external patch index file: " + fs::shownPath(outputFile));
    const std::string pwadName = withExtension(outputFile, "WAD");
    wad::WadFile pwad;
    if (!openIwad(pwad, pwadName)) return false;
    // Declared out here so that names still points to an open WAD when buildPatchIndex runs. It is
    // opened only if the PWAD has no PNAMES of its own, so a PWAD that has them needs no game.
    wad::WadFile iwad;
    wad::WadFile* names = nullptr;
    if (pwad.find("PNAMES") < 0) {
        if (!game_.valid()) return fail("No game selected.");
        if (!openIwad(iwad, iwadPath())) return false;
        names = &iwad;
    }
    return buildPatchIndex(pwad, names, outputFile);
}

}  // namespace tarvocfg
