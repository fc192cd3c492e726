/*
 * Drives the menus with scripted key and mouse input and checks the returned key, the help
 * keywords and the pixels on screen. F1 calls hooks().help while a window is still up, so the
 * lambdas set there can inspect the open menu or notice.
 */
#include "editor/ui/menus.h"

#include "editor/ui/ui_testing.h"

namespace vga = platform::vga;
using ui::testing::countColour;
using ui::testing::startScreen;

namespace {

// Entry numbers are 10 * menu + item, so 29 is item 9 of menu 2. The texture label is edited
// inside the shared table; the last call leaves it at 3, the starting value.
TEST(MenuTable, EntriesAndKeywords) {
    const auto& t = ui::menuTable();
    EXPECT_EQ(t[0].text, " Tarvo");
    EXPECT_EQ(t[1].text, ">Info");
    EXPECT_EQ(t[9].text, ">Check");
    EXPECT_EQ(ui::menuRows(1), 9);
    EXPECT_EQ(ui::menuRows(4), 10);
    EXPECT_EQ(t[41].text, " Add/split\\Ins");
    EXPECT_EQ(t[42].text, " Delete/merge\\BkSp");
    EXPECT_EQ(t[29].text, " Quit to DOS\\Alt-X");
    EXPECT_EQ(t[29].scan, 45);
    EXPECT_EQ(t[11].text, " About Tarvo\\");
    EXPECT_EQ(t[99].code, 1);
    EXPECT_EQ(t[99].scan, 13);
    EXPECT_EQ(ui::itemKeyword(2, 9), "Quit to DOS");
    EXPECT_EQ(ui::itemKeyword(0, 0), "TARVO BASICS");
    EXPECT_EQ(ui::itemKeyword(6, 7), "Align textures ");
    EXPECT_EQ(ui::itemKeyword(3, 4), "Remove PWAD (marked \"*\")");
    ui::setTextureAlign(0);
    EXPECT_EQ(ui::itemLabel(6, 7), "Align textures *****");
    ui::setTextureAlign(1);
    EXPECT_EQ(ui::itemLabel(6, 7), "Align textures (X)  ");
    ui::setTextureAlign(3);
    EXPECT_EQ(ui::itemLabel(6, 7), "Align textures (X,Y)");
}

// Item letters are the first characters of the labels and are compared exactly, so the scripted q
// has to reach the menu as Q, for "Quit to DOS".
TEST(Menus, TypingALetterChoosesItsItemAndTheKeysComeBack) {
    startScreen("key q\n");
    const ui::MenuResult r = ui::openMenu(2);
    EXPECT_EQ(r.item, 9);
    EXPECT_EQ(r.key.code, 0);
    EXPECT_EQ(r.key.scan, 45);
    EXPECT_EQ(ui::menuKeys(), "IFWEMSADC");
    EXPECT_EQ(ui::openMenuNumber(), 0);
}

TEST(Menus, TheWindowIsDrawnAndRestored) {
    startScreen("wait 3\nkey F1\nkey Esc\n");
    vga::setViewport(0, 0, 639, 479, true);
    vga::setFillColor(0);
    // A plain ground of colour 0 lets the final count prove the restore: menu 1 has nine rows, so
    // x 96 to 239 and y 0 to 107 give 144 * 108 pixels.
    vga::bar(96, 0, 639, 479);
    std::string keyword;
    std::string keysWhileOpen;
    ui::hooks().help = [&](const std::string& k) {
        keyword = k;
        keysWhileOpen = ui::menuKeys();
        // Item rows are inverted then tinted: grey labels on light ground,
        // the title white on the colour 5 ground.
        EXPECT_GT(countColour(97, 13, 237, 12 * 9 - 2, 15), 1000);
        EXPECT_GT(countColour(100, 1, 200, 11, 15), 10);
        EXPECT_GT(countColour(97, 1, 237, 11, 5), 500);
        EXPECT_EQ(countColour(240, 0, 300, 120, 0), 61 * 121);
    };
    const ui::MenuResult r = ui::openMenu(1);
    EXPECT_EQ(keyword, "Info");  // F1 with the pointer away from the items
    // Menu 1 has eight items; the ninth position holds 255 and is left out.
    EXPECT_EQ(keysWhileOpen.substr(0, 8), "AHCMSLEP");
    EXPECT_TRUE(r.key.none());
    EXPECT_EQ(countColour(96, 0, 239, 107, 0), 144 * 108);
}

TEST(Menus, SecondaryClickOnAnItemShowsItsHelpAndReopens) {
    startScreen("wait 3\nclick 150 113 right\nkey q\n");
    std::vector<std::string> keywords;
    ui::hooks().help = [&](const std::string& k) { keywords.push_back(k); };
    const ui::MenuResult r = ui::openMenu(2);
    ASSERT_EQ(keywords.size(), 1u);
    EXPECT_EQ(keywords[0], "Quit to DOS");
    EXPECT_EQ(r.key.scan, 45);
}

TEST(Menus, OwnTitleClosesAndAnotherTitleOpensThatMenu) {
    startScreen("wait 3\nclick 40 30\n");
    ui::MenuResult r = ui::openMenu(2);
    EXPECT_EQ(r.key.code, 27);
    EXPECT_FALSE(r.clickPending);

    startScreen("wait 3\nclick 40 18\nwait 3\nkey F1\nkey Esc\n");
    std::vector<std::string> keywords;
    ui::hooks().help = [&](const std::string& k) { keywords.push_back(k); };
    int dispatched = 0;
    r = ui::runMenu(2, [&](const ui::Key&, const std::string&) {
        ++dispatched;
        return true;
    });
    ASSERT_EQ(keywords.size(), 1u);
    EXPECT_EQ(keywords[0], "Info");
    EXPECT_EQ(dispatched, 0);
}

TEST(Menus, ClickingAnItemFeedsTheDispatcherAndUnbuiltOnesGetANotice) {
    // Row 3 of the Display menu: Snap/grid, a menu-only command 50.
    startScreen("wait 3\nclick 150 40\n");
    ui::Key got;
    std::string label;
    ui::runMenu(8, [&](const ui::Key& k, const std::string& l) {
        got = k;
        label = l;
        return true;
    });
    EXPECT_EQ(got.code, 1);
    EXPECT_EQ(got.scan, 50);
    EXPECT_EQ(label, "Snap/grid");

    // The dispatcher refuses the command, which brings up the notice; F1 inspects it and Enter
    // closes it.
    startScreen("wait 3\nkey L\nwait 3\nkey F1\nkey Enter\n");
    bool noticeSeen = false;
    ui::hooks().help = [&](const std::string&) {
        const ui::Box b = ui::currentBox();
        noticeSeen = b.right - b.left == 200 && countColour(b.left + 8, b.top + 22, b.right - 8, b.bottom - 22, 14) > 10;
    };
    ui::runMenu(7, [&](const ui::Key&, const std::string&) { return false; });
    EXPECT_TRUE(noticeSeen);
}

// The asterisk is the label's first character and so also its key. The rest of the label is drawn
// in colour 14, which the probe counts.
TEST(Menus, AnUnavailableItemShowsNotImplementedAndRaisesNothing) {
    startScreen("wait 3\nkey *\nwait 3\nkey F1\nkey Enter\n");
    bool yellow = false;
    ui::hooks().help = [&](const std::string&) {
        const ui::Box b = ui::currentBox();
        yellow = countColour(b.left + 8, b.top + 22, b.right - 8, b.bottom - 22, 14) > 10;
    };
    const ui::MenuResult r = ui::openMenu(3);
    EXPECT_TRUE(yellow);
    EXPECT_TRUE(r.key.none());
    EXPECT_EQ(r.item, 0);
}

TEST(MenuColumn, ClicksOpenMenusAboutAndHelp) {
    EXPECT_EQ(ui::menuColumnClick(30, 5, 1).about, true);
    EXPECT_EQ(ui::menuColumnClick(30, 110, 1).menu, 9);
    EXPECT_EQ(ui::menuColumnClick(30, 110, 2).helpKeyword, "Check");
    EXPECT_EQ(ui::menuColumnClick(30, 5, 2).helpKeyword, "TARVO BASICS");
    EXPECT_EQ(ui::menuColumnClick(130, 50, 1).menu, 0);
}

}  // namespace
