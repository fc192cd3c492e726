// Builds the editor's bitmap fonts and pointer shapes from their text-art
// sources:
//   fontgen font SRC OUT            a 128-glyph font of 12-byte records
//   fontgen viewerfont SRC OUT      the viewer's 256-glyph font of 9-byte records
//   fontgen cursors SRC OUT         64-byte graphics-cursor records
//
// Font source: "height N" (the line height, stored in glyph 13's width),
// "top N" (the bitmap row of the first art row), then sheets: a line
// "= c c c ..." naming the characters (a single character, "sp" for the
// blank, or a decimal code "#NN"), followed by the art rows, one segment per
// character separated by blanks, '#' set and '.' clear. A glyph's advance is
// its art width plus one unless "advance c N" says otherwise.
//
// Cursor source: "shape N" then 16 rows of 16 characters: '.' screen shows
// through, 'X' black, 'o' white, '~' inverted.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One character's art as it is read. The advance is worked out only after the whole source is in,
// and an undefined glyph keeps advance 0 and no rows, so its record comes out as zeros.
struct Glyph {
    bool defined = false;
    int advance = 0;
    std::vector<std::string> rows;
};

// Height stays 0 until a height line is read, and readFont rejects that, so a source has to give
// one. Top may be left out and is then 1.
struct Font {
    int height = 0;
    int top = 1;
    std::array<Glyph, 128> glyphs{};
};

[[noreturn]] void die(const std::string& file, int line, const std::string& why) {
    std::cerr << file << ":" << line << ": " << why << "\n";
    std::exit(1);
}

// Runs of blanks count as one separator, so art segments may be spaced freely. A line of blanks
// gives an empty list.
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// A lone '#' is the character itself, code 35, because the decimal form needs at least one more
// character: "#65" gives 65. Anything else longer than one character, except "sp", gives -1 for
// the caller to reject.
int charCode(const std::string& tok) {
    if (tok == "sp") return 32;
    if (tok.size() > 1 && tok[0] == '#') return std::stoi(tok.substr(1));
    if (tok.size() == 1) return static_cast<unsigned char>(tok[0]);
    return -1;
}

Font readFont(const std::string& path) {
    std::ifstream in(path);
    if (!in) die(path, 0, "cannot read");
    Font f;
    std::string line;
    int lineNo = 0;
    std::vector<int> sheet;
    std::map<int, int> advances;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // An empty line or a ';' line ends the current sheet, so art rows after it need a new "="
        // line. A line holding only blanks is skipped further down and leaves the sheet open.
        if (line.empty() || line[0] == ';') {
            sheet.clear();
            continue;
        }
        const auto w = split(line);
        if (w.empty()) continue;
        if (w[0] == "height" && w.size() == 2) {
            f.height = std::stoi(w[1]);
        } else if (w[0] == "top" && w.size() == 2) {
            f.top = std::stoi(w[1]);
        } else if (w[0] == "advance" && w.size() == 3) {
            // Kept aside until all art is read, so an advance line may stand before or after the
            // sheet it concerns. A second line for the same character replaces the first.
            advances[charCode(w[1])] = std::stoi(w[2]);
        } else if (w[0] == "=") {
            sheet.clear();
            for (std::size_t i = 1; i < w.size(); ++i) {
                const int c = charCode(w[i]);
                if (c < 0 || c > 127) die(path, lineNo, "bad character " + w[i]);
                if (f.glyphs[c].defined) die(path, lineNo, "character defined twice: " + w[i]);
                // Marked at once, so a character repeated within the same "=" line is caught as
                // well as one from an earlier sheet.
                f.glyphs[c].defined = true;
                sheet.push_back(c);
            }
        } else {
            if (sheet.empty()) die(path, lineNo, "art row outside a sheet");
            if (w.size() != sheet.size()) die(path, lineNo, "row has the wrong number of glyphs");
            for (std::size_t i = 0; i < w.size(); ++i) {
                for (char ch : w[i])
                    if (ch != '#' && ch != '.') die(path, lineNo, "art uses only '#' and '.'");
                // Segment i belongs to the i-th character named by the sheet line; the count check
                // above keeps the two lists in step.
                Glyph& g = f.glyphs[sheet[i]];
                // Comparing with the previous row is enough to keep all rows of a glyph equally
                // wide, which is why the checks below look at rows[0] only.
                if (!g.rows.empty() && g.rows.back().size() != w[i].size())
                    die(path, lineNo, "rows of one glyph differ in width");
                g.rows.push_back(w[i]);
            }
        }
    }
    if (f.height < 5 || f.height > 16) die(path, lineNo, "height must be 5 to 16");
    for (int c = 0; c < 128; ++c) {
        Glyph& g = f.glyphs[c];
        // Art 5 units wide advances 6. A glyph named without art gets 0 unless an advance line
        // sets it.
        if (g.defined) g.advance = g.rows.empty() ? 0 : static_cast<int>(g.rows[0].size()) + 1;
        // The last row lands in byte top + rows of a 12-byte record, so that sum may not pass 11.
        // With top 1, ten rows fill bytes 2 to 11.
        if (g.defined && g.rows.size() + f.top > 11) die(path, 0, "glyph " + std::to_string(c) + " is too tall");
        if (!g.rows.empty() && g.rows[0].size() > 8) die(path, 0, "glyph " + std::to_string(c) + " is wider than 8");
    }
    // Runs after the widths are turned into advances, so the explicit value wins. It also defines
    // a character that has no art, which suits a blank.
    for (auto [c, a] : advances) {
        if (c < 0 || c > 127) die(path, 0, "bad advance character");
        f.glyphs[c].defined = true;
        f.glyphs[c].advance = a;
    }
    return f;
}

// The leftmost pixel is the highest bit, and a narrow row leaves the low bits clear: "#.#" gives
// 0x80 + 0x20 = 0xA0.
std::uint8_t rowByte(const std::string& row) {
    std::uint8_t b = 0;
    for (std::size_t i = 0; i < row.size() && i < 8; ++i)
        if (row[i] == '#') b |= static_cast<std::uint8_t>(0x80 >> i);
    return b;
}

// Writes beside the target and renames at the end, so a failed write never leaves a half-written
// file under the final name. The stream is tested after close because buffered data may fail only
// then.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& data) {
    const std::string temp = path + ".tmp";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::cerr << "cannot write " << path << "\n";
        std::exit(1);
    }
}

// Each record is the advance byte followed by 11 row bytes. The row index needs no check here
// because readFont has limited top plus the row count.
std::vector<std::uint8_t> editorFont(const Font& f) {
    std::vector<std::uint8_t> out(128 * 12, 0);
    for (int c = 0; c < 128; ++c) {
        const Glyph& g = f.glyphs[c];
        std::uint8_t* rec = &out[static_cast<std::size_t>(c) * 12];
        rec[0] = static_cast<std::uint8_t>(g.advance);
        for (std::size_t r = 0; r < g.rows.size(); ++r) rec[1 + f.top + r] = rowByte(g.rows[r]);
    }
    // Overwrites whatever glyph 13 held, so this has to follow the loop. The rest of that record
    // is cleared, and art drawn for character 13 is dropped.
    out[13 * 12] = static_cast<std::uint8_t>(f.height);  // carriage return: the font's height
    for (int i = 1; i < 12; ++i) out[13 * 12 + i] = 0;
    return out;
}

std::vector<std::uint8_t> viewerFont(const Font& f) {
    // Six rows a glyph; the upper half repeats the lower for characters 128-255.
    std::vector<std::uint8_t> out(256 * 9, 0);
    for (int c = 0; c < 256; ++c) {
        const Glyph& g = f.glyphs[c & 127];
        std::uint8_t* rec = &out[static_cast<std::size_t>(c) * 9];
        // Characters 0, 13 and 141 keep all-zero records; unlike the editor's font, this one
        // stores no line height.
        if (c == 0 || (c & 127) == 13) continue;
        rec[0] = static_cast<std::uint8_t>(std::min(g.advance, 8));
        // Rows start one byte earlier than in the editor's font: with top 1 the first goes to byte
        // 1. Rows beyond the sixth are cut, leaving bytes 7 and 8 zero.
        for (std::size_t r = 0; r < g.rows.size() && f.top - 1 + r < 6; ++r) rec[1 + f.top - 1 + r] = rowByte(g.rows[r]);
    }
    return out;
}

std::vector<std::uint8_t> cursors(const std::string& path) {
    std::ifstream in(path);
    if (!in) die(path, 0, "cannot read");
    std::map<int, std::vector<std::string>> shapes;
    std::string line;
    int lineNo = 0, current = -1;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        const auto w = split(line);
        if (w.size() == 2 && w[0] == "shape") {
            current = std::stoi(w[1]);
            if (current < 1 || current > 64 || shapes.count(current)) die(path, lineNo, "bad or repeated shape number");
            // Creates the empty entry now, so a repeated number is caught even before any art, and
            // a shape without art is reported later as needing 16 rows.
            shapes[current];
            continue;
        }
        if (current < 0) die(path, lineNo, "art before the first shape");
        if (w.size() != 1 || w[0].size() != 16) die(path, lineNo, "a cursor row is 16 characters");
        for (char ch : w[0])
            if (ch != '.' && ch != 'X' && ch != 'o' && ch != '~') die(path, lineNo, "cursor art uses . X o ~");
        shapes[current].push_back(w[0]);
        if (shapes[current].size() > 16) die(path, lineNo, "a cursor has 16 rows");
    }
    if (shapes.empty()) die(path, lineNo, "no shapes");
    // The map is sorted, so its last key is the highest number and sizes the output. Shapes may
    // come in any order but must fill 1 to last without a gap, since shape n is found at (n - 1) *
    // 64.
    const int last = shapes.rbegin()->first;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(last) * 64, 0);
    for (int n = 1; n <= last; ++n) {
        std::uint8_t* rec = &out[static_cast<std::size_t>(n - 1) * 64];
        auto it = shapes.find(n);
        if (it == shapes.end()) die(path, 0, "shape " + std::to_string(n) + " is missing");
        if (it->second.size() != 16) die(path, 0, "shape " + std::to_string(n) + " needs 16 rows");
        for (int r = 0; r < 16; ++r) {
            std::uint16_t screen = 0, cursor = 0;
            for (int c = 0; c < 16; ++c) {
                const char ch = it->second[r][c];
                const std::uint16_t bit = static_cast<std::uint16_t>(0x8000 >> c);
                // The two masks encode the four characters as screen/cursor bits: '.' 1/0, 'X'
                // 0/0, 'o' 0/1 and '~' 1/1.
                if (ch == '.' || ch == '~') screen |= bit;
                if (ch == 'o' || ch == '~') cursor |= bit;
            }
            // Words are stored low byte first, the 16 screen words before the 16 cursor words. A
            // row of one 'X' and fifteen '.' has screen 0x7FFF, stored as FF 7F.
            rec[r * 2] = static_cast<std::uint8_t>(screen);
            rec[r * 2 + 1] = static_cast<std::uint8_t>(screen >> 8);
            rec[32 + r * 2] = static_cast<std::uint8_t>(cursor);
            rec[32 + r * 2 + 1] = static_cast<std::uint8_t>(cursor >> 8);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: fontgen font|viewerfont|cursors SOURCE OUTPUT\n";
        return 2;
    }
    const std::string kind = argv[1];
    // The conversion is evaluated before writeFile starts, so a bad source exits without touching
    // the output.
    if (kind == "font") writeFile(argv[3], editorFont(readFont(argv[2])));
    else if (kind == "viewerfont") writeFile(argv[3], viewerFont(readFont(argv[2])));
    else if (kind == "cursors") writeFile(argv[3], cursors(argv[2]));
    else {
        std::cerr << "unknown kind " << kind << "\n";
        return 2;
    }
    return 0;
}
