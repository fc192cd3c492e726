/*
 * Runs the WAD list boxes on a scripted screen: startScreen takes the keys and pointer moves in
 * advance, the dialog call plays them, and the tests then check the list, the pixels and the
 * number of open boxes. While a dialog is running, the test can look at it only through the help
 * hook, so scripts press F1 at the moment of interest. A count of zero open boxes at the end shows
 * that the dialog closed all it had opened.
 */
#include "editor/messages/messages.h"
#include "editor/wad/wad_dialogs.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/wad_testing.h"
#include "editor/ui/ui_testing.h"

namespace vga = platform::vga;
using namespace rescinfo;
using ui::testing::countColour;
using ui::testing::startScreen;
using wad::WadWriter;
using namespace wad::testing;

namespace {

Host host() {
    Host h;
    h.game = Game::Doom2;
    // These hooks capture nothing and go straight to the screen's own pending message, so they
    // stay valid when a test ends.
    messages::channel().pending = [] { return ui::pendingMessage(); };
    messages::channel().setPending = [](const std::string& s) { ui::setPending(s); };
    messages::channel().text = [](int n, const std::string& insert) -> std::string {
        if (n == 145) return "Too many PWADs\\At most " + insert + " PWADs.";
        return n == 266 ? "[THINGS][LINEDEFS][SIDEDEFS][VERTEXES][SECTORS]" : "";
    };
    return h;
}

std::string iwad() {
    WadWriter w("IWAD");
    w.add("DEMO1", std::vector<std::byte>{std::byte{109}});
    return writeWad("D_IWAD.WAD", w);
}

std::string mapsPwad(std::string_view file, std::string_view map) {
    WadWriter w;
    w.addLabel(map);
    w.add("THINGS", bytesOf("x"));
    return writeWad(file, w);
}

// F1 inside a box calls the help hook: the tests look at the screen there.
void onHelp(std::function<void(const std::string&)> look) { ui::hooks().help = std::move(look); }

// List WADs with one PWAD: 400 x 81 centred on (368, 240); without
// buttons 66 high.
constexpr int kLeft = 168, kTop = 200, kRight = 568;
// Half of 66 on either side of 240 gives 207 and 273. With buttons the height is 81, and 81 / 2
// rounds down to 40, hence the top at 200.
constexpr int kPlainTop = 207, kPlainBottom = 273;
// Pointer scripts aim at these rows: kRow0 is 224 and kRow1 is 236.
constexpr int kRow0 = kTop + 24, kRow1 = kRow0 + 12;

}  // namespace

TEST(ListWadsDialog, DrawsTheBoxAndOneRowPerEntry) {
    WadList list(host());
    list.setIwadName(iwad());
    ASSERT_TRUE(list.openAll(false));
    ASSERT_TRUE(list.appendPwad(mapsPwad("D_ONE.WAD", "MAP03")));
    startScreen("");
    wadDialogs::listWads(list, false);  // stays drawn
    ASSERT_EQ(ui::openBoxes(), 1);
    const ui::Box b = ui::currentBox();
    EXPECT_EQ(b.left, kLeft);
    EXPECT_EQ(b.top, kPlainTop);
    EXPECT_EQ(b.right, kRight);
    EXPECT_EQ(b.bottom, kPlainBottom);
    const int row0 = kPlainTop + 24, row1 = row0 + 12;
    // The frame is drawn along the left edge, nothing outside it.
    EXPECT_GT(66 - countColour(kLeft, kPlainTop, kLeft, kPlainBottom - 1, 0), 50);
    // The column three pixels left of the frame must be entirely colour 0: 273 - 207 + 1 = 67
    // pixels, both ends included.
    EXPECT_EQ(countColour(kLeft - 3, kPlainTop, kLeft - 3, kPlainBottom, 0), kPlainBottom - kPlainTop + 1);
    // Row 0 (the IWAD) has no index; row 1 shows "1"; both have a name and
    // a description; nothing is drawn below the last row.
    EXPECT_EQ(countColour(kLeft + 16, row0, kLeft + 30, row0 + 10, 15), 0);
    EXPECT_GT(countColour(kLeft + 16, row1, kLeft + 30, row1 + 10, 15), 0);
    for (int y : {row0, row1}) {
        EXPECT_GT(countColour(kLeft + 40, y, kLeft + 190, y + 10, 15), 20) << y;
        EXPECT_GT(countColour(kLeft + 200, y, kLeft + 390, y + 10, 15), 5) << y;
    }
    EXPECT_EQ(countColour(kLeft + 16, row1 + 13, kRight - 16, kPlainBottom - 4, 15), 0);
    ui::closeBox();
}

TEST(ListWadsDialog, RemoveAsksAndDropsThePickedPwad) {
    WadList list(host());
    list.setIwadName(iwad());
    ASSERT_TRUE(list.openAll(false));
    ASSERT_TRUE(list.appendPwad(mapsPwad("D_ONE.WAD", "MAP03")));
    // R, the pointer on row 1, Enter picks it; "cancel" in the Remove box
    // keeps it. Then R again and Remove.
    startScreen("key R\nmouse 300 " + std::to_string(kRow1 + 5) + "\nkey Enter\nkey Esc\n" +  //
                "key R\nmouse 300 " + std::to_string(kRow1 + 5) + "\nkey Enter\nwait 3\nkey F1\nkey R\nkey Esc\n");
    // Stays at -1 if the hook never runs, so the check after the dialog fails in that case too.
    int yellow = -1;
    onHelp([&](const std::string&) {
        // The Remove PWAD box: 200 x 80, the short name in yellow.
        const ui::Box b = ui::currentBox();
        EXPECT_EQ(b.right - b.left, 200);
        yellow = countColour(b.left + 12, b.top + 24, b.right - 12, b.top + 35, 14);
    });
    wadDialogs::listWads(list);
    EXPECT_GT(yellow, 10);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(ui::openBoxes(), 0);
}

TEST(ListWadsDialog, InformationOpensForThePickedRow) {
    WadList list(host());
    list.setIwadName(iwad());
    ASSERT_TRUE(list.openAll(false));
    ASSERT_TRUE(list.appendPwad(mapsPwad("D_ONE.WAD", "MAP03")));
    // The pointer at y = 241 lies in row 1. After the pick, F1 triggers the hook inside the
    // information box, Enter closes that box and Esc leaves the list.
    startScreen("key I\nmouse 300 " + std::to_string(kRow1 + 5) + "\nkey Enter\nwait 3\nkey F1\nkey Enter\nkey Esc\n");
    std::string keyword;
    int heading = 0, white = 0;
    onHelp([&](const std::string& k) {
        keyword = k;
        const ui::Box b = ui::currentBox();
        EXPECT_EQ(b.right - b.left, 300);
        EXPECT_EQ(b.bottom - b.top, 150);
        // "File" then, three lines down, "PWAD" in colour 6.
        heading = countColour(b.left + 12, b.top + 24, b.left + 40, b.top + 34, 6) +
                  countColour(b.left + 12, b.top + 60, b.left + 45, b.top + 70, 6);
        white = countColour(b.left + 12, b.top + 24, b.right - 12, b.top + 80, 15);
    });
    wadDialogs::listWads(list);
    // The information box sets no keyword of its own, so help still sees the one from the list
    // below it.
    EXPECT_EQ(keyword, "list WADs");
    EXPECT_GT(heading, 20);
    EXPECT_GT(white, 100);
    EXPECT_EQ(list.count(), 1);
}

TEST(AddPwadDialog, TypedNameIsAddedAndEscapeCancels) {
    Host h = host();
    h.pwadDirectory = tempPath("D_PWADS");
    std::filesystem::create_directories(h.pwadDirectory);
    WadList list(std::move(h));
    list.setIwadName(iwad());
    ASSERT_TRUE(list.openAll(false));
    WadWriter w;
    w.addLabel("MAP05");
    // The file name is in capitals because the typed "found" is upper-cased and given .WAD before
    // it is looked up, which matters where file names are case-sensitive.
    writeBytes(list.host().pwadDirectory + "/FOUND.WAD", w.bytes());

    startScreen("key F1\nkey Esc\n");
    int fieldBoxTop = -1, fieldBoxLeft = -1;
    onHelp([&](const std::string&) {
        fieldBoxTop = ui::currentBox().top;
        fieldBoxLeft = ui::currentBox().left;
    });
    EXPECT_FALSE(wadDialogs::addPwadFile(list));
    // The box is 44 high and centred on y = 330, so its top is 330 - 22 = 308.
    EXPECT_EQ(fieldBoxTop, 308);
    EXPECT_EQ(fieldBoxLeft, 368 - 128);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(ui::openBoxes(), 0);

    startScreen("text found\nkey Enter\n");
    EXPECT_TRUE(wadDialogs::addPwadFile(list));
    ASSERT_EQ(list.count(), 1);
    EXPECT_TRUE(list.hasMap(1, 5));
    EXPECT_EQ(ui::openBoxes(), 0);
}

TEST(WriteAddDialog, EnterWritesAndEscapeLeavesTheFile) {
    WadList list(host());
    list.setIwadName(iwad());
    ASSERT_TRUE(list.openAll(false));
    const std::string pwad = mapsPwad("D_ONE.WAD", "MAP03");
    ASSERT_TRUE(list.appendPwad(pwad));
    const std::string cfg = tempPath("D_TARVO.CFG");
    const std::string add = tempPath("D_TARVO.ADD");
    // A file left by an earlier run would make the check after Esc fail.
    std::filesystem::remove(add);

    startScreen("key Esc\n");
    EXPECT_FALSE(wadDialogs::writeAddFile(list, cfg));
    EXPECT_FALSE(std::filesystem::exists(add));

    startScreen("key F1\nkey Enter\n");
    int height = 0;
    onHelp([&](const std::string&) { height = ui::currentBox().bottom - ui::currentBox().top; });
    EXPECT_TRUE(wadDialogs::writeAddFile(list, cfg));
    // Twelve pixels for the one listed PWAD plus a fixed 120 gives 132.
    EXPECT_EQ(height, 1 * 12 + 120);
    std::ifstream f(add);
    std::string line;
    ASSERT_TRUE(std::getline(f, line));
    EXPECT_EQ(line, list.entry(1).fileName);
    EXPECT_EQ(ui::openBoxes(), 0);
}

TEST(ListWadsDialog, RemoveOnTheIwadRowOnlyComplains) {
    WadList list(host());
    list.setIwadName(iwad());
    ASSERT_TRUE(list.openAll(false));
    ASSERT_TRUE(list.appendPwad(mapsPwad("D_ONE.WAD", "MAP03")));
    // y = 224 + 5 falls in row 0. The script has no answer for a Remove box, since none opens for
    // the IWAD.
    startScreen("key R\nmouse 300 " + std::to_string(kRow0 + 5) + "\nkey Enter\nwait 2\nkey Esc\n");
    wadDialogs::listWads(list);
    EXPECT_EQ(ui::pendingMessage(), "WAD List\\Cannot remove the IWAD.");
    EXPECT_EQ(list.count(), 1);
    // A pick below the last row does nothing.
    ui::pendingMessage().clear();
    // y = 236 + 14 = 250 gives (250 - 224) / 12 = 2, but the list has only rows 0 and 1, so the
    // pick returns -1.
    startScreen("key R\nmouse 300 " + std::to_string(kRow1 + 14) + "\nkey Enter\nwait 2\nkey Esc\n");
    wadDialogs::listWads(list);
    EXPECT_EQ(ui::pendingMessage(), "");
    EXPECT_EQ(list.count(), 1);
}
