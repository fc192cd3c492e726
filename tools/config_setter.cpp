/*
 * Maps field names to members of the configuration record through tables of member pointers, one
 * table for each type, so that a single loop per type can check a value and store it. The program
 * builds the whole record in memory first, from the defaults or from an existing file of the right
 * version, and applies the words in order. The file is written only when every word has been
 * accepted, so one bad word leaves it as it was. The palette file comes last.
 */
#include "tools/config_setter.h"

#include <charconv>
#include <cstdint>

#include "common/dos_error_text.h"
#include "platform/console.h"

namespace tarvo {

namespace {

// A member pointer names a field without naming a record; r.*f.member joins the two. A new field
// goes into the table that matches its type, which also fixes the range it accepts.
struct StringField { std::string_view name; CountedString<50> ConfigRecord::*member; };
struct ByteField { std::string_view name; std::uint8_t ConfigRecord::*member; };
struct WordField { std::string_view name; std::int16_t ConfigRecord::*member; };
// Unsigned, unlike WordField: 65535 fits here but not there, and -1 the other way round.
struct FlagsField { std::string_view name; std::uint16_t ConfigRecord::*member; };

constexpr StringField kStrings[] = {
    {"buildParameters", &ConfigRecord::buildParameters}, {"gameParameters", &ConfigRecord::gameParameters},
    {"pwadDirectory", &ConfigRecord::pwadDirectory},     {"gameDirectory", &ConfigRecord::gameDirectory},
    {"dataDirectory", &ConfigRecord::dataDirectory},     {"gameExecutable", &ConfigRecord::gameExecutable},
};
constexpr ByteField kBytes[] = {
    {"proMode", &ConfigRecord::proMode}, {"noFullScreenEdit", &ConfigRecord::noFullScreenEdit},
    {"startupText", &ConfigRecord::startupText}, {"swapMouseButtons", &ConfigRecord::swapMouseButtons},
    {"playMapEnabled", &ConfigRecord::playMapEnabled}, {"reversePanning", &ConfigRecord::reversePanning},
    {"printerPort", &ConfigRecord::printerPort}, {"gridSizeIndex", &ConfigRecord::gridSizeIndex},
    {"snapSizeIndex", &ConfigRecord::snapSizeIndex}, {"allowMouseMove", &ConfigRecord::allowMouseMove},
    {"listDirectories", &ConfigRecord::listDirectories},
    {"assumeCorrectPwads", &ConfigRecord::assumeCorrectPwads},
    {"fullPwadPatchScan", &ConfigRecord::fullPwadPatchScan},
    {"autoLoadLatestPwad", &ConfigRecord::autoLoadLatestPwad}, {"enhanceMap", &ConfigRecord::enhanceMap},
    {"shiftStep", &ConfigRecord::shiftStep}, {"alwaysSave", &ConfigRecord::alwaysSave},
    {"numLockCalculator", &ConfigRecord::numLockCalculator},
    {"timedSaveMinutes", &ConfigRecord::timedSaveMinutes}, {"turboScale", &ConfigRecord::turboScale},
};
constexpr WordField kWords[] = {
    {"longWallLength", &ConfigRecord::longWallLength}, {"lastEditMode", &ConfigRecord::lastEditMode},
    {"lastViewX", &ConfigRecord::lastViewX}, {"lastViewY", &ConfigRecord::lastViewY},
    {"lastZoom", &ConfigRecord::lastZoom}, {"sortFilesByTime", &ConfigRecord::sortFilesByTime},
    {"playSkill", &ConfigRecord::playSkill},
};
constexpr FlagsField kFlags[] = {
    {"textureAlignAxes", &ConfigRecord::textureAlignAxes}, {"checkFlags", &ConfigRecord::checkFlags},
    {"snapFlags", &ConfigRecord::snapFlags}, {"playOptions", &ConfigRecord::playOptions},
};

// The whole text must be a decimal number: "", "20x", " 5" and "+5" all fail, as does one too
// large for a long. A number outside low to high is refused after out has been written, so out
// counts only when the result is true.
bool number(std::string_view text, long low, long high, long& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out >= low && out <= high;
}

}  // namespace

bool setConfigField(ConfigRecord& r, std::string_view field, std::string_view value, std::string& reason) {
    long n = 0;
    // Kept out of the byte table because the allowed values are a set and not a range, and because
    // the choice changes other fields.
    if (field == "gameEngine") {
        if (!number(value, 0, 10, n) || (n != 0 && n != 1 && n != 2 && n != 10)) {
            reason = "gameEngine is 0, 1 (DOOM), 2 (DOOM II) or 10 (HERETIC)";
            return false;
        }
        r.gameEngine = static_cast<std::uint8_t>(n);
        // Engine 1, 2 or 10 also replaces the game's textures; 0 leaves them as they are.
        if (n != 0) setGameTextures(r, static_cast<int>(n));
        return true;
    }
    for (const auto& f : kStrings)
        if (field == f.name) {
            // Tested before the assignment, so a long text is refused whole and never cut to fit.
            if (value.size() > 50) {
                reason = std::string(field) + " holds at most 50 characters";
                return false;
            }
            (r.*f.member).assign(value);
            return true;
        }
    for (const auto& f : kBytes)
        if (field == f.name) {
            // A bad number leaves the loop with nothing stored. No later table has the same name,
            // so control falls through to the common reason at the end.
            if (!number(value, 0, 255, n)) break;
            r.*f.member = static_cast<std::uint8_t>(n);
            return true;
        }
    for (const auto& f : kWords)
        if (field == f.name) {
            if (!number(value, -32768, 32767, n)) break;
            r.*f.member = static_cast<std::int16_t>(n);
            return true;
        }
    for (const auto& f : kFlags)
        if (field == f.name) {
            if (!number(value, 0, 65535, n)) break;
            r.*f.member = static_cast<std::uint16_t>(n);
            return true;
        }
    reason = "Unknown field or bad value: " + std::string(field) + "=" + std::string(value);
    return false;
}

int runConfigSetter(const std::vector<std::string>& params) {
    if (params.empty()) {
        platform::console::writeLine("usage: cfgset FILE [FIELD=VALUE ...]");
        return 1;
    }
    const std::string name = addDefaultExtension(params[0], "CFG");
    ConfigRecord record;
    loadDefaults(record);
    ConfigRecord existing;
    // Read into a second record, so that a file that fails to read or has another version leaves
    // the defaults in place untouched.
    if (readConfig(name, existing, true) == 0 && versionMatches(existing)) record = existing;
    // Later words win: "lastZoom=5 lastZoom=20" ends with 20.
    for (std::size_t i = 1; i < params.size(); ++i) {
        const std::string& word = params[i];
        // Only the first "=" divides the word, so a value may contain more: "gameParameters=a=b"
        // sets the text "a=b".
        const std::size_t eq = word.find('=');
        // Filled in beforehand for the case where setConfigField is not called; when it is called
        // and fails, it puts its own reason here.
        std::string reason = "Missing \"=\" in " + word;
        if (eq == std::string::npos ||
            !setConfigField(record, std::string_view(word).substr(0, eq),
                            std::string_view(word).substr(eq + 1), reason)) {
            platform::console::writeLine("ERROR:");
            platform::console::writeLine(reason);
            return 1;
        }
    }
    if (int err = writeConfig(name, record)) {
        platform::console::writeLine("ERROR:");
        platform::console::writeLine("Error saving config file! " + dos_error::text(err));
        return 1;
    }
    // The configuration is already saved by now, so a failure here gives exit code 1 but leaves
    // the new settings on disk.
    if (int err = createPaletteFile(name)) {
        platform::console::writeLine("ERROR:");
        platform::console::writeLine("Cannot create " + paletteName(name) + ": " + dos_error::text(err));
        return 1;
    }
    return 0;
}

}  // namespace tarvo
