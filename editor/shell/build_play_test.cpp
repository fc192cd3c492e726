/*
 * Checks the text builders against tables of cases, drives the dialogs with key scripts on a
 * headless screen, and runs the hand-over up to the point where the editor would end. The
 * hand-over tests share global state: the launcher block, the pending messages and the hooks. The
 * fixture puts these in a known state before a test runs and drops the hooks and messages after
 * it. The flag text "!SUSPEND" makes a hand-over return, so that a test can read back what was
 * written into the block; the last test lets the process end and watches its exit code and its
 * stderr.
 */
#include "editor/shell/build_play.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/shell/fatal.h"
#include "editor/shell/startup.h"
#include "editor/ui/ui_testing.h"
#include "launcher/shared_block.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::shell;

namespace {

// A string and not a char, so that kSep + "/X" joins text; a bare char added to a literal would be
// pointer arithmetic.
const std::string kSep(1, kArgSeparator);

// Segment and offset (4660 and 68) are expected in decimal. Outside DOOM II the map number becomes
// 0, so map 3 of E1.WAD gives "0". The user's parameters split at blanks alone: "-x=1,2  -v" gives
// two words, with the comma kept and no empty word from the double blank.
TEST(BuildText, ParametersOfTheBuildBatchFile) {
    struct Case {
        const char* wad;
        bool alternative;
        int map;
        bool doom2;
        const char* user;
        std::vector<std::string> words;
    } cases[] = {
        {"/maps/MYMAP.WAD", false, 12, true, "", {"/maps/MYMAP", "BUILD", "12", "4660", "68"}},
        {"/maps/MYMAP.WAD", true, 12, true, "", {"/maps/MYMAP", "ALTBUILD", "12", "4660", "68"}},
        {"E1.WAD", false, 3, false, "-x=1,2  -v", {"E1", "BUILD", "0", "4660", "68", "-x=1,2", "-v"}},
        // A name with blanks and shell characters stays one word.
        {"/my maps/$(rm x);'.WAD", false, 1, true, "", {"/my maps/$(rm x);'", "BUILD", "1", "4660", "68"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildParameterWords(c.wad, c.alternative, c.map, c.doom2, 4660, 68, c.user), c.words) << c.wad;
}

// Outside DOOM II the map number counts through episodes of nine maps: 11 is (11-1)/9+1 = 2 and
// (11-1)%9+1 = 2, so "2 2", and 27 gives "3 9". The option words follow in bit order, and "-turbo"
// comes last, for a scale below 100 as well as above.
TEST(BuildText, WarpTextFollowsTheOptions) {
    struct Case {
        bool doom2;
        int map;
        unsigned options;
        int turbo;
        const char* text;
    } cases[] = {
        {true, 12, 0b101, 100, "12 -nomonsters -fast"},
        {false, 11, 0, 100, "2 2"},
        {false, 27, 0b111111, 100, "3 9 -nomonsters -respawn -fast -nosound -nomusic -nosfx"},
        // Bit 6 never gives a word: the scale alone decides "-turbo".
        {true, 1, 1u << 6, 100, "1"},
        {true, 1, 0, 150, "1 -turbo 150"},
        {true, 7, 1u << 7, 100, "7 -deathmatch -nodes 1"},
        {true, 7, 1u << 8, 90, "7 -altdeath -nodes 1 -turbo 90"},
    };
    for (const Case& c : cases) EXPECT_EQ(warpText(c.doom2, c.map, c.options, c.turbo), c.text) << c.text;
}

// The warp text is split again into separate words, so "12 -nomonsters" gives two arguments after
// "-warp". With no user parameters and no PWADs, "-file" is still written.
TEST(BuildText, GameParametersAndTheirTexts) {
    struct Case {
        const char* game;
        std::vector<std::string> pwads;
        std::vector<std::string> words;
    } cases[] = {
        {"-iwad DOOM2.WAD", {"/w/MAP.WAD"},
         {"-iwad", "DOOM2.WAD", "-file", "/w/MAP.WAD", "-devparm", "-warp", "12", "-nomonsters", "-skill", "3"}},
        // The user's own "-file" (in any case) is not repeated; their case stays.
        {"-iwad /g/doom2.wad -File /w/a.wad", {"/w/my map.wad"},
         {"-iwad", "/g/doom2.wad", "-File", "/w/a.wad", "/w/my map.wad", "-devparm", "-warp", "12", "-nomonsters",
          "-skill", "3"}},
        {"", {}, {"-file", "-devparm", "-warp", "12", "-nomonsters", "-skill", "3"}},
    };
    for (const Case& c : cases) EXPECT_EQ(playParameterWords(c.game, c.pwads, "12 -nomonsters", 3), c.words);

    std::string text;
    // Blanks alone call for quotes: the word with ";" stays bare. A double quote inside a word
    // cannot be expressed in this form, so it is refused, although the response file can hold some
    // such words.
    ASSERT_TRUE(playParamsText({"-file", "/w/my map.wad", "/w/x;y.wad", "-skill", "3"}, text));
    EXPECT_EQ(text, "-file \"/w/my map.wad\" /w/x;y.wad -skill 3");
    EXPECT_FALSE(playParamsText({"-file", "/w/say \"hi\".wad"}, text));
    EXPECT_FALSE(playParamsText({"-file", ""}, text));
}

// RUNPARAM.TXT holds each word as the game reads it back (a quoted word runs
// to the next double quote on its line); a PWAD name it cannot hold whole is
// refused, never written split or cut.
TEST(BuildText, ResponseFileWordsReadBackWhole) {
    struct Case {
        std::string pwad;
        const char* text;  // nullptr: refused
    } cases[] = {
        {"/w/my map.wad", "-file\n\"/w/my map.wad\"\n-skill\n3\n"},
        {"/w/tab\tmap.wad", "-file\n\"/w/tab\tmap.wad\"\n-skill\n3\n"},
        {"/w/say\"hi\".wad", "-file\n/w/say\"hi\".wad\n-skill\n3\n"},  // read up to the next blank
        {"/w/say \"hi\".wad", nullptr},
        {"\"/w/x.wad", nullptr},
        {"/w/two\nlines.wad", nullptr},
        {"/w/cr\rx\"y.wad", nullptr},
    };
    for (const Case& c : cases) {
        // Fresh strings for each case, so that a refused word left by an earlier case cannot
        // satisfy a later one.
        std::string text, refused;
        const bool ok = responseFileText({"-file", c.pwad, "-skill", "3"}, text, &refused);
        if (c.text) {
            EXPECT_TRUE(ok) << c.pwad;
            EXPECT_EQ(text, c.text);
        } else {
            EXPECT_FALSE(ok) << c.pwad;
            EXPECT_EQ(refused, c.pwad);
        }
    }
}

// Type 1 is the Start-1 thing and type 11 a deathmatch start. Start-1 is checked first, so an
// empty map in deathmatch reports that one. Three deathmatch starts matter only with deathmatch
// on, and the order of the things has no influence.
TEST(BuildText, ThingChecks) {
    struct Case {
        std::vector<int> types;
        bool deathmatch;
        const char* message;
    } cases[] = {
        {{1, 2, 3001}, false, ""},
        {{2, 3, 4}, false, "Run\\Missing Start-1 thing."},
        {{}, true, "Run\\Missing Start-1 thing."},
        {{1, 11, 11, 11}, false, ""},
        {{1, 11, 11, 11}, true, "Run\\At least 4 DeathMatch-starts required."},
        {{11, 1, 11, 11, 11}, true, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(thingCheckMessage(c.types, c.deathmatch), c.message);
}

TEST(BuildText, LoadConfigFileRebuildsTheArgumentList) {
    // The old list mixes "-" and "/" options and letter case on purpose. "-debug" comes back as
    // "/debug", "/l" is dropped just as "/L" would be, and MAP.WAD goes because it is no option.
    const std::string old = kSep + "/C:OLD.CFG" + kSep + "-debug" + kSep + "/P3" + kSep + "/l" + kSep + "MAP.WAD" +
                            kSep + "/X";
    EXPECT_EQ(configArguments("NEW.CFG", old), kSep + "/C:NEW.CFG" + kSep + "/debug" + kSep + "/X");
}

// ---- the dialogs, driven by a script on the headless screen ---------------

TEST(PlayOptions, KeysToggleBitsEditTheTurboScaleAndChooseTheSkill) {
    ConfigRecord c{};
    c.playOptions = 1u << 2;  // fast
    c.turboScale = 100;
    // N sets bit 0, F clears the fast bit that was set above, and A sets bit 8. T edits the turbo
    // scale: three Backspaces remove "100", and 300 is cut to 255. Key 4 then closes the dialog
    // with that skill.
    ui::testing::startScreen("key N\nkey F\nkey A\nkey T\nkey Backspace\nkey Backspace\nkey Backspace\n"
                             "text 300\nkey Enter\nkey 4\n");
    EXPECT_EQ(playOptionsDialog(c), 4);
    EXPECT_EQ(c.playOptions, (1u << 0) | (1u << 8));
    EXPECT_EQ(c.turboScale, 255) << "limited to 10..255";

    // The same record is used again, so the edit starts from 255 and the bits from 0 and 8. The 5
    // is raised to 10, and D adds bit 7 without clearing bit 8: the two deathmatch options do not
    // exclude each other. Escape gives no skill but undoes nothing.
    ui::testing::startScreen("key T\nkey Backspace\nkey Backspace\nkey Backspace\ntext 5\nkey Enter\nkey D\nkey Esc\n");
    EXPECT_EQ(playOptionsDialog(c), 0) << "Escape chooses no skill";
    EXPECT_EQ(c.turboScale, 10);
    EXPECT_EQ(c.playOptions, (1u << 0) | (1u << 7) | (1u << 8)) << "toggles are kept";
}

TEST(PlayOptions, TheBoxShowsEveryRowAndItsToggles) {
    ConfigRecord c{};
    c.playOptions = (1u << 1) | (1u << 6);
    c.turboScale = 100;
    std::vector<ui::Button> seen;
    ui::testing::startScreen("key F1\nkey 1\n");
    // F1 calls this hook while the dialog is still open, which is the moment to copy its buttons;
    // key 1 closes it afterwards.
    ui::hooks().help = [&](const std::string& keyword) {
        EXPECT_EQ(keyword, "play-map options");
        seen = ui::buttons();
    };
    EXPECT_EQ(playOptionsDialog(c), 1);
    std::string toggles, skills;
    for (const ui::Button& b : seen) {
        if (b.toggle) toggles += b.label + (b.toggleState ? "+ " : "- ");
        else skills += b.label;
    }
    // Joining the labels in list order checks the order of the rows as well as their states. The
    // turbo row follows bit 6 even though the scale is 100, while the warp text ignores that bit.
    EXPECT_EQ(toggles, "nomonsters- respawn+ fast- nosound- nomusic- nosfx- turbo+ deathmatch- altdeath- ");
    EXPECT_EQ(skills, " 5  4  3  2  1 ");
}

// Enter counts as a refusal, like Escape. An unknown key such as X leaves the dialog open, and "b"
// works in either case.
TEST(BuildUnnecessary, BuildAnywayOnlyWithB) {
    struct Case {
        const char* script;
        bool anyway;
    } cases[] = {{"key B\n", true}, {"key Enter\n", false}, {"key Esc\n", false}, {"key X\nkey b\n", true}};
    for (const Case& c : cases) {
        ui::testing::startScreen(c.script);
        EXPECT_EQ(buildUnnecessaryDialog(), c.anyway) << c.script;
    }
}

// ---- the hand-over, up to the point where the editor would end ------------

struct HandOverFixture : ::testing::Test {
    // A directory named after the running test, so that tests do not meet each other's files. The
    // name can be read here because the fixture object is built while its test is current.
    fs::path dir = fs::path(TARVO_TEST_TMP) / "build_play" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string batch;
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        batch = (dir / "BUILD.BAT").string();
        // The temporary stream is closed at the end of this statement, so the batch file is
        // complete on disk before a test uses its path.
        std::ofstream(batch) << "exit 0\n";
        // Comes before the block is touched, so that the mark, flags and texts below land in the
        // private storage.
        blockStorage().makePrivate();
        block().setMark();
        block().clearFlags();
        // Known starting texts: a test that expects nothing to be handed over compares against
        // these two, since any write would replace them.
        block().setText(SharedBlock::EditorArgs, kSep + "/X" + kSep + "-m:3" + kSep + "MAP.WAD");
        block().setText(SharedBlock::RunParams, "BUILT MAP");
        startSession(document.document());
        pendingMessage().clear();
        ui::pendingMessage().clear();
        buildPlayHooks() = BuildPlayHooks{};
        // Reads `pwads` when it is called, so a test can change the list after SetUp and before
        // the hand-over.
        startupSteps().pwadNames = [this] { return pwads; };
    }
    // The hooks capture `this` and locals of the test body by reference. The locals are already
    // gone here, and the fixture follows, so the hooks must be dropped before anything can call
    // them.
    void TearDown() override {
        startupSteps().pwadNames = nullptr;
        buildPlayHooks() = BuildPlayHooks{};
        pendingMessage().clear();
        ui::pendingMessage().clear();
    }
    // A session past its start-up on map 7.
    static void startSession(doc::Document& d) {
        EditorStartup& s = d.editorState();
        // With start-up over, a hand-over has a map to care about and asks the save prompt; the
        // last test sets this flag again to show the opposite.
        s.startupIncomplete = false;
        s.configLoaded = false;
        s.mapNumber = 7;
        d.mapState().mapNumber = 7;
    }
    doc::ScopedDocument document;
    std::vector<std::string> pwads = {"MAP.WAD"};
};

// PWADs opened from an absolute directory come back as files, not options.
TEST_F(HandOverFixture, AbsolutePwadNamesSurviveTheRestart) {
    // A name starting with "/" would be read as an option on restart, so it is expected back with
    // "C:" in front. The relative name needs no prefix.
    pwads = {"/w/pwads\\MY MAP.WAD", "REL.WAD"};
    HandOverRequest r;
    r.flagText = "!SUSPEND";
    ASSERT_TRUE(handOverRequest(r));
    // The old options stay, with "-m:3" rewritten as "/M:3", while the old MAP.WAD gives way to
    // the names from `pwadNames`. "/P7" carries the current map number.
    EXPECT_EQ(block().text(SharedBlock::EditorArgs), "/Q" + kSep + "/P7" + kSep + "/L" + kSep + "/X" + kSep + "/M:3" +
                                                         kSep + "C:/w/pwads\\MY MAP.WAD" + kSep + "REL.WAD");
    EXPECT_FALSE(block().flag(SharedBlock::Build)) << "no program: nothing to run";
}

TEST_F(HandOverFixture, SuspendedHandOverWritesTheBlock) {
    bool released = false;
    buildPlayHooks().releaseStore = [&](bool) { released = true; };
    HandOverRequest r;
    r.program = batch;
    r.params = {"/w/my map", "BUILD", "7", "1", "2"};
    r.flagText = "!SUSPEND";
    ASSERT_TRUE(handOverRequest(r));
    EXPECT_TRUE(released);
    SharedBlock& b = block();
    EXPECT_EQ(b.text(SharedBlock::EditorArgs), "/Q" + kSep + "/P7" + kSep + "/L" + kSep + "/X" + kSep + "/M:3" + kSep +
                                                   "MAP.WAD");
    // In the command, a parameter with a blank gets single quotes, unlike the double quotes of the
    // game's parameter text; plain words stay bare.
    EXPECT_EQ(b.text(SharedBlock::RunParams), "/C " + batch + " '/w/my map' BUILD 7 1 2");
    EXPECT_TRUE(b.flag(SharedBlock::Build));
    EXPECT_FALSE(b.flag(SharedBlock::PlayMap));
    EXPECT_TRUE(b.flag(SharedBlock::Return));
}

// Restart arguments or a command too long for their fields: the user is
// told, and the block and the editing state are left as they were.
TEST_F(HandOverFixture, RequestsThatDoNotFitAreRefused) {
    // The first case overflows the restart arguments: ten names of 34 characters are 340 before
    // any separator. The second keeps those short and overflows the command with one word of 250
    // characters.
    struct Case {
        std::vector<std::string> pwads;
        std::string param;
    } cases[] = {
        {std::vector<std::string>(10, std::string(30, 'P') + ".WAD"), "X"},
        {{"MAP.WAD"}, std::string(250, 'W')},
    };
    for (const Case& c : cases) {
        pwads = c.pwads;
        bool released = false;
        buildPlayHooks().releaseStore = [&](bool) { released = true; };
        HandOverRequest r;
        r.program = batch;
        r.params = {c.param, "BUILD"};
        // If a request were wrongly accepted, this flag text would make the call return, and the
        // test would fail instead of ending the process.
        r.flagText = "!SUSPEND";
        EXPECT_NE(handOverProblem(r), "");
        EXPECT_FALSE(runProgram(r));
        // Shows the order inside runProgram: the fit is checked before the store is released,
        // because a released store could not serve an editor that goes on running.
        EXPECT_FALSE(released);
        EXPECT_EQ(pendingMessage().substr(0, 4), "Run\\");
        EXPECT_EQ(block().text(SharedBlock::RunParams), "BUILT MAP");
        EXPECT_EQ(block().text(SharedBlock::EditorArgs), kSep + "/X" + kSep + "-m:3" + kSep + "MAP.WAD");
        // Without this the second case could pass on the message left by the first.
        pendingMessage().clear();
    }
}

// Edit config and Load config file restart the editor on its map: the save
// prompt comes first, and its Cancel keeps the editor running as it was.
TEST_F(HandOverFixture, CancelledSavePromptHandsNothingOver) {
    int asked = 0;
    buildPlayHooks().savePrompt = [&] {
        ++asked;
        return false;
    };
    editConfig();
    loadConfigFile("OTHER.CFG");
    runInfo(document.document());
    // Each of the three commands asks exactly once and takes false as the end of the matter.
    // Giving loadConfigFile a name leaves the file chooser out of it.
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(block().flag(SharedBlock::Return));
    EXPECT_EQ(block().text(SharedBlock::RunParams), "BUILT MAP");
    EXPECT_EQ(block().text(SharedBlock::EditorArgs), kSep + "/X" + kSep + "-m:3" + kSep + "MAP.WAD");
}

// A case has one thing wrong, so its message shows which check stopped it. The last case passes
// the thing checks and is stopped when the build is prepared. In none of them may the block
// change.
TEST_F(HandOverFixture, PlayMapChecksBeforeAnythingElse) {
    struct Case {
        bool enabled;
        std::vector<int> things;
        unsigned options;
        int mapWad;
        std::string message;
    } cases[] = {
        {false, {1}, 0, 1, "Play map\\This function has been disabled."},
        {true, {2, 3}, 0, 1, "Run\\Missing Start-1 thing."},
        {true, {1, 11, 11, 11}, 1u << 7, 1, "Run\\At least 4 DeathMatch-starts required."},
        {true, {1}, 0, 0, "(text 109)"},  // the IWAD's own map is never built
    };
    for (const Case& c : cases) {
        // Each case on a map of its own.
        doc::ScopedDocument fresh;
        doc::Document& d = fresh.document();
        startSession(d);
        EditorStartup& s = d.editorState();
        s.config.playSkill = 3;
        s.config.playMapEnabled = c.enabled;
        s.config.playOptions = static_cast<std::uint16_t>(c.options);
        for (int t : c.things) {
            em_map::Thing th;
            th.type = static_cast<std::int16_t>(t);
            d.store().addThing(th);
        }
        // 0 is the IWAD and 1 a PWAD here; 255, in the next test, is a map that belongs to no WAD.
        d.mapState().mapWad = c.mapWad;
        pendingMessage().clear();
        playMap(d);
        EXPECT_EQ(pendingMessage(), c.message);
        EXPECT_FALSE(block().flag(SharedBlock::PlayMap));
        EXPECT_EQ(block().text(SharedBlock::RunParams), "BUILT MAP");
    }
}

// A new map belongs to no WAD: F9 saves it first (the save asks for a
// PWAD); when that save does not happen, nothing is built.
TEST_F(HandOverFixture, NewMapIsSavedBeforeItIsBuilt) {
    int saves = 0;
    buildPlayHooks().saveMap = [&] {
        ++saves;
        return false;
    };
    document.document().mapState().mapWad = 255;
    // Not modified, so the save that is counted below can come only from the map having no WAD.
    document.document().mapState().modified = false;
    buildMap(document.document(), false);
    EXPECT_EQ(saves, 1);
    // A save that did not happen ends the build quietly: buildMap adds no message of its own.
    EXPECT_EQ(pendingMessage(), "");
    EXPECT_FALSE(block().flag(SharedBlock::Return));
    EXPECT_EQ(block().text(SharedBlock::RunParams), "BUILT MAP");
}

// A hand-over the running editor cannot put off (the texture and patch data
// rebuilds) still asks the save prompt first, again after Cancel, and only
// then ends the editor for the launcher.
TEST_F(HandOverFixture, DataRebuildAsksTheSavePromptUntilAnswered) {
    int asked = 0;
    buildPlayHooks().savePrompt = [&] {
        ++asked;
        // The exit test runs its statement in a child process, whose changes to `asked` never
        // reach this one. The text on stderr is what proves that the prompt came twice, first
        // answered with Cancel and then with true.
        std::fprintf(stderr, "prompt %d\n", asked);
        return asked == 2;
    };
    EXPECT_EXIT(handOver(batch, "MAKETEXTURE TARVO.CFG X.TIX", "!NOWAD"), ::testing::ExitedWithCode(0),
                "prompt 1\nprompt 2\n");
    document.document().editorState().startupIncomplete = true;  // at start-up there is no map to save
    asked = 0;
    // The pattern demands an empty stderr: the prompt hook is still set, so one call to it would
    // print a line and fail the match.
    EXPECT_EXIT(handOver(batch, "REBUILD", "!NOWAD"), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
