/*
 * Checks the argument parser and its helpers through their public functions, mostly with tables of
 * one item and its expected result. The list helper joins items with joinEditorArgs, so the parser
 * gets its input in the form that function produces. Most cases use a fresh CommandLine, because
 * parseArguments adds to the record it is given.
 */
#include "editor/shell/command_line.h"

#include <gtest/gtest.h>

#include "editor/shell/fatal.h"
#include "launcher/shared_block.h"

using namespace tarvo;
using namespace tarvo::shell;

namespace {

// Copies the literals into strings, the form joinEditorArgs is given here, so the tests never
// spell out the separator.
std::string list(std::initializer_list<const char*> items) {
    std::vector<std::string> v(items.begin(), items.end());
    return joinEditorArgs(v);
}

}  // namespace

// The table sets both ends of the range, 1 and 32, beside their neighbours 0 and 33. "E1" has the
// letter but fewer than four characters, and the row of twenty digits must be rejected without
// overflowing.
TEST(MapSpecification, EpisodeFormAndDigits) {
    struct { const char* text; int number; bool valid; } cases[] = {
        {"E1M1", 1, true},  {"E3M9", 27, true}, {"E2M3", 12, true}, {"E4M6", 0, false},
        {"MAP07", 7, true}, {"12", 12, true},   {"32", 32, true},   {"33", 0, false},
        {"0", 0, false},    {"", 0, false},     {"XX", 0, false},   {"E1", 0, false},
        {"99999999999999999999", 0, false},     {"M1A2", 12, true},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a call that left `valid` untouched
        // would fail.
        bool valid = !c.valid;
        EXPECT_EQ(parseMapSpecification(c.text, valid), c.number) << c.text;
        EXPECT_EQ(valid, c.valid) << c.text;
    }
    EXPECT_EQ(episodeDigit(12), '2');
    EXPECT_EQ(missionDigit(12), '3');
    EXPECT_EQ(episodeDigit(27), '3');
    EXPECT_EQ(missionDigit(27), '9');
}

TEST(CommandLine, OptionsTakeEffect) {
    CommandLine cl;
    // Mixes "-" and "/" and both letter cases in one list, with file names at both ends to show
    // that options may stand between them.
    ASSERT_EQ(parseArguments(list({"mymap.wad", "-q", "/s", "/X", "/C:mine", "/M:MAP07", "/M:3", "b"}), cl, nullptr),
              ArgsOutcome::Continue);
    EXPECT_TRUE(cl.quiet);
    EXPECT_TRUE(cl.swappingDisabled);
    EXPECT_TRUE(cl.xmsOff);
    EXPECT_TRUE(cl.configNamed);
    EXPECT_EQ(cl.configName, "MINE.CFG");
    EXPECT_TRUE(cl.mapGiven);
    EXPECT_EQ(cl.mapNumber, 7) << "a second /M is ignored";
    EXPECT_TRUE(cl.autoLoadDisabled) << "/M disables auto-load";
    EXPECT_FALSE(cl.restart);
    EXPECT_EQ(cl.files, (std::vector<std::string>{"MYMAP.WAD", "B"}));
    EXPECT_FALSE(cl.largeStore) << "only asked for with /B";
    CommandLine big;
    // A second record is needed here, since cl must show that largeStore stays false unless asked
    // for.
    parseArguments(list({"-b"}), big, nullptr);
    EXPECT_TRUE(big.largeStore);
    EXPECT_FALSE(cl.debug);
    EXPECT_FALSE(cl.listingRequested);
}

TEST(CommandLine, RestartAndRejectedMaps) {
    CommandLine cl;
    // /P comes before /M, so the later map 5 is ignored. "/OVERRIDE" has no case of its own and
    // must pass without effect.
    parseArguments(list({"/P12", "/M:5", "/OVERRIDE", "/L"}), cl, nullptr);
    EXPECT_TRUE(cl.restart);
    EXPECT_EQ(cl.mapNumber, 12);
    // Comes from the "/L" item: /P does not set this flag, and the ignored /M leaves before it
    // would.
    EXPECT_TRUE(cl.autoLoadDisabled);
    CommandLine bad;
    parseArguments(list({"/M:E4M6"}), bad, nullptr);
    EXPECT_TRUE(bad.mapInvalid);
    EXPECT_EQ(bad.mapError, "E4M6");
    CommandLine empty;
    parseArguments(list({"/M"}), empty, nullptr);
    EXPECT_TRUE(empty.mapInvalid) << "an empty map text is rejected, not map 0";
}

// The names with "dir.d" show that a dot in the directory part does not count as an extension.
// "/CX" has no colon, so the entire item becomes the name.
TEST(CommandLine, ConfigurationNames) {
    struct { const char* item; const char* name; } cases[] = {
        {"/C:mine", "MINE.CFG"}, {"/C:MINE.XYZ", "MINE.XYZ"}, {"/C:dir.d/mine", "DIR.D/MINE.CFG"}, {"/C:dir.d/x", "DIR.D/X"}, {"/CX", "/CX.CFG"},
    };
    for (const auto& c : cases) {
        CommandLine cl;
        parseArguments(list({c.item}), cl, nullptr);
        EXPECT_EQ(cl.configName, c.name) << c.item;
    }
}

// "/DEBUG" must not be taken for a listing, twelve letters are cut to ten, and "/%DEBU" is one
// letter short of matching and changes nothing.
TEST(CommandLine, ListingDebugAndHelp) {
    struct { const char* item; ArgsOutcome outcome; bool listing; const char* letters; bool debug; } cases[] = {
        {"/Dxyz", ArgsOutcome::Continue, true, "XYZ", false},
        {"/D", ArgsOutcome::Continue, true, "NSPC", false},
        {"/DABCDEFGHIJKL", ArgsOutcome::Continue, true, "ABCDEFGHIJ", false},
        {"/DEBUG", ArgsOutcome::Continue, false, "", true},
        {"/%DEBUG", ArgsOutcome::Continue, false, "", true},
        {"/%DEBU", ArgsOutcome::Continue, false, "", false},
        {"/D?", ArgsOutcome::ListingHelp, false, "", false},
        {"/?", ArgsOutcome::Usage, false, "", false},
        {"-", ArgsOutcome::MissingParameter, false, "", false},
        {"/", ArgsOutcome::MissingParameter, false, "", false},
    };
    for (const auto& c : cases) {
        CommandLine cl;
        EXPECT_EQ(parseArguments(list({c.item}), cl, nullptr), c.outcome) << c.item;
        EXPECT_EQ(cl.listingRequested, c.listing) << c.item;
        // Compared with the listing column on purpose: among these items, only a listing request
        // turns quiet on.
        EXPECT_EQ(cl.quiet, c.listing) << c.item;
        EXPECT_EQ(cl.listingLetters, c.letters) << c.item;
        EXPECT_EQ(cl.debug, c.debug) << c.item;
    }
}

TEST(CommandLine, EveryItemGoesIntoTheJournal) {
    DebugJournal j;
    CommandLine cl;
    // The journal does not exist yet, so this pass must leave nothing behind; entry 3 is checked
    // below to be empty for that reason.
    parseArguments(list({"/DEBUG", "averyveryverylongname.wad"}), cl, &j);
    EXPECT_FALSE(j.exists()) << "only a created journal keeps entries";
    j.create();
    parseArguments(list({"/DEBUG", "averyveryverylongname.wad"}), cl, &j);
    // Entry 1 is the newest, so the second item comes first; its name is cut to 15 characters.
    EXPECT_EQ(j.entry(1), "AVERYVERYVERYLO");
    EXPECT_EQ(j.entry(2), "/DEBUG");
    EXPECT_EQ(j.entry(3), "");
    // Adds "0" to "19", more than the 15 entries read back: entry 1 is then "19" and entry 15 is
    // "5", with the older ones pushed down.
    for (int i = 0; i < 20; ++i) j.add(std::to_string(i));
    EXPECT_EQ(j.entry(1), "19");
    EXPECT_EQ(j.entry(15), "5");
}

// Covers an empty directory, one with and one without a closing backslash, and a name with its own
// drive.
TEST(CommandLine, JoinPath) {
    EXPECT_EQ(joinPath("", "DOOM2.WAD"), "DOOM2.WAD");
    EXPECT_EQ(joinPath("C:\\DOOM", "DOOM2.WAD"), "C:\\DOOM\\DOOM2.WAD");
    EXPECT_EQ(joinPath("C:\\DOOM\\", "DOOM2.WAD"), "C:\\DOOM\\DOOM2.WAD");
    EXPECT_EQ(joinPath("C:\\DOOM", "D:X.WAD"), "D:X.WAD");
}

TEST(CommandLine, HelpTexts) {
    const auto& u = usageText();
    // Asserted rather than expected, because the indexes below would read past the end of a
    // shorter list.
    ASSERT_EQ(u.size(), 18u);
    EXPECT_EQ(u[2], "TARVO [pwadfile [pwadfile [..]]] [/M:mapnnumber] [/C:filename] [/?]");
    EXPECT_EQ(u[4], "    pwadfile [..]  adds WAD files. (file extentions are optional)");
    EXPECT_EQ(u[6], std::string(21, ' ') + "DOOM I/HERETIC: \"ExMy\" format: from E1M1 to E3M9,");
    EXPECT_EQ(u[14], "               /B  Big map store: room for the largest maps.");
    EXPECT_EQ(u[15], "               /?  (this) help text.");
    EXPECT_EQ(u[17], " ex: TARVO MISSION1.WAD MISSION2 /M:E1M2 /C:MYCONFIG");
    const auto& l = listingHelpText();
    ASSERT_EQ(l.size(), 19u);
    EXPECT_EQ(l[5], "    N  Number entries");
    EXPECT_EQ(l[14], "    H  Heading supressed");
    EXPECT_EQ(l[16], " \"/D\" defaults to \"/DNSPC\"");
    EXPECT_EQ(l[18], " ex: TARVO /DSPCV MISSION1.WAD MISSION2 | MORE");
    // Two blanks stand before X: one closes the prefix, the other is the list's leading separator.
    // The blank at the end is the separator added after the last item.
    EXPECT_EQ(missingParameterLine(list({"x", "-"})), "Missing parameter:  X - ");
}

// The file name, the old /C, /P and /L must go, and "/cfoo" shows that the letter is matched in
// either case. "-q" comes back as "/q", its case unchanged.
TEST(CommandLine, ReloadingAConfigurationKeepsTheOtherOptions) {
    EXPECT_EQ(configReloadArguments("NEW.CFG", list({"/C:OLD", "A.WAD", "-q", "/P3", "/L", "/X", "/cfoo"})),
              list({"/C:NEW.CFG", "/q", "/X"}));
}
