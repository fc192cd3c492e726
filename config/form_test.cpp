/*
 * Drives the configuration form with scripted keys, then checks the screen text, the session and
 * the files on disk. The fixture's run() builds a Form on the shared Session, feeds it a KeyList,
 * copies the screen and the current item, and closes the text screen. The Session outlives the
 * Form, so a test can run several forms in a row: edits, the add list and the search position
 * carry over, while the selection starts at item 5 again. A list with no Escape that succeeds ends
 * in EndOfInput, which lets a test stop at any point. Rows count from 1, columns from 0.
 */
#include "config/form.h"

#include <cstring>

#include "config/config_testing.h"
#include "platform/textscreen.h"

namespace tarvocfg {
namespace {

using namespace tarvocfg::testing;
namespace ts = platform::textscreen;

// Row 2 takes two getline calls and returns the second line; row 0 gives an empty string.
std::string rowOf(const std::string& screen, int row) {
    std::istringstream in(screen);
    std::string line;
    for (int i = 0; i < row; ++i) std::getline(in, line);
    return line;
}

// Takes the whole object, including the room behind a short string, so a comparison also catches a
// change in bytes that no field shows.
std::string bytesOf(const tarvo::ConfigRecord& c) { return std::string(reinterpret_cast<const char*>(&c), sizeof c); }

class FormTest : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // Fixes the names the tests look for on disk: the record goes to MINE.CFG and the add list
        // to MINE.ADD.
        s.configName = "MINE.CFG";
    }
    // Takes the list by reference so that the caller can see afterwards which keys were left
    // unread. Screen and item are copied before the text screen is closed and before the Form goes
    // out of scope.
    Form::Leave run(KeyList& keys) {
        Form form(s, [&keys] { return keys.next(); });
        const Form::Leave leave = form.run();
        screen = ts::text();
        item = form.item();
        ts::close();
        return leave;
    }
    std::string row(int r) const { return rowOf(screen, r); }
    // A configuration whose directories are all good.
    void ready() {
        // The PWAD directory keeps its default, which does not stop Escape from saving.
        gameDir("game", "DOOM2.WAD");
        stdfs::create_directories("data");
        s.config.gameDirectory.assign("game");
        s.config.dataDirectory.assign("data");
        s.config.gameEngine = tarvo::kEngineDoom2;
    }
    Session s;
    std::string screen;
    int item = 0;
};

// Walks down items 5 to 20, crosses to 27 and climbs back to 21, so the expected record below
// depends on the exact order of the items. An added or moved item shifts the keys that follow it.
TEST_F(FormTest, EveryItemIsEditedAndTheRecordIsWrittenByteForByte) {
    gameDir("game", "DOOM2.WAD");
    write("game/mydoom", "#!/bin/sh\n");
    stdfs::permissions("game/mydoom", stdfs::perms::owner_all);
    stdfs::create_directories("data");
    stdfs::create_directories("pwads");
    write("EXTRA.WAD", "PWAD");
    const auto down = keys::kDown, up = keys::kUp;
    std::string first, box, last;
    KeyList k;
    // A shot copies the screen when the form reaches that place in the list, here before the first
    // key.
    k.shot(first);
    k.enter().text("game").enter().key(down);              // 5
    k.enter().text("data").enter().key(down);              // 6
    k.enter().text("pwads").enter().key(down);             // 7
    k.enter().text("mydoom").enter().key(down);            // 8
    k.enter().text("-iwad DOOM2.WAD -file").enter().key(down);  // 9
    k.text("+").key(down).text("-").key(down);             // 10, 11
    k.enter().key(down);                                   // 12: nothing to change
    k.key(keys::kInsert).text("EXTRA").enter().key(down);  // 13
    // Enter on items 14, 15, 18 and 19, "+" on 16 and "-" on 17, so all three keys are tried on
    // the yes/no items.
    k.enter().key(down).enter().key(down).text("+").key(down).text("-").key(down).enter().key(down).enter();
    k.key(down).enter().shot(box).text("x");                // 20: the box, closed by a key
    k.key(keys::kRight).enter();                           // 27: nothing
    // Each turn moves up first and then presses Enter, so the six turns change 26, 25, 24, 23, 22
    // and 21, and the marker ends on 21, Startup text.
    for (int i = 0; i < 6; ++i) k.key(up).enter();         // 26 .. 21
    k.shot(last).key(keys::kEscape);
    ASSERT_EQ(run(k), Form::Leave::Saved);

    tarvo::ConfigRecord want = tarvo::defaultConfig();
    want.gameDirectory.assign("game");
    want.gameEngine = tarvo::kEngineDoom2;
    want.dataDirectory.assign("data");
    want.pwadDirectory.assign("pwads");
    // "mydoom" covers the six characters "DOOM2." and leaves "EXE" behind it. Both assignments are
    // needed, or the byte comparison would fail on that remainder.
    want.gameExecutable.assign("DOOM2.EXE");  // the room behind the text keeps what was there
    want.gameExecutable.assign("mydoom");
    want.gameParameters.assign("-iwad DOOM2.WAD -file");
    // An index i stands for the size 2^(i-1). One "+" takes the grid from 64 (7) to 128 (8), and
    // one "-" takes the snap size to 4 (3).
    want.gridSizeIndex = 8;
    want.snapSizeIndex = 3;
    want.autoLoadLatestPwad = want.swapMouseButtons = want.reversePanning = want.proMode = 1;
    want.playMapEnabled = want.noFullScreenEdit = 0;
    want.assumeCorrectPwads = want.fullPwadPatchScan = want.verifyOperations = want.startupText = 0;
    want.listDirectories = want.pickTexturesFromViewer = 1;
    const std::string file = read("MINE.CFG");
    // Stops the test on a short file, because the offsets below would read past its end.
    ASSERT_EQ(file.size(), 479u);
    EXPECT_EQ(file, bytesOf(want));
    // The layout itself, at a few offsets.
    EXPECT_EQ(file.substr(163, 5), std::string("\x04game"));
    // The literal is split because 'd' and 'a' are hex digits and would be read as part of the \x
    // escape; the 'g' of "game" above is not. The length byte at 214 lies 51 after the one at 163:
    // one length byte and 50 characters.
    EXPECT_EQ(file.substr(214, 5), std::string("\x04" "data"));
    EXPECT_EQ(file[329], 2);
    EXPECT_EQ(file[320], 8);
    EXPECT_EQ(file[321], 3);
    EXPECT_EQ(file.substr(409, 8), std::string("BIGDOOR2"));
    EXPECT_EQ(read("MINE.ADD"), "EXTRA.WAD\n");

    EXPECT_EQ(rowOf(first, 2), "                       Tarvo v1.40 Configuration Utility");
    EXPECT_EQ(rowOf(first, 3), "                             config file: MINE.CFG");
    EXPECT_EQ(rowOf(first, 5), "  -> Game directory    D");
    EXPECT_EQ(rowOf(first, 10), "     Grid size              64         8,16,32,64,128");
    EXPECT_EQ(rowOf(first, 13), "     Load WADs              none  (press INSERT to add a line)");
    EXPECT_EQ(rowOf(first, 14), "     [-]  Auto-load latest PWAD           [x]  Startup text");
    EXPECT_EQ(rowOf(first, 23), "      The directory where DOOM/DOOM2/HERETIC is located on the hard drive.");
    EXPECT_EQ(rowOf(first, 25), " Use arrow to move, PG-UP/DN, CTRL-ENTER:scan, ENTER:edit       ESC Save & quit");

    EXPECT_NE(box.find("System Information"), std::string::npos) << box;
    EXPECT_NE(box.find("(VGA availible)"), std::string::npos) << box;
    EXPECT_NE(box.find("FILE: MINE.CFG"), std::string::npos) << box;
    EXPECT_NE(box.find("using: DOOM2"), std::string::npos) << box;
    EXPECT_NE(box.find("files will be made"), std::string::npos) << box;
    EXPECT_NE(box.find("directories exist"), std::string::npos) << box;

    EXPECT_EQ(rowOf(last, 5), "     DOOM2 directory   D    game");
    EXPECT_EQ(rowOf(last, 8), "     DOOM2 executable       mydoom");
    EXPECT_EQ(rowOf(last, 10), "     Grid size              128        8,16,32,64,128");
    EXPECT_EQ(rowOf(last, 11), "     Snap size              4          1,2,4,8,16,32");
    EXPECT_EQ(rowOf(last, 13), "     Load WADs         1/1  EXTRA.WAD");
    EXPECT_EQ(rowOf(last, 14), "     [x]  Auto-load latest PWAD        -> [-]  Startup text");
    EXPECT_EQ(rowOf(last, 19), "     [-]  No editing in full-screen       [-]  Assume \"correct\" PWADs");
    EXPECT_EQ(rowOf(last, 22), "                   If on, Tarvo will report startup progress.");
}

// Items 5 to 20 run down the left and 21 to 27 stand beside 14 to 20, so Right adds 7 and Left
// takes it away. Up from 5 wraps to 27 and Down from 27 wraps to 5. '.' and ',' act as Down and
// Up: two steps down and one up end on 6.
TEST_F(FormTest, CursorKeysMoveBetweenTheItems) {
    using K = std::vector<std::uint16_t>;
    const auto d = keys::kDown, u = keys::kUp, l = keys::kLeft, r = keys::kRight;
    // K(9, d) with round brackets means nine Down keys, 5 to 14; in braces it would be a list of
    // two keys.
    const std::vector<std::pair<K, int>> cases = {
        {{u}, 27},
        {{u, d}, 5},
        {{'.', '.', ','}, 6},
        {K(9, d), 14},
        {[&] { K k(9, d); k.push_back(r); return k; }(), 21},
        {[&] { K k(10, d); k.push_back(r); k.push_back(l); return k; }(), 15},
        {[&] { K k(14, d); k.push_back(r); return k; }(), 26},
        {{u, l, l}, 20},
        {{l, r}, 5},
    };
    for (const auto& [keys, want] : cases) {
        KeyList k;
        for (auto key : keys) k.key(key);
        EXPECT_EQ(run(k), Form::Leave::EndOfInput);
        EXPECT_EQ(item, want) << keys.size();
    }
}

// Nine Downs reach 14 and Right goes to 21. Left does not lead back from there, although it does
// from 22 to 15 in the cases above.
TEST_F(FormTest, LeftOnStartupTextStays) {
    KeyList k;
    for (int i = 0; i < 9; ++i) k.key(keys::kDown);
    k.key(keys::kRight).key(keys::kLeft);
    run(k);
    EXPECT_EQ(item, 21);
    // Items 14 and 21 share row 14, so both marker places are checked: the left one must be blank
    // and the arrow must stand at column 39.
    EXPECT_EQ(row(14).substr(0, 5), "     ");
    EXPECT_EQ(row(14).substr(39, 2), "->");
}

// Five Downs reach the grid size on item 10. "+" on the last index, 8 (128), goes to 4 (8), and
// "-" on the first snap index, 1 (size 1), goes to 6 (32).
TEST_F(FormTest, GridAndSnapSizesWrapRound) {
    s.config.gridSizeIndex = 8;
    s.config.snapSizeIndex = 1;
    KeyList k;
    for (int i = 0; i < 5; ++i) k.key(keys::kDown);
    k.text("+").key(keys::kDown).text("-");
    run(k);
    EXPECT_EQ(row(10).substr(28, 3), "8  ");
    EXPECT_EQ(row(11).substr(28, 3), "32 ");
    // No Escape was sent, yet the session holds the new values: the form edits the session's
    // record directly and saving only writes it out.
    EXPECT_EQ(s.config.gridSizeIndex, 4);
    EXPECT_EQ(s.config.snapSizeIndex, 6);
}

// The refused Escape leaves the form running, so the list runs dry and no file appears. The second
// run fills in the directory on the same session and the same key then saves.
TEST_F(FormTest, EscapeWithAnEmptyDirectoryKeepsTheFormOpen) {
    ready();
    s.config.dataDirectory.assign("");
    KeyList k;
    k.key(keys::kEscape);
    EXPECT_EQ(run(k), Form::Leave::EndOfInput);
    EXPECT_EQ(row(25), "                            Missing directory entry.");
    EXPECT_FALSE(stdfs::exists("MINE.CFG"));

    KeyList again;
    again.key(keys::kDown).enter().text("data").enter().key(keys::kEscape);
    EXPECT_EQ(run(again), Form::Leave::Saved);
    EXPECT_EQ(read("MINE.CFG").substr(214, 5), std::string("\x04" "data"));
}

// 0x2E03 is Ctrl-C: scan code 2E, character 03. It ends the run with the same result as running
// out of keys, so the unread Escape is what tells the two apart.
TEST_F(FormTest, CtrlCLeavesWithoutSaving) {
    ready();
    KeyList k;
    k.key(keys::kDown).enter().text("data").enter().key(0x2E03).key(keys::kEscape);
    EXPECT_EQ(run(k), Form::Leave::EndOfInput);
    EXPECT_FALSE(k.empty()) << "the Escape after it was never read";
    EXPECT_FALSE(stdfs::exists("MINE.CFG"));
}

TEST_F(FormTest, AFailedSaveWaitsForAKeyAndKeepsTheFormOpen) {
    ready();
    s.configName = "ADIR.CFG";
    // A directory with the configuration's own name makes the save fail.
    stdfs::create_directories("ADIR.CFG");
    std::string failed;
    KeyList k;
    // The "x" is used up by the error message; after it the key help is back on row 25.
    k.key(keys::kEscape).shot(failed).text("x");
    EXPECT_EQ(run(k), Form::Leave::EndOfInput);
    EXPECT_EQ(rowOf(failed, 25), "                           Error saving config file!");
    EXPECT_EQ(row(25).substr(0, 20), " Use arrow to move, ");
}

// The key that closes the box decides: Enter returns to the form, another key saves and leaves
// although the PWAD directory is still missing.
TEST_F(FormTest, AnUnfitSystemShowsTheBoxAtEscape) {
    ready();
    s.config.pwadDirectory.assign("gone");
    std::string box;
    KeyList k;
    k.key(keys::kEscape).shot(box).enter();
    EXPECT_EQ(run(k), Form::Leave::EndOfInput) << "ENTER after the box goes back to the form";
    EXPECT_NE(box.find("Invalid PWAD dir"), std::string::npos) << box;
    EXPECT_NE(box.find("Press any key to continue..."), std::string::npos) << box;
    KeyList leave;
    leave.key(keys::kEscape).text("q");
    EXPECT_EQ(run(leave), Form::Leave::Saved) << "another key leaves";
    EXPECT_TRUE(stdfs::exists("MINE.CFG"));
}

// The cases share one session, which works because a refused entry must leave the record and the
// add list as they were.
TEST_F(FormTest, TypedEntriesAreCheckedAndTheOldValueStays) {
    ready();
    stdfs::create_directories("empty");
    write("game/readme.txt", "x");
    struct Case {
        int down;
        const char* typed;
        bool insert;
        const char* message;
    };
    // The first number counts Downs from item 5, so 3 is the executable (8) and 8 the add list
    // (13). "empty" and "readme.txt" do exist, so they are refused for what they are and not as
    // missing.
    const Case cases[] = {
        {0, "nowhere", false, "Invalid directory"},
        {0, "empty", false, "DOOM/DOOM-II/HERETIC not found in empty"},
        {1, "nowhere", false, "Invalid directory"},
        {3, "nothing", false, "Not found: nothing.EXE"},
        {3, "readme.txt", false, "Game name must be *.EXE or *.BAT"},
        {4, "-file a.wad -warp 1", false, "-FILE <filename[s]> must be the last parameter"},
        {8, "NOPE", true, "NOPE.WAD not found."},
    };
    for (const Case& c : cases) {
        const std::string before = bytesOf(s.config);
        KeyList k;
        for (int i = 0; i < c.down; ++i) k.key(keys::kDown);
        k.key(c.insert ? keys::kInsert : keys::kEnter).text(c.typed).enter();
        run(k);
        // Strips the centring blanks. An empty row would make substr throw, so a missing message
        // cannot pass.
        EXPECT_EQ(row(25).substr(row(25).find_first_not_of(' ')), c.message) << c.typed;
        EXPECT_EQ(bytesOf(s.config), before) << c.typed;
        EXPECT_TRUE(s.addList.empty());
    }
}

TEST_F(FormTest, AnEmptyDirectoryEntryTakesTheCurrentDirectory) {
    KeyList k;
    k.key(keys::kDown).enter().enter();
    run(k);
    const std::string here = stdfs::current_path().string();
    // A path of more than 50 characters does not fit the field, and "." is stored in its place.
    EXPECT_EQ(s.config.dataDirectory.str(), here.size() <= 50 ? here : std::string("."));
    EXPECT_TRUE(s.rebuild);
}

// One typed directory sets the engine, textures, executable name, item label and both message
// rows, all from the HERETIC.WAD found in it.
TEST_F(FormTest, HereticReplacesTheConstructionTextures) {
    gameDir("her", "HERETIC.WAD");
    KeyList k;
    k.enter().text("her").enter();
    run(k);
    EXPECT_EQ(s.config.engine(), tarvo::kEngineHeretic);
    EXPECT_EQ(s.config.doorTexture.str(), "DOORSTON");
    EXPECT_EQ(s.config.telePadFlat.str(), "FLTTELE1");
    EXPECT_EQ(s.config.gameExecutable.str(), "HERETIC.EXE");
    EXPECT_EQ(row(5).substr(0, 23), "  -> HERETIC directory ");
    EXPECT_EQ(row(22), "                               HERETIC detected.");
    EXPECT_EQ(row(25), "                            Using HERETIC data set.");
}

TEST_F(FormTest, InsertCreatesADirectory) {
    ready();
    KeyList k;
    std::string asking;
    k.key(keys::kDown).key(keys::kInsert).shot(asking).text("NEWDATA").enter();
    run(k);
    EXPECT_TRUE(stdfs::is_directory("NEWDATA"));
    EXPECT_EQ(s.config.dataDirectory.str(), "NEWDATA");
    EXPECT_TRUE(s.rebuild);
    EXPECT_NE(rowOf(asking, 25).find("Enter new directory name to create in /"),
              std::string::npos);

    struct Case {
        int down;
        const char* name;
        const char* message;
        const char* pwadDir;
    };
    // The PWAD directory is made under the game directory, so "PW" becomes game/PW. The second
    // case finds it there already, and "no/such" fails because its parent "no" does not exist;
    // both leave the field at game/PW.
    const Case cases[] = {
        {2, "PW", "", "game/PW"},
        {2, "PW", "Directory already exists.", "game/PW"},
        {2, "no/such", "Error creating directory.", "game/PW"},
    };
    for (const Case& c : cases) {
        KeyList more;
        for (int i = 0; i < c.down; ++i) more.key(keys::kDown);
        more.key(keys::kInsert).text(c.name).enter();
        run(more);
        EXPECT_EQ(s.config.pwadDirectory.str(), c.pwadDir) << c.name;
        if (*c.message) EXPECT_NE(row(25).find(c.message), std::string::npos) << row(25);
    }
    EXPECT_TRUE(stdfs::is_directory("game/PW"));
}

TEST_F(FormTest, TheAddListTakesSevenPwads) {
    ready();
    KeyList k;
    for (int i = 0; i < 8; ++i) k.key(keys::kDown);
    for (int i = 1; i <= 7; ++i) {
        write("P" + std::to_string(i) + ".WAD", "PWAD");
        k.key(keys::kInsert).text("P" + std::to_string(i)).enter();
    }
    // No name follows this INSERT: with seven entries it opens no prompt, and the next keys move
    // through the list.
    k.key(keys::kInsert);
    std::string seventh;
    // The newest entry, 7, is selected, so two PageUps show 5.
    k.key(keys::kPageUp).key(keys::kPageUp).shot(seventh);
    run(k);
    ASSERT_EQ(s.addList.size(), 7u) << "the eighth INSERT did nothing";
    EXPECT_EQ(read("MINE.ADD"), "P1.WAD\nP2.WAD\nP3.WAD\nP4.WAD\nP5.WAD\nP6.WAD\nP7.WAD\n");
    EXPECT_EQ(rowOf(seventh, 13), "  -> Load WADs         5/7  P5.WAD");
    // ENTER with nothing typed takes the selected PWAD off.
    KeyList off;
    // The new Form selects entry 1 again, so it is P1.WAD that goes.
    for (int i = 0; i < 8; ++i) off.key(keys::kDown);
    off.enter().enter();
    run(off);
    EXPECT_EQ(s.addList.size(), 6u);
    EXPECT_EQ(read("MINE.ADD").find("P1.WAD"), std::string::npos);
}

// The preferred game and the number of the last copy found outlive the Form, so a repeated search
// goes on from copy 1 in disk/a/games to copy 2 in disk/b. Changing the preference starts again at
// the first copy.
TEST_F(FormTest, SearchFindsTheNextCopyOfTheGame) {
    s.searchRoot = (root_ / "disk").string();
    gameDir("disk/a/games", "doom2.wad");
    gameDir("disk/b", "DOOM2.WAD");
    gameDir("disk/c", "DOOM.WAD");
    std::string searching;
    KeyList k;
    k.key(keys::kPageDown).shot(searching).key(keys::kCtrlEnter);
    run(k);
    EXPECT_NE(rowOf(searching, 25).find("search for DOOM-II"), std::string::npos);
    EXPECT_EQ(s.config.gameDirectory.str(), "disk/a/games");
    EXPECT_EQ(s.config.engine(), tarvo::kEngineDoom2);
    // The preference "2" stands at column 23 and the number of the copy found at column 25.
    EXPECT_EQ(row(5).substr(23, 3), "2 1");

    KeyList next;
    next.key(0x2106);  // Ctrl-F, as terminals can send it
    run(next);
    EXPECT_EQ(s.config.gameDirectory.str(), "disk/b");
    KeyList doomFirst;
    doomFirst.key(keys::kPageUp).key(keys::kCtrlEnter);
    run(doomFirst);
    EXPECT_EQ(s.config.gameDirectory.str(), "disk/c") << "DOOM.WAD first, its first copy";
    EXPECT_EQ(s.config.engine(), tarvo::kEngineDoom);
    KeyList stopped;
    // A stopped search gives the same message as one without a hit and keeps the directory already
    // set.
    s.stopRequested = [] { return true; };
    stopped.key(keys::kCtrlEnter);
    run(stopped);
    EXPECT_EQ(s.config.gameDirectory.str(), "disk/c");
    EXPECT_EQ(row(25), "                    DOOM/DOOM-II/HERETIC not found in PATH.");
}

}  // namespace
}  // namespace tarvocfg
