/*
 * Turns the separator-joined argument list into a CommandLine record and an outcome that says
 * whether the program goes on, and builds the texts for the cases where it does not.
 * parseArguments upper-cases the list through prepareArgumentList, cuts it at kArgSeparator and
 * sorts the items into options and file names, passing map text to parseMapSpecification.
 * configReloadArguments goes the other way and makes a new list out of an earlier one. Apart from
 * the two help texts, which are built once and then shared, nothing is kept between calls.
 */
#include "editor/shell/command_line.h"

#include <cctype>

#include "common/config_record.h"
#include "editor/shell/fatal.h"
#include "launcher/shared_block.h"

namespace tarvo::shell {

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 may have.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Pads on the left only; text already as wide as the column is returned whole, not cut. "/Q" in 17
// columns gets 15 blanks in front.
std::string rightAligned(std::string_view text, std::size_t width) {
    std::string out;
    if (text.size() < width) out.assign(width - text.size(), ' ');
    out += text;
    return out;
}

// Characters from..from+n-1 (1-based) of an item equal `word`.
bool charsEqual(std::string_view item, std::size_t from, std::string_view word) {
    // The length test must come first, since substr throws when its start lies past the end.
    // `from` must be at least 1. Text after the word is ignored, so "/DEBUGX" matches "DEBUG" from
    // 2 as well.
    return item.size() >= from - 1 + word.size() && item.substr(from - 1, word.size()) == word;
}

}  // namespace

// Upper-casing here lets the parser compare with capitals only, and is also why file names come
// out in capitals. An empty list becomes a lone separator, which the parser skips as an empty
// item.
std::string prepareArgumentList(std::string_view editorArgs) {
    return upper(editorArgs) + kArgSeparator;
}

int parseMapSpecification(std::string_view text, bool& valid) {
    long number = 0;
    // Only a capital "E" selects this form, so callers pass text that is already upper-cased.
    if (text.find('E') != std::string_view::npos) {
        // Only the digits' positions count, the letters are not examined.
        if (text.size() < 4) {
            valid = false;
            return 0;
        }
        // Nine missions to an episode: "E2M3" gives 1 * 9 + 3 = 12, and "E4M6" gives 3 * 9 + 6 =
        // 33, which the range check below rejects.
        number = (static_cast<unsigned char>(text[1]) - '1') * 9L + (static_cast<unsigned char>(text[3]) - '0');
    } else {
        // Digits are gathered wherever they stand, so "MAP07" gives 7 and "M1A2" gives 12. Text
        // without digits leaves 0, which is rejected.
        for (char c : text)
            if (c >= '0' && c <= '9') {
                number = number * 10 + (c - '0');
                // Stopping here keeps a long row of digits from overflowing: the number is at most
                // 1000 before a step, so it never passes 10009.
                if (number > 1000) break;  // far out of range already
            }
    }
    valid = number >= 1 && number <= 32;
    return valid ? static_cast<int>(number) : 0;
}

// Undoes the ExMy sum: for map 12, 11 / 9 = 1 gives episode '2' and 11 % 9 = 2 gives mission '3'.
// Subtracting 1 first keeps mission 9 in its own episode.
char episodeDigit(int map) { return static_cast<char>('1' + (map - 1) / 9); }
char missionDigit(int map) { return static_cast<char>('1' + (map - 1) % 9); }

std::string joinPath(std::string_view directory, std::string_view name) {
    // A name with a colon carries its own drive, so no directory goes before it. The empty test
    // also guards out.back() below.
    if (directory.empty() || name.find(':') != std::string_view::npos) return std::string(name);
    std::string out(directory);
    if (out.back() != '\\') out += '\\';
    out += name;
    return out;
}

// Fills cl item by item without resetting it, so options read before a stopping item stay set.
// When options repeat, the last /C wins, the first /M wins, and a /P replaces whatever map came
// before it.
ArgsOutcome parseArguments(std::string_view editorArgs, CommandLine& cl, DebugJournal* journal) {
    const std::string list = prepareArgumentList(editorArgs);
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(kArgSeparator, start);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        // Noted before a leading "-" is rewritten, so the journal shows the dash as given but the
        // letters in capitals.
        if (journal) journal->add(item);
        if (item[0] == '-') item[0] = '/';
        if (item[0] != '/') {
            cl.files.push_back(item);
            continue;
        }
        // Guards the reads of item[1] below.
        if (item.size() == 1) return ArgsOutcome::MissingParameter;
        switch (item[1]) {
        case '%':
            if (charsEqual(item, 3, "DEBUG")) cl.debug = true;
            break;
        case 'C': {
            const std::size_t colon = item.find(':');
            // Cuts at the first colon only, so a drive letter in the name survives. Without a
            // colon the whole item serves as the name: "/CX" gives "/CX.CFG".
            cl.configName = addDefaultExtension(colon == std::string::npos ? item : item.substr(colon + 1), "CFG");
            cl.configNamed = true;
            break;
        }
        case 'S': cl.swappingDisabled = true; break;
        case 'L': cl.autoLoadDisabled = true; break;
        case 'X': cl.xmsOff = true; break;
        case 'B': cl.largeStore = true; break;
        case 'M':
            // Also true after /P: "/P12" followed by "/M:5" keeps map 12.
            if (cl.mapGiven) break;
            cl.mapGiven = true;
            cl.autoLoadDisabled = true;
            {
                // Skips "/M" and one more character, whichever it is. The size test matters for a
                // bare "/M", where substr(3) would throw; its empty text is then rejected as a
                // map.
                const std::string mapText = item.size() > 3 ? item.substr(3) : std::string();
                bool valid = false;
                cl.mapNumber = parseMapSpecification(mapText, valid);
                cl.mapInvalid = !valid;
                cl.mapError = valid ? std::string() : mapText;
            }
            break;
        case 'P': {
            cl.mapGiven = true;
            cl.restart = true;
            // The number follows the letter directly, as in "/P12", with no colon to skip.
            const std::string mapText = item.substr(2);
            bool valid = false;
            cl.mapNumber = parseMapSpecification(mapText, valid);
            cl.mapInvalid = !valid;
            cl.mapError = valid ? std::string() : mapText;
            break;
        }
        case 'Q': cl.quiet = true; break;
        case 'D':
            // Must be tested before the listing, or "/DEBUG" would ask for a listing with the
            // letters "EBUG".
            if (charsEqual(item, 2, "DEBUG")) {
                cl.debug = true;
            } else if (item.find('?') != std::string::npos) {
                return ArgsOutcome::ListingHelp;
            } else {
                cl.quiet = true;
                cl.listingRequested = true;
                // For a bare "/D" the start equals the size, which substr allows; it gives an
                // empty string and the default letters apply.
                cl.listingLetters = item.substr(2, 10);
                if (cl.listingLetters.empty()) cl.listingLetters = "NSPC";
            }
            break;
        case '?': return ArgsOutcome::Usage;
        default: break;  // other letters, "/OVERRIDE" among them
        }
    }
    return ArgsOutcome::Continue;
}

// The new name goes in first and the kept options follow in their old order; file names are
// dropped. An empty item reads as a null character and falls out at the "/" test.
std::string configReloadArguments(std::string_view configName, std::string_view currentArgs) {
    std::string list;
    list += kArgSeparator;
    list += "/C:" + std::string(configName);
    for (std::string item : splitEditorArgs(currentArgs)) {
        if (item[0] == '-') item[0] = '/';
        if (item[0] != '/') continue;
        // This list has not been upper-cased, so the letter is raised for the comparison only and
        // the item keeps its case. A lone "/" gives 0 and is kept.
        const char letter = item.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(item[1]))) : 0;
        if (letter == 'C' || letter == 'L' || letter == 'P') continue;
        list += kArgSeparator + item;
    }
    // Holds the list to 255 characters; whatever lies beyond is dropped, even in the middle of an
    // item.
    if (list.size() > 255) list.resize(255);
    return list;
}

std::string missingParameterLine(std::string_view editorArgs) {
    std::string shown = upper(editorArgs) + kArgSeparator;
    for (char& c : shown)
        if (c == kArgSeparator) c = ' ';
    return "Missing parameter: " + shown;
}

const std::vector<std::string>& usageText() {
    static const std::vector<std::string> lines = [] {
        auto opt = [](std::string_view o, std::string_view text) { return rightAligned(o, 17) + std::string(text); };
        // Two columns deeper than the descriptions, which start after 17 columns of option and two
        // blanks.
        const std::string cont(21, ' ');
        return std::vector<std::string>{
            "  DOOM/DOOM2/HERETIC map editor",
            "",
            "TARVO [pwadfile [pwadfile [..]]] [/M:mapnnumber] [/C:filename] [/?]",
            "",
            opt("pwadfile [..]", "  adds WAD files. (file extentions are optional)"),
            opt("/M:mapnumber", "  loads specified map into editor:"),
            cont + "DOOM I/HERETIC: \"ExMy\" format: from E1M1 to E3M9,",
            cont + "DOOM II: mapnumber must be in [1..32]",
            opt("/C:filename", "  specifies config file."),
            opt("/D[..]", "  lists resources in the WAD directory.  /D? for help."),
            opt("/Q", "  \"Quiet\": prevents text after command line."),
            opt("/L", "  Disables auto-loading the latest PWAD."),
            opt("/X", "  Disables XMS support."),
            opt("/S", "  Disables map memory to disk/XMS swapping."),
            opt("/B", "  Big map store: room for the largest maps."),
            opt("/?", "  (this) help text."),
            "",
            " ex: TARVO MISSION1.WAD MISSION2 /M:E1M2 /C:MYCONFIG",
        };
    }();
    return lines;
}

const std::vector<std::string>& listingHelpText() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> l = {"  DOOM/DOOM2/HERETIC map editor", "",
                                      "TARVO [pwadfile [pwadfile [..]]] /D[param]", "", " param:"};
        const std::pair<const char*, const char*> letters[] = {
            {"N", "  Number entries"}, {"S", "  Size"}, {"P", "  Position"}, {"C", "  Calculate percent"},
            {"L", "  Labels only (E1M1,S_START)"}, {"B", "  Brief"}, {"V", "  Verbose"},
            {"I", "  IWAD directory"}, {"M", "  Map headings; no map data"}, {"H", "  Heading supressed"},
        };
        for (const auto& [letter, text] : letters) l.push_back(rightAligned(letter, 5) + text);
        l.push_back("");
        l.push_back(" \"/D\" defaults to \"/DNSPC\"");
        l.push_back("");
        l.push_back(" ex: TARVO /DSPCV MISSION1.WAD MISSION2 | MORE");
        return l;
    }();
    return lines;
}

}  // namespace tarvo::shell
