/*
 * Checks the command table through its public functions: that a stroke leads to one row, that the
 * menus have no gaps, that the expected bindings exist and that help keywords come out as
 * intended. The tests share no state and can run in any order.
 */
#include "editor/commands/commands.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

using commands::Command;
using commands::Menu;

namespace {

// to_string turns the bytes into numbers; streamed directly, a uint8_t would print as a character.
std::string keyText(keys::Stroke k) { return std::to_string(k.code) + "/" + std::to_string(k.scan); }

TEST(CommandTable, EveryKeyAndCommandNumberBelongsToOneRow) {
    std::map<std::pair<int, int>, std::string> owner;
    for (const Command& c : commands::table()) {
        std::vector<keys::Stroke> strokes;
        for (const keys::Stroke& k : c.keys)
            if (!k.none()) strokes.push_back(k);
        // The menu-only number joins the real keys so that both kinds pass the same checks.
        if (c.number != 0) strokes.push_back(keys::menuCommand(c.number));
        for (const keys::Stroke& k : strokes) {
            // emplace keeps an existing entry, so on a clash it->second still names the row that
            // had the stroke first. A key repeated within one row fails too.
            const auto [it, fresh] = owner.emplace(std::make_pair(k.code, k.scan), c.name);
            EXPECT_TRUE(fresh) << keyText(k) << " is on " << it->second << " and " << c.name;
            // Compares addresses, so a row hidden behind an earlier one with the same stroke is
            // noticed.
            EXPECT_EQ(commands::commandForKey(k), &c) << keyText(k);
        }
        EXPECT_FALSE(std::string(c.name).empty());
        EXPECT_FALSE(commands::helpKeyword(c).empty()) << c.name;
    }
    EXPECT_EQ(commands::commandForKey(keys::Stroke{}), nullptr);
}

TEST(CommandTable, MenusAreFilledFromRowOneAndEveryRowReachesItsCommand) {
    for (int m = 1; m <= commands::kMenus; ++m) {
        const Menu menu = commands::menuNumber(m);
        EXPECT_FALSE(commands::menuTitle(menu).empty());
        int shown = 0;
        bool hiddenSeen = false;
        for (int i = 1; i <= 9; ++i) {
            const Command* c = commands::menuItem(menu, i);
            // A gap is passed over here but shows up at the next shown row: with items 1, 2 and 4,
            // i is 4 when shown reaches 3.
            if (c == nullptr) continue;
            // Shown rows from 1 without gaps; hidden ones only after them.
            if (!c->hidden) {
                EXPECT_EQ(i, ++shown) << c->name;
            }
            EXPECT_FALSE(hiddenSeen && !c->hidden) << c->name << " comes after a hidden row";
            hiddenSeen = hiddenSeen || c->hidden;
            const std::string label = c->label;
            // Stops the test here, because label[0] is read below.
            ASSERT_FALSE(label.empty()) << c->name;
            const keys::Stroke k = commands::menuStroke(*c);
            if (label[0] == '*') {
                // Not available: the menu shows a notice and raises nothing.
                EXPECT_TRUE(k.none()) << c->name;
                continue;
            }
            EXPECT_EQ(commands::commandForKey(k), c) << c->name;
            // The 2 covers the leading space and the backslash.
            EXPECT_EQ(commands::menuText(*c).substr(0, label.size() + 2), " " + label + "\\");
        }
        EXPECT_GT(shown, 0) << m;
    }
    // Each row has one place.
    std::set<std::pair<int, int>> places;
    // Goes over the table itself, since the loop above asks only for items 1 to 9 and would miss a
    // row outside that range or a second row at the same place.
    for (const Command& c : commands::table())
        if (c.menu != Menu::None) {
            EXPECT_TRUE(places.emplace(static_cast<int>(c.menu), c.item).second) << c.name;
            EXPECT_GE(c.item, 1);
            EXPECT_LE(c.item, 9);
        }
}

TEST(CommandTable, HasEveryKeyAndCommandOfTheEditor) {
    // The editor's published bindings, as numbers.
    const int keyCodes[] = {27, 32, 90, 82, 19, 8, 127, 9, 46, 44, 60, 62, 10, 13, 63, 43, 45, 16, 7, 6, 5, 15, 12,
                            26, 25};
    const int menuOnly[] = {1, 2, 3, 10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 25, 30, 31, 32, 33, 34, 35, 36, 40, 50, 55, 60};
    const int scans[] = {59, 60, 95, 61, 86, 96, 62, 97, 63, 98, 65, 66, 91, 101, 111, 67, 112, 102, 68,
                         255, 20, 31, 32, 38, 15, 131, 71, 73, 79, 81, 72, 80, 77, 75, 30, 82, 45};
    // Plain numbers are used in place of the names from keys.h, so a changed value there is
    // caught. The three loops build (code, 0), (1, number) and (0, scan).
    for (int k : keyCodes) EXPECT_NE(commands::commandForKey(keys::Stroke(static_cast<std::uint8_t>(k), 0)), nullptr) << "key code " << k;
    for (int n : menuOnly) EXPECT_NE(commands::commandForKey(keys::menuCommand(static_cast<std::uint8_t>(n))), nullptr) << "command " << n;
    for (int s : scans) EXPECT_NE(commands::commandForKey(keys::Stroke(0, static_cast<std::uint8_t>(s))), nullptr) << "scan " << s;

    // The loops above show only that some row answers; these entries also check which one.
    const struct {
        keys::Stroke key;
        const char* name;
    } named[] = {
        {keys::Stroke(26, 0), "Undo"},        {keys::Stroke(25, 0), "Redo"},
        {keys::Stroke(0, 96), "Load IWAD map"}, {keys::Stroke(0, 83), "Delete/merge"},
        {keys::Stroke(127, 0), "Delete/merge"}, {keys::Stroke(63, 0), "Help"},
        {keys::Stroke(1, 40), "Undo from last save"}, {keys::Stroke(1, 13), "Sector integrety"},
        {keys::Stroke(0, 66), "Align textures (X,Y)"},
    };
    for (const auto& n : named) {
        const Command* c = commands::commandForKey(n.key);
        ASSERT_NE(c, nullptr) << n.name;
        EXPECT_EQ(std::string(c->name), n.name);
    }
    // Undo and Redo have keys only: the Edit menu is full.
    EXPECT_EQ(commands::commandForKey(keys::CtrlZ)->menu, Menu::None);
    EXPECT_EQ(commands::commandForKey(keys::CtrlY)->menu, Menu::None);
}

TEST(CommandTable, HelpKeywordsFollowTheMenuLabels) {
    // The result is dereferenced at once, so these menu positions must exist. The three cases
    // cover a plain label, a stripped star and a row with its own help text.
    EXPECT_EQ(commands::helpKeyword(*commands::menuItem(Menu::File, 9)), "Quit to DOS");
    EXPECT_EQ(commands::helpKeyword(*commands::menuItem(Menu::WadList, 4)), "Remove PWAD (marked \"*\")");
    EXPECT_EQ(commands::helpKeyword(*commands::menuItem(Menu::Sectors, 7)), "Align textures ");
    EXPECT_EQ(commands::menuText(*commands::menuItem(Menu::Info, 3)), " Calculator\\(Num Lock)");
}

}  // namespace
