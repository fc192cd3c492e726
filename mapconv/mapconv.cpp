/*
 * Renames the map markers in a PWAD's directory between the ExMy and MAPxx forms. run picks one of
 * three modes from its arguments: calculate each number from episode and map, use one given
 * number, or revert when the number is 0. It then walks the directory once, collecting the new
 * names in a list, and writeBack applies that list to an image of the whole file. Nothing on disk
 * changes before that call, so each way out after a rename has to pass through writeBack or fail.
 */
#include "mapconv/mapconv.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "common/wad.h"
#include "common/wad_output.h"
#include "platform/console.h"
#include "platform/dosfs.h"

namespace mapconv {

namespace {

namespace console = platform::console;
using platform::dosfs::File;

void say(const std::string& text) { console::write(text); }
void sayLine(const std::string& text = {}) { console::writeLine(text); }

int error(const std::string& message) {
    // A marker's old name may already stand on an unfinished line, so that line is ended and
    // flushed before the message goes to the error stream.
    console::endLineIfNeeded();
    console::flush();
    console::write("ERROR: ", console::Err);
    console::setColour(15, console::Err);
    console::write(message, console::Err);
    console::resetColour(console::Err);
    console::write("\n", console::Err);
    console::flush();
    return 1;
}

int usage() {
    sayLine("DOOM I to DOOM II WAD converter");
    sayLine("Part of the Tarvo map making suite");
    sayLine();
    sayLine("MAPCONV <pwadfile> [map number]");
    sayLine();
    sayLine("     <pwadfile>  Name of PWAD file to convert.");
    sayLine("   [map number]  Must be in [1..32].  If not specified, the map will");
    sayLine("                 If 0, maps will revert to DOOM I format.");
    sayLine();
    sayLine(" ex: MAPCONV MISSION3 3");
    console::flush();
    return 1;
}

// A whole decimal number, optionally signed.
bool parseNumber(const std::string& text, long& out) {
    // Nine characters at most, sign included, keep the sum below 1000000000, which fits even a
    // 32-bit long.
    if (text.empty() || text.size() > 9) return false;
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return false;
    long v = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        v = v * 10 + (text[i] - '0');
    }
    out = text[0] == '-' ? -v : v;
    return true;
}

bool readBytes(File& f, void* out, std::size_t n) {
    return f.readExact(std::span<std::byte>(static_cast<std::byte*>(out), n));
}


}  // namespace

// The upper-case name is used for messages; the file is opened under the name from wadFileToOpen.
// Only a dot in the last path part counts as an extension, so "A.B/MISSION3" still gets ".WAD".
std::string wadFileName(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::size_t slash = upper.find_last_of("/\\:");
    std::string base = slash == std::string::npos ? upper : upper.substr(slash + 1);
    if (base.find('.') == std::string::npos) upper += ".WAD";
    return upper;
}

// Keeps the caller's spelling, since case can matter to the file system, and fits the added
// extension to it: "mission3" gives "mission3.wad", while "Mission3" or a name without letters
// gets ".WAD".
std::string wadFileToOpen(const std::string& name) {
    std::size_t slash = name.find_last_of("/\\:");
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.find('.') != std::string::npos) return name;
    const bool lower = std::any_of(base.begin(), base.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    const bool upper = std::any_of(base.begin(), base.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return name + (lower && !upper ? ".wad" : ".WAD");
}

int run(const std::vector<std::string>& args) {
    sayLine("MAPCONV v1.00");
    // "/?" and the like ask for the usage text; an absolute Linux path (a
    // "/" with another one after it) is a file name.
    if (args.empty() || args[0].empty() || (args[0][0] == '/' && args[0].find('/', 1) == std::string::npos))
        return usage();
    bool calculate = true;
    long mapNumber = 0;
    if (args.size() >= 2) {
        if (!parseNumber(args[1], mapNumber)) return usage();
        calculate = false;
        if (mapNumber < 0 || mapNumber > 32)
            return error("Invalid map number: " + std::to_string(mapNumber) + ".  Must be from 1 to 32.");
    }
    // mapNumber is also 0 when no number was given, so calculate has to be tested too.
    const bool revert = !calculate && mapNumber == 0;

    const std::string name = wadFileName(args[0]);
    File file;
    const std::string path = wadFileToOpen(args[0]);
    if (file.open(path, platform::dosfs::OpenMode::ReadWrite) != 0)
        return error("Invalid filename: \"" + name + "\"");
    say("\"" + name);
    if (calculate)
        sayLine("\", calculate");
    else if (revert)
        sayLine("\", revert to DOOM I");
    else
        sayLine("\", map " + std::to_string(mapNumber));

    char type[4];
    if (!readBytes(file, type, 4)) return error("Missing/invalid data in PWAD file.");
    if (std::memcmp(type, "PWAD", 4) != 0) return error("Not a PWAD file.");
    std::array<std::byte, 8> header;
    if (!readBytes(file, header.data(), header.size())) return error("Missing/invalid data in PWAD file.");
    const std::int32_t count = wad::getI32(header, 0);
    const std::int32_t dirOffset = wad::getI32(header, 4);
    // The seek also sets the position for the loop below, which reads the entries one after
    // another without seeking again.
    if (dirOffset < 0 || dirOffset > file.size() || file.seek(dirOffset) != 0)
        return error("Missing/invalid data in PWAD file.");

    // The new names go into a copy of the file written back whole through
    // the WAD writer (a new file renamed into place), so an interrupted run
    // never leaves a half-written directory. Names changed before an error
    // are written too, as a DOS run would have left them.
    std::vector<std::pair<std::int64_t, std::array<char, 5>>> renames;
    // Returns true at once when there is nothing to write, leaving the file open. Otherwise it
    // reads the whole file, closes it before the writer replaces the same path, and patches the
    // names in memory. It moves the file position, so the directory walk cannot go on after it.
    auto writeBack = [&]() {
        if (renames.empty()) return true;
        std::vector<std::byte> image(static_cast<std::size_t>(file.size()));
        if (file.seek(0) != 0 || !file.readExact(image)) return false;
        file.close();
        for (const auto& [at, fresh] : renames)
            std::memcpy(image.data() + at, fresh.data(), fresh.size());
        renames.clear();
        return wad::writeWadImage(path, image) == 0;
    };
    // Saves the names collected so far before reporting, so the run returns 1 even though earlier
    // markers were changed. If saving fails, that error replaces the given message.
    auto fail = [&](const std::string& message) {
        if (!writeBack()) return error("Error writing to the file.");
        return error(message);
    };

    int changed = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        // Entries are 16 bytes with the name in the last 8. The 64-bit sum keeps a large count
        // from overflowing before the size test.
        const std::int64_t entry = std::int64_t{dirOffset} + std::int64_t{k} * 16;
        std::uint8_t raw[16];
        if (entry + 16 > file.size() || !readBytes(file, raw, 16)) break;  // the file ends
        const char* n = reinterpret_cast<const char*>(raw + 8);
        bool match;
        // The zero tests demand the exact name length, so a longer name such as "E1M1A" is passed
        // over. They also guarantee that bytes 5 to 7 are zero already.
        if (!revert)
            match = n[0] == 'E' && n[2] == 'M' && n[4] == 0 && n[5] == 0 && n[6] == 0 && n[7] == 0;
        else
            match = n[0] == 'M' && n[1] == 'A' && n[2] == 'P' && n[5] == 0 && n[6] == 0 && n[7] == 0;
        if (!match) continue;

        std::string old;
        if (!revert)
            old = std::string("E") + n[1] + "M" + n[3] + " ";
        else
            old = std::string("MAP ") + n[3] + n[4] + " ";
        say(old);

        char fresh[8] = {};
        if (revert) {
            // Five bytes include the closing zero, which overwrites the second digit of a MAPxx
            // name.
            std::memcpy(fresh, "E1M1", 5);
        } else {
            long number;
            if (calculate) {
                // Nine maps to an episode: E1M1 gives 9 + 1 - 9 = 1, and E2M3 gives 18 + 3 - 9 =
                // 12, hence MAP12.
                number = (n[1] - '0') * 9 + (n[3] - '0') - 9;
            } else {
                // One given number can name only one map, so a second marker ends the run; the
                // first is still written by fail.
                if (changed > 0)
                    return fail("Specified map number for Multi-map PWAD; only first map changed.");
                number = mapNumber;
            }
            // A marker whose digits are not digits gives no two-digit number.
            if (number < 0 || number > 99)
                return fail("Cannot convert " + old.substr(0, 4) + ": map number " + std::to_string(number) +
                             " is not from 0 to 99.");
            // The range test above makes this exactly five characters, as the copy below needs: 7
            // gives MAP07.
            std::string text = (number < 10 ? "MAP0" : "MAP") + std::to_string(number);
            std::memcpy(fresh, text.data(), 5);
        }
        std::array<char, 5> name5;
        std::memcpy(name5.data(), fresh, name5.size());
        // Five bytes at the name's offset are enough, because the match left the other three zero.
        renames.emplace_back(entry + 8, name5);
        sayLine("> " + std::string(fresh, std::strlen(fresh)));
        ++changed;
    }
    if (!writeBack()) return error("Error writing to the file.");
    // Needed when no marker matched, since writeBack then returns without closing the file.
    file.close();
    if (changed == 0)
        sayLine("No maps changed.");
    else if (changed == 1)
        sayLine("1 map changed.");
    else
        sayLine(std::to_string(changed) + " maps changed.");
    console::flush();
    return 0;
}

}  // namespace mapconv
