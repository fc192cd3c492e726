/*
 * Turns the directories of WAD files into console text, with columns and rows picked by the parsed
 * letters. directoryListing() chooses between the PWADs, the IWAD and a hint, and hands each file
 * to listOneWad(), which reads the entries one at a time instead of loading a WadFile. Text is
 * appended to out as it is produced, so after a failure out still holds what came before and fatal
 * holds the reason.
 */
#include "common/wad_listing.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/wad.h"
#include "platform/dosfs.h"

namespace wad {

ListingLetters parseListingLetters(std::string_view text) {
    if (text.size() > 10) text = text.substr(0, 10);
    std::string up(text);
    for (char& ch : up)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    // The default applies only to an empty text: "V" alone turns on none of N, S, P or C.
    if (up.empty()) up = "NSPC";
    auto on = [&up](char ch) { return up.find(ch) != std::string::npos; };
    ListingLetters l;
    l.n = on('N'); l.s = on('S'); l.p = on('P'); l.c = on('C'); l.l = on('L');
    l.b = on('B'); l.v = on('V'); l.i = on('I'); l.m = on('M'); l.h = on('H');
    return l;
}

static std::string rightAligned(std::string_view text, std::size_t width) {
    std::string out;
    // Text wider than the column is kept whole, so a long number shifts the row rather than losing
    // digits.
    if (text.size() < width) out.assign(width - text.size(), ' ');
    out += text;
    return out;
}

static std::string number(long long v) { return std::to_string(v); }

bool listOneWad(std::string_view name, std::string_view tryDirectory, const ListingLetters& L, std::string& out,
                std::string& fatal) {
    using platform::dosfs::File;
    File f;
    const std::string retry = retryName(tryDirectory, name);
    if (f.open(name, platform::dosfs::OpenMode::Read) != 0 &&
        (retry.empty() || f.open(retry, platform::dosfs::OpenMode::Read) != 0)) {
        fatal = "*** " + std::string(name) + " does not exist.";
        return false;
    }
    const std::int64_t fileSize = f.size();
    std::array<std::byte, 16> buf{};
    std::size_t got = 0;
    // Only the second byte is tested, so an "XWAD" file is listed, and the heading below takes its
    // first letter from the file.
    if (f.read(std::span(buf).first(4), got) != 0 || got < 4 || static_cast<char>(buf[1]) != 'W') {
        fatal = "*** " + std::string(name) + " is not a WAD file.";
        return false;
    }
    if (!L.b) out += "Directory of " + std::string(1, static_cast<char>(buf[0])) + "WAD " + std::string(name) + "\n";
    std::int32_t count = 0, dirOffset = 0;
    // If the header ends early both values stay 0, which gives a listing without rows that still
    // succeeds.
    if (f.read(std::span(buf).subspan(4, 8), got) == 0 && got == 8) {
        count = getI32(buf, 4);
        dirOffset = getI32(buf, 8);
    }
    if (L.v) out += number(count) + " entries at " + number(dirOffset) + "\n";
    if (!L.h) {
        std::string head, line;
        if (L.n) { head += " entry # "; line += " ------- "; }
        head += " name    "; line += " --------";
        if (L.s) { head += "   size"; line += " ------"; }
        if (L.p) { head += " position"; line += " --------"; }
        if (L.c) { head += "    %file"; line += "  -------"; }
        out += head + "\n" + line + "\n";
    }
    // A directory offset outside the file lists no entries: there is nothing
    // there to read.
    bool reachable = dirOffset >= 0 && dirOffset <= fileSize && f.seek(dirOffset) == 0;
    // k counts entries that M or L skip as well, so the number shown is the place in the
    // directory. A negative count gives no rows, and a short read ends the list.
    for (std::int64_t k = 1; reachable && k <= count; ++k) {
        if (f.read(buf, got) != 0 || got < buf.size()) break;
        std::int32_t offset = getI32(buf, 0);
        std::int32_t size = getI32(buf, 4);
        LumpName nm = normaliseName(std::span<const std::byte, 8>(buf.data() + 8, 8));
        bool label = isLabel(nm);
        // M drops only the names isMapDataName() accepts, so PLAYPAL keeps its row; adding L
        // leaves labels alone.
        if (L.m && isMapDataName(nm)) continue;
        if (L.l && !label) continue;
        std::string row;
        if (L.n) {
            // Entry 2 of 4 becomes "   2/4", then is padded to nine characters to line up with the
            // heading.
            std::string col = rightAligned(number(k) + "/", 5) + number(count);
            if (col.size() < 9) col.append(9 - col.size(), ' ');
            row += col;
        }
        row += " " + nameColumn(nm);
        // A label shows a dash for its size and keeps its position, but gets no percentage.
        if (label) {
            if (L.s) row += rightAligned("-", 7);
            if (L.p) row += rightAligned(number(offset), 9);
        } else {
            if (L.s) row += rightAligned(number(size), 7);
            if (L.p) row += rightAligned(number(offset), 9);
            if (L.c) {
                char pct[64];
                // The size becomes a double before the multiplication, which could overflow 32
                // bits. 10 bytes of 120 print as "   8.333%".
                std::snprintf(pct, sizeof pct, "%8.3f%%", static_cast<double>(size) * 100.0 / static_cast<double>(fileSize));
                row += pct;
            }
        }
        out += row + "\n";
    }
    if (L.v) out += "  total file size:" + rightAligned(number(fileSize), 7) + " bytes\n";
    return true;
}

bool directoryListing(const ListingLetters& L, std::string_view iwadName, std::string_view gameDirectory,
                      const std::vector<std::string>& pwadNames, std::string_view pwadDirectory, std::string& out,
                      std::string& fatal) {
    out += " directory listing\n";
    if (pwadNames.empty()) {
        if (!L.i) {
            out += "\nNo PWADs specified.\nUse TARVO /DI[..] to list the IWAD.\n";
            return true;
        }
        out += "\n";
        return listOneWad(iwadName, gameDirectory, L, out, fatal);
    }
    for (std::size_t i = 0; i < pwadNames.size(); ++i) {
        out += "\n";
        if (L.v)
            out += "--- [" + number(static_cast<long long>(i + 1)) + "/" + number(static_cast<long long>(pwadNames.size())) +
                   "] " + pwadNames[i] + " ---\n";
        // The first WAD that fails ends the run, and those after it are not opened.
        if (!listOneWad(pwadNames[i], pwadDirectory, L, out, fatal)) return false;
    }
    return true;
}

}  // namespace wad
