/*
 * Turns two text tables into in-memory lookups for the editor and shortens action descriptions for
 * display. A load splits the file into lines, drops blank lines, those starting with ';' and those
 * tagged for another game, then parses the rest; the first malformed line ends the load with an
 * error that quotes it. Thing records stay in file order for lookup by type, with a second list of
 * indexes giving the display order. Sector names go into arrays indexed by their number. Both
 * catalogues are shared instances that keep no note of the game, so a load has to come before
 * lookups and again when the game changes.
 */
#include "editor/wad/catalog.h"

#include <algorithm>
#include <charconv>

#include "platform/dosfs.h"

namespace datafiles {

namespace {

// Splits on '\n' and drops one '\r' before it, so DOS and Unix line ends give the same lines.
// Empty lines are kept for the callers to skip. With `ok` false the result is not to be used.
std::vector<std::string> textLines(std::string_view path, bool& ok) {
    std::vector<std::byte> data;
    ok = platform::dosfs::readFile(path, data) == 0;
    std::vector<std::string> lines;
    std::string cur;
    for (std::byte b : data) {
        const char c = static_cast<char>(b);
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            lines.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // A last line without a line end still counts; a file that ends in '\n' gives no extra empty
    // line.
    if (!cur.empty()) {
        if (cur.back() == '\r') cur.pop_back();
        lines.push_back(std::move(cur));
    }
    return lines;
}

std::string trim(std::string_view s) {
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

// Blanks around the number are allowed, but all the rest must be digits with an optional minus: "
// 20 " gives 20, while "20x", "+20", an empty field and a value too large for int are refused.
bool parseNumber(std::string_view text, int& out) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    const char* end = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), end, out);
    return ec == std::errc() && p == end;
}

// The colon counts as a separator too, so "C:THINGS.TXT" gives "THINGS.TXT" as
// "C:\DATA\THINGS.TXT" does.
std::string fileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/:");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// The low four bits are the kind and 128 is a separate flag: 'a' gives 5 and 'A' gives 133, which
// is 128 + 5, so both have kind 5. A new code must keep its kind within 0 to 15.
std::uint8_t thingClassCode(char letter) {
    switch (letter) {
        case 's': return 1;
        case 'w': return 4;
        case 'a': return 5;
        case 'b': return 6;
        case 'E': return 7;
        case 't': return 8;
        case 'o': return 9;
        case 'd': return 10;
        case 'n': return 11;
        case 'N': return 12;
        case 'K': return 131;
        case 'A': return 133;
        case 'B': return 134;
        case 'T': return 136;
        case 'O': return 137;
        case 'D': return 138;
        default: return 0;
    }
}

// The tags may stand anywhere in the line. "[H]" is tested first and wins over "[2]"; a line
// without either tag serves engines 1 and 2 but not 10.
bool catalogLineApplies(std::string_view line, int engine) {
    const bool heretic = line.find("[H]") != std::string_view::npos;
    const bool doom2 = line.find("[2]") != std::string_view::npos;
    if (heretic) return engine == 10;
    if (doom2) return engine == 2;
    return engine == 1 || engine == 2;
}

bool ThingCatalog::load(std::string_view path, int engine, std::string& error) {
    // Cleared before the file is read, so a failed load does not leave the previous game's records
    // behind.
    byFile_.clear();
    chooser_.clear();
    bool ok = false;
    const std::vector<std::string> lines = textLines(path, ok);
    const std::string file = fileNameOf(path);
    if (!ok) {
        error = "Error opening file: " + std::string(path);
        return false;
    }
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == ';' || trim(line).empty()) continue;
        if (!catalogLineApplies(line, engine)) continue;
        // Tested after the filters, so lines of other games use up no room. Lines past the limit
        // are not parsed and cannot cause an error.
        if (static_cast<int>(byFile_.size()) >= kThingLinesRoom) break;
        ThingInfo t;
        std::size_t at = 0;
        int values[3] = {};
        // Each of the three numbers must end in a comma, the third included. For example, `3004,
        // 20, 56, "sTrooper"` gives type 3004, radius 20, height 56, class code 1 and the name
        // "Trooper".
        for (int k = 0; k < 3; ++k) {
            const std::size_t comma = line.find(',', at);
            if (comma == std::string::npos || !parseNumber(std::string_view(line).substr(at, comma - at), values[k])) {
                error = "Invalid numerical value in text file: " + file + "\n" + line;
                return false;
            }
            at = comma + 1;
        }
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at >= line.size() || line[at] != '"') {
            error = "Invalid name/(first double-quote) in text file : " + file + "\n" + line;
            return false;
        }
        const std::size_t close = line.find('"', at + 1);
        if (close == std::string::npos) {
            error = "Invalid name/(second double-quote) in text file : " + file + "\n" + line;
            return false;
        }
        const std::string text = line.substr(at + 1, close - at - 1);
        t.type = values[0];
        t.radius = static_cast<std::uint8_t>(values[1] & 0xFF);
        t.height = static_cast<std::uint8_t>(values[2] & 0xFF);
        // The first character inside the quotes is the class letter and the name starts right
        // after it. The empty case is kept apart because text.substr(1, 25) throws on an empty
        // string.
        t.classCode = text.empty() ? 0 : thingClassCode(text[0]);
        t.name = text.empty() ? std::string() : text.substr(1, 25);
        byFile_.push_back(std::move(t));
    }
    chooser_.resize(byFile_.size());
    for (std::size_t i = 0; i < chooser_.size(); ++i) chooser_[i] = static_cast<int>(i);
    // The kind becomes one character so that it sorts ahead of the name: kind 12 gives '<', which
    // follows '9' in ASCII, where the decimal text "12" would sort before "2". Names count up to
    // 18 characters; things equal that far keep their file order through the stable sort.
    auto key = [this](int i) {
        const ThingInfo& t = byFile_[static_cast<std::size_t>(i)];
        return std::string(1, static_cast<char>('0' + t.kind())) + t.name.substr(0, 18);
    };
    std::stable_sort(chooser_.begin(), chooser_.end(), [&](int a, int b) { return key(a) < key(b); });
    return true;
}

ThingInfo ThingCatalog::thingInfo(int type) const {
    // The file is in ascending type order, so the list can be halved.
    auto it = std::lower_bound(byFile_.begin(), byFile_.end(), type,
                               [](const ThingInfo& t, int v) { return t.type < v; });
    // lower_bound stops at the first type not below the one wanted, so an exact match has still to
    // be checked. If a type is listed twice, the first line wins.
    if (it != byFile_.end() && it->type == type) return *it;
    ThingInfo none;
    none.type = type;
    none.name = "Invalid thing type: " + std::to_string(type);
    return none;
}

bool SectorTypes::load(std::string_view path, int engine, std::string& error) {
    names_.clear();
    shortNames_.clear();
    bool ok = false;
    const std::vector<std::string> lines = textLines(path, ok);
    if (!ok) {
        error = "Error opening file: " + std::string(path);
        return false;
    }
    // Rows are collected first because the table size depends on the largest number, which may
    // stand on any line. It also means that a bad line leaves both tables empty.
    struct Row { int number; std::string name, shortName; };
    std::vector<Row> rows;
    int largest = -1;
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == ';' || trim(line).empty()) continue;
        if (!catalogLineApplies(line, engine)) continue;
        const std::size_t colon = line.find(':');
        int number = 0;
        if (colon == std::string::npos || !parseNumber(std::string_view(line).substr(0, colon), number) || number < 0 ||
            number > 32767) {
            error = "Invalid numerical value in text file: " + fileNameOf(path) + "\n" + line;
            return false;
        }
        // Returns the next quoted text from `from` on and moves `next` past it, so a second call
        // finds the second text. Without an opening quote the result is empty; without a closing
        // one it runs to the end of the line.
        auto quoted = [&line](std::size_t from, std::size_t& next) -> std::string {
            const std::size_t a = line.find('"', from);
            if (a == std::string::npos) { next = line.size(); return {}; }
            const std::size_t b = line.find('"', a + 1);
            if (b == std::string::npos) { next = line.size(); return line.substr(a + 1); }
            next = b + 1;
            return line.substr(a + 1, b - a - 1);
        };
        std::size_t next = colon + 1;
        Row r{number, quoted(next, next), {}};
        r.shortName = quoted(next, next);
        r.name = r.name.substr(0, 20);
        r.shortName = r.shortName.substr(0, 10);
        largest = std::max(largest, number);
        rows.push_back(std::move(r));
    }
    // With no rows `largest` is still -1 and the tables get size 0. Numbers without a row keep
    // "*", and a repeated number takes the names of its last row.
    names_.assign(static_cast<std::size_t>(largest + 1), "*");
    shortNames_.assign(static_cast<std::size_t>(largest + 1), "*");
    for (const Row& r : rows) {
        names_[static_cast<std::size_t>(r.number)] = r.name;
        shortNames_[static_cast<std::size_t>(r.number)] = r.shortName;
    }
    return true;
}

std::string SectorTypes::name(int type) const {
    return type >= 0 && type < static_cast<int>(names_.size()) ? names_[static_cast<std::size_t>(type)] : std::string();
}

std::string SectorTypes::shortName(int type) const {
    return type >= 0 && type < static_cast<int>(shortNames_.size()) ? shortNames_[static_cast<std::size_t>(type)]
                                                                     : std::string();
}

// The category must equal the whole text before the first ": ", and that separator goes with it.
// "Telpt: Monsters only" becomes "Tlpt:Monsters only" and is then cut to "Tlpt:Monsters o". An
// unknown category stays as written, apart from the cut.
std::string actionShortLabel(std::string_view brief) {
    static const std::pair<std::string_view, std::string_view> kPrefixes[] = {
        {"Telpt", "Tlpt:"}, {"Flr", "Fl:"},     {"Ceil", "Ce:"},     {"CrshC", "CrC:"},       {"CrshF", "CrF:"},
        {"Stair", "St:"},   {"Light", "Lt:"},   {"Exit", "Exit:"},   {"Scroll", "Scroll:"},   {"M`Door", "M`Dr:"},
        {"R`Door", "R`Dr:"}};
    std::string label(brief);
    const std::size_t sep = brief.find(": ");
    if (sep != std::string_view::npos) {
        const std::string_view category = brief.substr(0, sep);
        for (const auto& [cat, prefix] : kPrefixes)
            if (category == cat) {
                label = std::string(prefix) + std::string(brief.substr(sep + 2));
                break;
            }
    }
    if (label.size() > 15) label.resize(15);
    return label;
}

// `record` is the index in the full action list, not in the filtered result, so it can still be
// used on files.actions(). The game is the one `files` was opened for.
std::vector<ActionLabel> loadActionLabels(const DataFiles& files) {
    std::vector<ActionLabel> out;
    const auto& actions = files.actions();
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i].appliesTo(files.engine()))
            out.push_back({static_cast<int>(i), actions[i].number, actionShortLabel(actions[i].brief)});
    return out;
}

ThingCatalog& thingCatalog() {
    static ThingCatalog c;
    return c;
}

SectorTypes& sectorTypes() {
    static SectorTypes s;
    return s;
}

bool loadThingTypes(std::string_view dataDirectory, int engine, std::string& error) {
    // When the file is not found, load is not called and the catalogue keeps what it held before.
    const Found f = findDataFile(dataDirectory, "THINGS.TXT");
    if (!f.exists) {
        error = "Missing data reference file:THINGS.TXT";
        return false;
    }
    return thingCatalog().load(f.path, engine, error);
}

bool loadSectorTypes(std::string_view dataDirectory, int engine, std::string& error) {
    const Found f = findDataFile(dataDirectory, "SETYPES.TXT");
    if (!f.exists) {
        error = "Missing data reference file:SETYPES.TXT";
        return false;
    }
    return sectorTypes().load(f.path, engine, error);
}

ThingInfo thingInfo(int type) { return thingCatalog().thingInfo(type); }

}  // namespace datafiles
