/*
 * Converts one level between binary lump records and a text form, in both directions. Reading
 * splits the whole image into lines and alternates between two states, waiting for a section
 * header or taking records, while each record's bytes are appended to its section's buffer. The
 * buffers reach the file's entries only after the last line has parsed, so a malformed text leaves
 * the entries as they were. Writing walks the entries behind a level marker and prints the same
 * fields in the same order, so the scan formats and the print formats must change together.
 * Headers hold episode and map less 1, while WadFile holds them counted from 1.
 */
#include "nodebuilder/patch.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "nodebuilder/level.h"
#include "common/dos_error_text.h"
#include "platform/dosfs.h"

namespace korvex {

namespace {

// The lines of a text, without their line ends: CR LF, LF or a CR alone
// (a file written with CR-only line ends is still its lines).
std::vector<std::string_view> splitLines(std::string_view text) {
    // The views point into the caller's buffer, which must outlive them. Empty lines are kept, so
    // callers can count line numbers: "a", CR LF, CR LF, "b" gives "a", "" and "b". A line end at
    // the very end of the text adds no empty line.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find_first_of("\r\n", start);
        if (stop == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, stop - start));
        // CR LF is stepped over as one line end. Taking only its CR would leave the LF to make an
        // extra empty line and put every later line number out.
        start = stop + (text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

bool isComment(std::string_view line) {
    // Only the first column counts: a line with blanks before its ';' is taken as data.
    return !line.empty() && (line[0] == ';' || line[0] == '#');
}

bool isBlank(std::string_view line) {
    for (char c : line)
        if (c != ' ' && c != '\t') return false;
    return true;
}

// Names are read as 8 characters; trailing blanks become zero bytes.
void trimName(char name[8]) {
    // Works from the end and stops at the first other character, so blanks inside a name stay.
    // "WALL" and four blanks becomes "WALL" and four zero bytes; a name of 8 characters is left
    // without a terminator.
    for (int i = 7; i >= 0 && (name[i] == ' ' || name[i] == '\0'); --i) name[i] = '\0';
}

// Parses one record line of a section into `out` (the record's bytes).
// Returns false when the line does not hold every field.
bool parseRecord(int section, const char* line, std::vector<std::uint8_t>& out) {
    // Hex fields are scanned unsigned, as %hx demands, and then keep their bit pattern: fffb
    // becomes -5 once cast to 16 signed bits.
    unsigned short h[14] = {};
    short d = 0;
    // sscanf counts stored fields only. The leading record number is skipped by %*d and is not
    // compared with anything, so a record's index comes from its place among the lines.
    int got = 0;
    switch (section) {
        case 1: {
            // The angle is decimal; read without a width so that three-digit
            // negative angles come back whole.
            got = std::sscanf(line, "%*d %4hx %4hx %hd %4hx %4hx", &h[0], &h[1], &d, &h[2], &h[3]);
            // An exact count also catches a line that ends early, where sscanf may return EOF,
            // which is negative.
            if (got != 5) return false;
            Thing t{static_cast<std::int16_t>(h[0]), static_cast<std::int16_t>(h[1]), d,
                    static_cast<std::int16_t>(h[2]), static_cast<std::int16_t>(h[3])};
            auto* p = reinterpret_cast<const std::uint8_t*>(&t);
            // The struct's bytes in memory are taken as the record, so its layout must match the
            // lump's, without padding.
            out.insert(out.end(), p, p + sizeof t);
            return true;
        }
        case 2: {
            got = std::sscanf(line, "%*d %4hx %4hx %4hx %4hx %4hx %4hx %4hx", &h[0], &h[1], &h[2],
                              &h[3], &h[4], &h[5], &h[6]);
            if (got != 7) return false;
            for (int i = 0; i < 7; ++i) {
                // Words go out low byte first: 0102 is stored as 02 01.
                out.push_back(static_cast<std::uint8_t>(h[i]));
                out.push_back(static_cast<std::uint8_t>(h[i] >> 8));
            }
            return true;
        }
        case 3: {
            SideDef s{};
            // %8c takes 8 characters, blanks included, and adds no terminator, so it fits the
            // 8-byte names exactly. The names must therefore be padded to 8 columns; a shorter one
            // would swallow the start of the next field. The blank before each %8c in the format
            // skips the separator, which %c alone would read as part of the name.
            got = std::sscanf(line, "%*d %4hx %4hx %8c %8c %8c %4hx", &h[0], &h[1], s.upper.data(),
                              s.lower.data(), s.middle.data(), &h[2]);
            if (got != 6) return false;
            s.xOffset = static_cast<std::int16_t>(h[0]);
            s.yOffset = static_cast<std::int16_t>(h[1]);
            s.sector = static_cast<std::int16_t>(h[2]);
            trimName(s.upper.data());
            trimName(s.lower.data());
            trimName(s.middle.data());
            auto* p = reinterpret_cast<const std::uint8_t*>(&s);
            out.insert(out.end(), p, p + sizeof s);
            return true;
        }
        case 4:
        case 6: {
            // Both sections hold records of two 16-bit words, so they share one branch here and in
            // patch_text.
            got = std::sscanf(line, "%*d %4hx %4hx", &h[0], &h[1]);
            if (got != 2) return false;
            for (int i = 0; i < 2; ++i) {
                out.push_back(static_cast<std::uint8_t>(h[i]));
                out.push_back(static_cast<std::uint8_t>(h[i] >> 8));
            }
            return true;
        }
        case 5: {
            got = std::sscanf(line, "%*d %4hx %4hx %4hx %4hx %4hx %4hx", &h[0], &h[1], &h[2], &h[3],
                              &h[4], &h[5]);
            if (got != 6) return false;
            for (int i = 0; i < 6; ++i) {
                out.push_back(static_cast<std::uint8_t>(h[i]));
                out.push_back(static_cast<std::uint8_t>(h[i] >> 8));
            }
            return true;
        }
        case 7: {
            got = std::sscanf(line,
                              "%*d %4hx %4hx %4hx %4hx %4hx %4hx %4hx %4hx %4hx %4hx %4hx %4hx "
                              "%4hx %4hx",
                              &h[0], &h[1], &h[2], &h[3], &h[4], &h[5], &h[6], &h[7], &h[8], &h[9],
                              &h[10], &h[11], &h[12], &h[13]);
            if (got != 14) return false;
            for (int i = 0; i < 14; ++i) {
                out.push_back(static_cast<std::uint8_t>(h[i]));
                out.push_back(static_cast<std::uint8_t>(h[i] >> 8));
            }
            return true;
        }
        case 8: {
            Sector s{};
            // The names follow the same 8-column rule as in section 3.
            got = std::sscanf(line, "%*d %4hx %4hx %8c %8c %4hx %4hx %4hx", &h[0], &h[1],
                              s.floorFlat.data(), s.ceilingFlat.data(), &h[2], &h[3], &h[4]);
            if (got != 7) return false;
            s.floor = static_cast<std::int16_t>(h[0]);
            s.ceiling = static_cast<std::int16_t>(h[1]);
            s.light = static_cast<std::int16_t>(h[2]);
            s.type = static_cast<std::int16_t>(h[3]);
            s.tag = static_cast<std::int16_t>(h[4]);
            trimName(s.floorFlat.data());
            trimName(s.ceilingFlat.data());
            auto* p = reinterpret_cast<const std::uint8_t*>(&s);
            out.insert(out.end(), p, p + sizeof s);
            return true;
        }
        default:
            // patch_read lets only sections 1 to 8 through, so this answers a section number that
            // has no record format.
            return false;
    }
}

// The attribute has the compiler check the arguments against the format; it needs a declaration of
// its own because GCC does not accept it on a definition.
void appendf(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length the full text would have had, which can exceed the buffer. The
    // append is capped at the 255 characters really there, and a negative result appends nothing.
    if (n > 0) out.append(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
}

// Going through 16 unsigned bits keeps negative values to four digits: -5 prints as fffb, where a
// direct widening would give fffffffb.
unsigned hex(std::int16_t v) { return static_cast<std::uint16_t>(v); }

}  // namespace

// Takes the fields as they stand in the header. The bounds also keep the + 1 in patch_read from
// overflowing. Fields 3 and 98 pass, while 0 and 9 fail.
bool patch_header_in_range(int episode, int map, std::string& error) {
    // The file stores both less 1; episode field 3 is a DOOM II level.
    const int lastMap = episode == 3 ? 98 : 8;
    if (episode >= 0 && episode <= 8 && map >= 0 && map <= lastMap) return true;
    error = "patch header names no level (episode field " + std::to_string(episode) + ", map field " +
            std::to_string(map) + "; they run 0 to 8, the map to 98 with episode 3)";
    return false;
}

bool patch_detect(std::string_view text, int& episode, int& map, double& version) {
    for (std::string_view line : splitLines(text)) {
        if (isComment(line) || isBlank(line)) continue;
        // sscanf needs a terminated string, which a view is not. The cut at 200 characters keeps
        // the copy small when a file without line ends is one huge line.
        std::string copy(line.substr(0, 200));
        int e = 0, m = 0;
        double v = 0;
        // The first line that is neither comment nor blank decides. The section number must be
        // there but is neither counted nor checked, and the outputs are set only on success.
        // Whether the numbers name a level is for patch_header_in_range to say.
        if (std::sscanf(copy.c_str(), " %d %d %*d %lf", &e, &m, &v) != 3) return false;
        episode = e;
        map = m;
        version = v;
        return true;
    }
    return false;
}

bool patch_read(WadFile& file, int markerIndex, std::uint32_t mask, std::string& error) {
    std::string_view text(reinterpret_cast<const char*>(file.image.data()), file.image.size());
    // Indexed by section number, 1 to 8; element 0 stays unused.
    std::vector<std::uint8_t> sections[9];
    bool seen[9] = {};
    int section = 0;
    bool expectHeader = true;
    int episode = 0, map = 0;
    double version = 0;
    bool haveHeader = false;
    int lineNo = 0;
    for (std::string_view line : splitLines(text)) {
        // Counted before comments and blank lines are skipped, so error messages give the line an
        // editor shows.
        ++lineNo;
        if (isComment(line) || isBlank(line)) continue;
        std::string copy(line);
        if (expectHeader) {
            int e = 0, m = 0, s = 0;
            double v = 0;
            if (std::sscanf(copy.c_str(), " %d %d %d %lf", &e, &m, &s, &v) != 4) {
                error = "malformed section header at line " + std::to_string(lineNo);
                return false;
            }
            // The call fills in the error text, and the line number is then added to it.
            if (!patch_header_in_range(e, m, error)) {
                error += " at line " + std::to_string(lineNo);
                return false;
            }
            // Must come before s is used as an index into seen and sections.
            if (s < 1 || s > 8) {
                error = "bad section number " + std::to_string(s) + " at line " + std::to_string(lineNo);
                return false;
            }
            if (seen[s]) {
                error = "section " + std::to_string(s) + " appears twice (line " +
                        std::to_string(lineNo) + ")";
                return false;
            }
            // The first header gives the level and version for the whole file; the episode and map
            // of later ones are checked for range only.
            if (!haveHeader) {
                episode = e;
                map = m;
                version = v;
                haveHeader = true;
            }
            seen[s] = true;
            section = s;
            expectHeader = false;
            continue;
        }
        // The match is exact. A "%" followed by a blank goes on to parseRecord and fails as a
        // malformed record. No separator is needed after the last section.
        if (line == "%") {
            expectHeader = true;
            continue;
        }
        if (!parseRecord(section, copy.c_str(), sections[section])) {
            error = "malformed line " + std::to_string(lineNo) + " in section " + std::to_string(section);
            return false;
        }
        // Tested after each record, so a buffer can pass the limit of 1073741823 bytes by one
        // record at most and its size still fits a signed 32-bit number.
        if (sections[section].size() > 0x7fffffff / 2) {
            error = "section " + std::to_string(section) + " too large";
            return false;
        }
    }
    // Reached by a text of nothing but comments and blank lines.
    if (!haveHeader) {
        error = "no section header";
        return false;
    }
    for (int s = 1; s <= 8; ++s) {
        // Bit s stands for section s, so 0x1fe asks for all eight.
        if (!(mask & (1u << s))) continue;
        if (markerIndex + s >= file.entryCount()) continue;
        // A lump made by this run is the level as it now is.
        if (file.entries[static_cast<std::size_t>(markerIndex + s)].replaced) continue;
        // A section asked for but absent from the text is handed over as an empty one. The buffer
        // is moved from, so each section can be delivered once.
        resource_update(file, markerIndex + s, std::move(sections[s]));
        // Read from the file, not made by this run.
        file.entries[static_cast<std::size_t>(markerIndex + s)].replaced = false;
    }
    // Back to numbers counted from 1: a header starting "3 6" gives episode 4, map 7.
    file.episode = episode + 1;
    file.map = map + 1;
    file.version = version;
    return true;
}

std::string patch_text(const WadFile& input, int markerIndex) {
    std::string out;
    int episode = input.episode, map = input.map;
    if (markerIndex >= 0 && markerIndex < input.entryCount()) {
        int e = 0, m = 0;
        // The marker's own name wins over the file's numbers, because a WAD can hold several
        // levels and the one being written need not be the one those numbers name.
        if (levelNumbers(input.entries[static_cast<std::size_t>(markerIndex)].name, e, m)) {
            episode = e;
            map = m;
        }
    }
    double version = input.kind == kPatch ? input.version : 1.1;
    auto entry = [&](int pos) -> const Entry* {
        int i = markerIndex + pos;
        if (i < 0 || i >= input.entryCount()) return nullptr;
        return &input.entries[static_cast<std::size_t>(i)];
    };
    for (int s = 1; s <= 8; ++s) {
        if (s > 1) out += "%\r\n";
        // The header is written even when the entry is missing or empty, so the text has all eight
        // sections in order.
        appendf(out, "%d %d %d %4.2f\r\n", episode - 1, map - 1, s, version);
        const Entry* e = entry(s);
        if (!e) continue;
        const std::size_t size = kLevelRecordSizes[s];
        // The smaller of the bytes held and the size recorded bounds the loop, so it stays inside
        // the data. A partial record at the end is dropped: 100 bytes of 30-byte SideDefs give 3
        // records.
        const std::size_t count = std::min<std::size_t>(e->data.size(), static_cast<std::size_t>(e->size)) / size;
        const std::uint8_t* base = e->data.data();
        for (std::size_t r = 0; r < count; ++r) {
            const std::uint8_t* p = base + r * size;
            const int n = static_cast<int>(r);
            switch (s) {
                case 1: {
                    Thing t;
                    // Copied out because a record at an arbitrary byte offset need not be aligned
                    // for its struct.
                    std::memcpy(&t, p, sizeof t);
                    // The angle alone is decimal, as parseRecord expects. Widths are minimums, so
                    // larger record numbers and flags simply print longer.
                    appendf(out, "%03d %04x %04x %03d %04x %02x\r\n", n, hex(t.x), hex(t.y), t.angle,
                            hex(t.type), hex(t.flags));
                    break;
                }
                case 2: {
                    LineDef l;
                    std::memcpy(&l, p, sizeof l);
                    appendf(out, "%03d %04x %04x %04x %04x %04x %04x %04x\r\n", n, hex(l.start),
                            hex(l.end), hex(l.flags), hex(l.action), hex(l.tag), hex(l.side1),
                            hex(l.side2));
                    break;
                }
                case 3: {
                    SideDef sd;
                    std::memcpy(&sd, p, sizeof sd);
                    // The precision of 8 stops the read at the end of a name that has no
                    // terminator, and the width of 8 pads shorter names to the columns that %8c
                    // needs on the way back.
                    appendf(out, "%03d %04x %04x %-8.8s %-8.8s %-8.8s %03x\r\n", n, hex(sd.xOffset),
                            hex(sd.yOffset), sd.upper.data(), sd.lower.data(),
                            sd.middle.data(), hex(sd.sector));
                    break;
                }
                case 4:
                case 6: {
                    std::int16_t v[2];
                    std::memcpy(v, p, sizeof v);
                    appendf(out, "%03d %04x %04x\r\n", n, hex(v[0]), hex(v[1]));
                    break;
                }
                case 5: {
                    std::int16_t v[6];
                    std::memcpy(v, p, sizeof v);
                    appendf(out, "%03d %04x %04x %04x %04x %04x %04x\r\n", n, hex(v[0]), hex(v[1]),
                            hex(v[2]), hex(v[3]), hex(v[4]), hex(v[5]));
                    break;
                }
                case 7: {
                    std::int16_t v[14];
                    std::memcpy(v, p, sizeof v);
                    appendf(out, "%03d", n);
                    for (int i = 0; i < 14; ++i) appendf(out, " %04x", hex(v[i]));
                    out += "\r\n";
                    break;
                }
                case 8: {
                    Sector sec;
                    std::memcpy(&sec, p, sizeof sec);
                    appendf(out, "%03d %04x %04x %-8.8s %-8.8s %04x %04x %04x\r\n", n,
                            hex(sec.floor), hex(sec.ceiling), sec.floorFlat.data(),
                            sec.ceilingFlat.data(), hex(sec.light), hex(sec.type), hex(sec.tag));
                    break;
                }
            }
        }
    }
    return out;
}

bool patch_write(WadFile& output, const WadFile& input, int markerIndex, std::string& error) {
    // The text is complete in memory before the file is touched. Of output, only the path is used.
    std::string text = patch_text(input, markerIndex);
    int rc = platform::dosfs::replaceFile(
        output.path,
        std::span<const std::byte>(reinterpret_cast<const std::byte*>(text.data()), text.size()));
    if (rc != 0) {
        error = dos_error::text(rc);
        return false;
    }
    return true;
}

}  // namespace korvex
