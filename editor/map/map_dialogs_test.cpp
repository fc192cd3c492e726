/*
 * Runs the map dialogs against scripted input and checks what they return, draw and leave behind.
 * A test passes startScreen a script of pointer moves, clicks, keys and waits, then calls the
 * dialog, which uses the script up as it polls. An F1 in the script calls the help hook set by
 * onHelp while the box is still open, and that is where sizes and pixels are looked at. The map
 * state is shared by the whole program, so tests that depend on it set it first. The chooser tests
 * work on small files in directories under TARVO_TEST_TMP.
 */
#include "editor/map/map_dialogs.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/wad.h"
#include "editor/map/em_map.h"
#include "editor/ui/ui_testing.h"

using ui::testing::countColour;
using ui::testing::startScreen;

namespace {

void onHelp(std::function<void(const std::string&)> look) { ui::hooks().help = std::move(look); }

// A save context with no WAD list: any attempt to create a PWAD is counted.
struct Saver {
    int added = 0;
    em_map::SaveContext ctx;
    explicit Saver(em_map::Game game = em_map::Game::Doom2) {
        ctx.game = game;
        // The lambda keeps this object's address, so a Saver must stay where it was built; a copy
        // would go on counting in the original.
        ctx.addPwad = [this](const std::string&) {
            ++added;
            return -1;
        };
    }
};

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

}  // namespace

TEST(OpenMapGrid, ClickingMap03ReturnsMap3FromItsPwad) {
    std::array<int, 33> table{};
    // Map 3 comes from WAD 1 and the other maps from WAD 0, so the wad checked below cannot be
    // right by default.
    table[3] = 1;
    const em_map::OpenMapGrid grid = em_map::mapGrid(table, 100, false, 0, 255);
    // Column 1, row 3: (302, 185)-(348, 196). The pointer rests there first
    // so the hover line shows the map and its PWAD.
    startScreen("mouse " + at(320, 190) + "\nwait 2\nkey F1\nkey Esc\nclick " + at(320, 190) + "\n");
    int boxTop = -1, boxLeft = -1, hover = 0, buttonsDrawn = 0;
    onHelp([&](const std::string&) {
        boxTop = ui::currentBox().top;
        boxLeft = ui::currentBox().left;
        hover = countColour(290, 324, 460, 347, 15);
        buttonsDrawn = static_cast<int>(ui::buttons().size());
    });
    mapDialogs::GridText text;
    text.title = [](int n) { return n == 3 ? std::string("Third") : std::string(); };
    text.shortName = [](int w) { return w == 1 ? std::string("..\\ONE.WAD") : std::string("..\\IWAD.WAD"); };
    const em_map::GridButton* b = mapDialogs::chooseFromGrid(grid, text);
    ASSERT_NE(b, nullptr);  // Escape was ignored: no map is loaded
    EXPECT_EQ(b->mapNumber, 3);
    EXPECT_EQ(b->wad, 1);
    EXPECT_EQ(boxTop, 110);
    EXPECT_EQ(boxLeft, 270);  // the grid's own place, not the centred 268
    // 32 maps and "other"; a "cancel" button would make it 34.
    EXPECT_EQ(buttonsDrawn, 33);
    EXPECT_GT(hover, 30);
    EXPECT_EQ(ui::openBoxes(), 0);
}

TEST(OpenMapGrid, EpisodeGridChoosesAndEscapeCancelsWhenAMapIsLoaded) {
    std::array<int, 33> table{};
    const em_map::OpenMapGrid loaded = em_map::episodeGrid(table, 100, true, 1, 0);
    // E2M3: column 2 at x 352..398, row 3 at y 185..196.
    startScreen("click " + at(370, 190) + "\n");
    // The empty GridText has no title or short-name function, so the hover text goes through the
    // empty-string fallbacks.
    const em_map::GridButton* b = mapDialogs::chooseFromGrid(loaded, {});
    ASSERT_NE(b, nullptr);
    // Nine maps to an episode: E2M3 is (2 - 1) * 9 + 3 = 12.
    EXPECT_EQ(b->mapNumber, 12);
    EXPECT_EQ(b->wad, 0);
    startScreen("key Esc\n");
    EXPECT_EQ(mapDialogs::chooseFromGrid(loaded, {}), nullptr);
    // Without a loaded map the box ends 15 pixels higher.
    const em_map::OpenMapGrid fresh = em_map::episodeGrid(table, 100, false, 0, 255);
    startScreen("key F1\nclick " + at(320, 160) + "\n");
    ui::Box shown;
    onHelp([&](const std::string&) { shown = ui::currentBox(); });
    b = mapDialogs::chooseFromGrid(fresh, {});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mapNumber, 1);
    // The box stands where the grid says: (270, 110)-(470, 325).
    EXPECT_EQ(shown.left, 270);
    EXPECT_EQ(shown.right, 470);
    EXPECT_EQ(shown.top, 110);
    EXPECT_EQ(shown.bottom, 325);
}

TEST(SavePrompt, NoGoesOnWithoutWritingEscapeStaysAndEnterAsksForAName) {
    // Starts from a fresh state, so that modified is the only thing set and the map belongs to no
    // WAD.
    em_map::mapState() = em_map::MapState{};
    em_map::mapState().modified = true;
    Saver s;
    startScreen("key F1\nkey N\n");
    std::string title;
    int width = 0;
    onHelp([&](const std::string&) { width = ui::currentBox().right - ui::currentBox().left; });
    EXPECT_TRUE(mapDialogs::savePrompt(s.ctx));
    EXPECT_EQ(width, 230);
    EXPECT_EQ(s.added, 0);

    startScreen("key Esc\n");
    EXPECT_FALSE(mapDialogs::savePrompt(s.ctx));
    EXPECT_EQ(s.added, 0);

    // Enter saves: a map without a WAD goes to Save as PWAD's name prompt,
    // where Escape cancels.
    startScreen("key Enter\nwait 2\nkey F1\nkey Esc\n");
    // This time the hook keeps the help keyword as well, which tells the name prompt from the save
    // prompt before it.
    onHelp([&](const std::string& keyword) {
        title = keyword;
        width = ui::currentBox().right - ui::currentBox().left;
    });
    EXPECT_FALSE(mapDialogs::savePrompt(s.ctx));
    EXPECT_EQ(title, "entering strings");
    // 272 pixels against the save prompt's 230, so it was the second box that was measured.
    EXPECT_EQ(width, 8 * 30 + 32);
    EXPECT_EQ(s.added, 0);
    // A save given up at the name prompt must not mark the map as saved.
    EXPECT_TRUE(em_map::mapState().modified);
    EXPECT_EQ(ui::openBoxes(), 0);
}

TEST(SaveBoxes, WarningDrawsItsLinesAndSAnswersSaveAs) {
    em_map::SaveBox box;
    box.title = "Save warning";
    box.width = 300;
    box.height = 125;
    // The empty first line takes the row at top + 24, so the two texts fall in the strip from top
    // + 36 to top + 60 where white pixels are counted.
    box.lines = {"", "First line of the warning.", "Second line."};
    startScreen("key F1\nkey S\n");
    int white = 0;
    onHelp([&](const std::string&) {
        const ui::Box b = ui::currentBox();
        EXPECT_EQ(b.bottom - b.top, 125);
        white = countColour(b.left + 12, b.top + 36, b.right - 12, b.top + 60, 15);
    });
    EXPECT_EQ(mapDialogs::showSaveBox(box), em_map::Answer::SaveAs);
    EXPECT_GT(white, 100);
    box.buttons = em_map::SaveBox::Buttons::OkCancel;
    startScreen("key Esc\n");
    EXPECT_EQ(mapDialogs::showSaveBox(box), em_map::Answer::Cancel);
    startScreen("key Enter\n");
    EXPECT_EQ(mapDialogs::showSaveBox(box), em_map::Answer::Ok);
}

TEST(RenameMap, NumberBoxesChangeTheMapNumber) {
    struct Case {
        em_map::Game game;
        const char* typed;
        int expected;
    };
    // For Doom the digits are episode and map: "39" is (3 - 1) * 9 + 9 = 27 and "12" is 2. "33"
    // for Doom II, which ends at 32, and "40" for Heretic are refused, so the number stays 5.
    const Case cases[] = {
        {em_map::Game::Doom2, "7", 7},   {em_map::Game::Doom2, "33", 5}, {em_map::Game::Doom, "39", 27},
        {em_map::Game::Doom, "12", 2},   {em_map::Game::Heretic, "40", 5},
    };
    for (const Case& c : cases) {
        // Set again for each case, so a refused entry shows as 5; no accepted entry in the table
        // leads to 5.
        em_map::mapState().mapNumber = 5;
        Saver s(c.game);
        startScreen(std::string("text ") + c.typed + "\nkey Enter\n");
        mapDialogs::renameMap(s.ctx);
        EXPECT_EQ(em_map::mapState().mapNumber, c.expected) << c.typed;
    }
    // Escape leaves it.
    em_map::mapState().mapNumber = 5;
    Saver s;
    startScreen("text 9\nkey Esc\n");
    mapDialogs::renameMap(s.ctx);
    EXPECT_EQ(em_map::mapState().mapNumber, 5);
}

TEST(FileChooser, ChoosesTheEntryUnderThePointerAndDeletesAfterYes) {
    const std::filesystem::path dir = std::filesystem::path(TARVO_TEST_TMP) / "chooser";
    // Files left by an earlier run would shift the entries and change the box's width.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* name : {"AAA.WAD", "BBB.WAD"}) std::ofstream(dir / name) << "PWAD";
    // With no sortByTime the chooser sorts by name, which puts AAA.WAD at entry 0 and BBB.WAD at
    // entry 1.
    mapDialogs::ChooserOptions o;
    o.directory = dir.string();
    // Two entries: one column, 150 x 430 centred on (368, 240).
    const int left = 368 - 75, top = 25;
    // The offsets of 20 and 5 move the pointer from the text's corner to well inside the entry:
    // for entry 1 that is (323, 66).
    const int bx = mapDialogs::chooserEntryX(left, 1) + 20, by = mapDialogs::chooserEntryY(top, 1) + 5;
    startScreen("key F1\nmouse " + at(bx, by) + "\nwait 2\nkey Enter\n");
    int width = 0, boxTop = 0;
    onHelp([&](const std::string&) {
        width = ui::currentBox().right - ui::currentBox().left;
        boxTop = ui::currentBox().top;
    });
    EXPECT_EQ(mapDialogs::fileChooser(o), wad::joinPath(o.directory, "BBB.WAD"));
    EXPECT_EQ(width, 150);
    EXPECT_EQ(boxTop, top);

    startScreen("key Esc\n");
    EXPECT_EQ(mapDialogs::fileChooser(o), "");

    // Backspace on the first entry, " No " keeps it; then Yes deletes it.
    const int ax = mapDialogs::chooserEntryX(left, 0) + 20, ay = mapDialogs::chooserEntryY(top, 0) + 5;
    // After " No " the chooser builds its box again with the pointer still on the first entry, so
    // the second Backspace meets the same file. Once it is deleted, Escape leaves with an empty
    // result.
    startScreen("mouse " + at(ax, ay) + "\nwait 2\nkey Backspace\nkey N\nwait 2\n" +
                "key Backspace\nkey Y\nwait 2\nkey Esc\n");
    EXPECT_EQ(mapDialogs::fileChooser(o), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "AAA.WAD"));
    EXPECT_TRUE(std::filesystem::exists(dir / "BBB.WAD"));
    EXPECT_EQ(ui::openBoxes(), 0);
}

TEST(OpenMapFile, CancelAtTheSavePromptOrInTheChooserLoadsNothing) {
    rescinfo::WadList list;
    em_map::mapState() = em_map::MapState{};
    // A number that no step here sets again, so finding 4 at the end shows that no map was loaded.
    em_map::mapState().mapNumber = 4;
    em_map::mapState().modified = true;
    Saver s;
    const std::filesystem::path dir = std::filesystem::path(TARVO_TEST_TMP) / "openfile";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ONE.WAD") << "PWAD";
    mapDialogs::ChooserOptions o;
    o.directory = dir.string();
    // Escape at the save prompt: no chooser opens.
    int chooserOpened = 0;
    // The F1 after Escape is there for a chooser opened by mistake: it would be read in that box
    // and counted.
    startScreen("key Esc\nkey F1\n");
    const auto countChooser = [&](const std::string&) {
        // The chooser is known by its height of 430, so help called from another box, or with none
        // open, adds nothing.
        chooserOpened += ui::openBoxes() > 0 && ui::currentBox().bottom - ui::currentBox().top == 430;
    };
    onHelp(countChooser);
    EXPECT_FALSE(mapDialogs::openMapFile(s.ctx, list, o));
    EXPECT_EQ(chooserOpened, 0);
    // " No " at the prompt, then Escape in the chooser.
    startScreen("key N\nwait 2\nkey F1\nkey Esc\n");
    onHelp(countChooser);
    EXPECT_FALSE(mapDialogs::openMapFile(s.ctx, list, o));
    EXPECT_EQ(chooserOpened, 1);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(em_map::mapState().mapNumber, 4);
    EXPECT_EQ(s.added, 0);
    // The "open map file" keyword has been put back to the one that stood before the call.
    EXPECT_EQ(ui::helpKeyword(), "tarvo basics");
}

TEST(FileChooser, AListedFileIsNotDeleted) {
    const std::filesystem::path dir = std::filesystem::path(TARVO_TEST_TMP) / "chooser_listed";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "KEEP.WAD") << "PWAD";
    rescinfo::WadList list;
    // Being the list's IWAD is enough to make the file a listed one; no WAD is loaded for it.
    list.setIwadName(wad::joinPath(dir.string(), "KEEP.WAD"));
    mapDialogs::ChooserOptions o;
    o.directory = dir.string();
    o.list = &list;
    // Only entry 136, the refusal's text, is given; other numbers yield an empty string.
    o.message = [](int n) { return n == 136 ? std::string("This file is in use.") : std::string(); };
    const int x = mapDialogs::chooserEntryX(368 - 75, 0) + 20, y = mapDialogs::chooserEntryY(25, 0) + 5;
    std::string title;
    // Delete brings up the refusal, F1 measures it, Enter closes it and Escape leaves the chooser
    // that was built again behind it.
    startScreen("mouse " + at(x, y) + "\nwait 2\nkey Delete\nwait 2\nkey F1\nkey Enter\nwait 2\nkey Esc\n");
    // Holds the width of the box as text, not its title. The error box is 250 wide and the delete
    // question 220, so the width tells which one came up.
    onHelp([&](const std::string&) { title = std::to_string(ui::currentBox().right - ui::currentBox().left); });
    EXPECT_EQ(mapDialogs::fileChooser(o), "");
    EXPECT_EQ(title, "250");  // the "Delete file error" box
    EXPECT_TRUE(std::filesystem::exists(dir / "KEEP.WAD"));
}
