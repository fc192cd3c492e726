/*
 * Runs the WAD list commands on small WAD files that the tests write themselves, and compares
 * rows, boxes, messages and files on disk with exact expected values. Env stands in for the
 * program around a WadList: it supplies the Host and catches pending messages in a string that the
 * tests read and clear. In most tests an IWAD is written, named and opened before PWADs are
 * appended, so that PWAD numbers start at 1.
 */
#include "editor/messages/messages.h"
#include "editor/wad/wadlist_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/wad_testing.h"

using namespace rescinfo;
using wad::WadWriter;
using namespace wad::testing;

namespace {

// Host callbacks and the messages channel capture this Env by address, so it must outlive the
// WadList built on it; declaring it first ensures that. The destructor resets the channel, which
// would otherwise keep pointing at a dead Env. The channel is global, so the latest call to host()
// decides which Env receives messages.
struct Env {
    std::string pending;
    CurrentMap map;
    ~Env() { messages::reset(); }
    Host host(Game game) {
        Host h;
        h.game = game;
        messages::channel().pending = [this] { return pending; };
        messages::channel().setPending = [this](const std::string& s) { pending = s; };
        // Message 266 supplies the map lump names in brackets; other numbers yield an empty text.
        messages::channel().text = [](int n, const std::string&) -> std::string {
            return n == 266 ? "[THINGS][LINEDEFS][SIDEDEFS][VERTEXES][SECTORS]" : "";
        };
        h.currentMap = [this] { return map; };
        h.setCurrentMapWad = [this](int w) { map.wad = w; };
        return h;
    }
};

// The single byte 109 in DEMO1 is where the IWAD version in the information box comes from: it is
// shown as 1.9.
std::string iwad(std::string_view file) {
    WadWriter w("IWAD");
    w.add("DEMO1", std::vector<std::byte>{std::byte{109}});
    return writeWad(file, w);
}

// Writes a map as its label followed by a one-byte THINGS lump. With sprites set, an empty S_START
// and S_END pair comes first, which is enough for the "Sprites " label.
std::string mapsPwad(std::string_view file, std::vector<std::string_view> maps, bool sprites = false) {
    WadWriter w;
    if (sprites) {
        w.addLabel("S_START");
        w.addLabel("S_END");
    }
    for (auto m : maps) {
        w.addLabel(m);
        w.add("THINGS", bytesOf("x"));
    }
    return writeWad(file, w);
}

std::string readText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(ListWads, RowsShowFlagsAndActiveMaps) {
    Env env;
    WadList list(env.host(Game::Doom2));
    list.setIwadName(iwad("C_IWAD.WAD"));
    ASSERT_TRUE(list.openAll(false));
    ASSERT_TRUE(list.appendPwad(mapsPwad("C_MAPS.WAD", {"MAP01", "MAP02"}, true)));
    auto rows = listRows(list);
    // Two rows for one PWAD, since the IWAD has row 0.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].index, "");
    EXPECT_EQ(rows[0].shortName, "../C_IWAD.WAD");
    EXPECT_EQ(rows[0].description, "(`Internal-WAD data file)");
    EXPECT_EQ(rows[1].index, "1");
    EXPECT_EQ(rows[1].description, "Sprites \x14\x15\x16``1 \x14\x15\x16``2 ");
    // 1 * 12 + 69 = 81 with buttons and 1 * 12 + 54 = 66 without.
    EXPECT_EQ(listBoxHeight(1, true), 81);
    EXPECT_EQ(listBoxHeight(1, false), 66);

    Env env1;
    WadList doom(env1.host(Game::Doom));
    doom.setIwadName(iwad("C_IWAD.WAD"));
    ASSERT_TRUE(doom.openAll(false));
    ASSERT_TRUE(doom.appendPwad(mapsPwad("C_EP.WAD", {"E2M3"})));
    // The literal is split because a hex escape takes in all hex digits that follow: "\x132" would
    // be read as one escape.
    EXPECT_EQ(listRows(doom)[1].description, "\x13" "2\x14" "3 ");
}

TEST(ListWads, LongDescriptionsAreCut) {
    auto width = [](std::string_view s) { return static_cast<int>(s.size()) * 6; };
    EXPECT_EQ(fitDescription(std::string(30, 'a'), width), std::string(30, 'a'));  // 180 pixels
    // Being over 185 triggers the cut, but the cut must then reach 175: 30 characters measure 180
    // and are still too wide, 29 measure 174.
    EXPECT_EQ(fitDescription(std::string(31, 'a'), width), std::string(29, 'a') + "...");  // 186 > 185
}

TEST(WadInformationBox, SizesAndMaps) {
    Env env;
    WadList list(env.host(Game::Doom2));
    list.setIwadName(iwad("C_IWAD.WAD"));
    ASSERT_TRUE(list.openAll(false));
    // Pad PWADs to 100000 and 100001 bytes with a lump of the right size.
    auto padded = [](std::string_view file, std::size_t total, bool demo) {
        WadWriter w;
        w.addLabel("MAP03");
        if (demo) w.add("DEMO3", std::vector<std::byte>{std::byte{110}});
        // The size without the filler: a 12-byte header, 16 bytes per directory entry and the demo
        // byte if present. Without a demo that is 12 + 32 = 44, leaving 99956 for FILLER; with one
        // it is 12 + 1 + 48 = 61, leaving 99940.
        std::size_t fixed = 12 + (demo ? 1 : 0) + 16 * (demo ? 3 : 2);
        w.add("FILLER", std::vector<std::byte>(total - fixed));
        return writeWad(file, w);
    };
    ASSERT_TRUE(list.appendPwad(padded("C_100000.WAD", 100000, false)));
    auto info = wadInformation(list, 1);
    // File, size, blank line, PWAD, resources and maps; a demo adds the seventh line checked
    // below.
    ASSERT_EQ(info.size(), 6u);
    EXPECT_EQ(info[0].label, "File");
    EXPECT_EQ(info[1].text, "   100000``bytes = 97.66``kb");
    EXPECT_EQ(info[3].label, "PWAD");
    EXPECT_EQ(info[4].text, "  2 resources");
    EXPECT_EQ(info[5].text, "  1 map, 1 active.");
    ASSERT_TRUE(list.appendPwad(padded("C_100001.WAD", 100001, true)));
    info = wadInformation(list, list.count());
    ASSERT_EQ(info.size(), 7u);
    // One byte over the limit brings in the megabyte figure: 100001 / 1000000 rounds to 0.10.
    EXPECT_EQ(info[1].text, "   100001``bytes = 97.66``kb = 0.10``Mbytes");
    EXPECT_EQ(info[6].text, "  demo included for v1.10");
    auto iw = wadInformation(list, 0);
    EXPECT_EQ(iw[3].label, "IWAD 1.9");
    EXPECT_EQ(iw[4].text, "  (all maps and resources)");
}

TEST(AddPwadFile, MissingNamesAreReportedWithTheJoinedName) {
    Env env;
    Host h = env.host(Game::Doom2);
    h.pwadDirectory = tempPath("C_PWADS");
    std::filesystem::create_directories(h.pwadDirectory);
    WadList list(h);
    list.setIwadName(iwad("C_IWAD.WAD"));
    ASSERT_TRUE(list.openAll(false));
    EXPECT_FALSE(addPwadFile(list, "**CANCEL"));
    // Cancelling must not leave a message behind.
    EXPECT_EQ(env.pending, "");
    EXPECT_FALSE(addPwadFile(list, "nothere"));
    EXPECT_EQ(env.pending, "PWAD Load\\" + h.pwadDirectory + "\\NOTHERE.WAD does not exist.");
    // Found in the PWAD directory.
    WadWriter w;
    w.addLabel("MAP04");
    // Upper case because the typed name is looked up that way, as the message for "nothere" shows.
    writeBytes(h.pwadDirectory + "/FOUND.WAD", w.bytes());
    env.pending.clear();
    EXPECT_TRUE(addPwadFile(list, "found"));
    ASSERT_EQ(list.count(), 1);
    EXPECT_TRUE(list.hasMap(1, 4));
}

TEST(AddFile, WrittenReadAndReplacedSafely) {
    Env env;
    WadList list(env.host(Game::Doom2));
    list.setIwadName(iwad("C_IWAD.WAD"));
    ASSERT_TRUE(list.openAll(false));
    std::string a = mapsPwad("C_A.WAD", {"MAP01"});
    std::string b = mapsPwad("C_B.WAD", {"MAP02"});
    ASSERT_TRUE(list.appendPwad(a));
    ASSERT_TRUE(list.appendPwad(b));
    std::string add = addFileName(tempPath("C_TARVO.CFG"));
    EXPECT_EQ(add, tempPath("C_TARVO.ADD"));
    // The old file uses CR LF line ends, so this also checks that the reader strips the CR; the
    // rewritten file below has LF alone.
    writeBytes(add, bytesOf("OLD.WAD\r\nOTHER.WAD\r\n"));
    std::vector<std::string> lines;
    ASSERT_TRUE(readAddFile(add, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"OLD.WAD", "OTHER.WAD"}));
    AddFileBox box = addFileBox(list, add);
    EXPECT_EQ(box.height, 2 * 12 + 120 + 2 * 12 + 17);
    // Two headings, two old names, two new names and three closing lines. The new names therefore
    // start at index 4 and the closing text at 6.
    ASSERT_EQ(box.lines.size(), 9u);
    EXPECT_EQ(box.lines[0].text, "Existing " + add + ":");
    EXPECT_EQ(box.lines[2].text, "OTHER.WAD");
    EXPECT_EQ(box.lines[3].gapBefore, 5);
    EXPECT_EQ(box.lines[4].text, a);
    EXPECT_EQ(box.lines[6].gapBefore, 10);
    // The notice expected below appears only if no message is waiting, so env.pending has to be
    // empty at this point.
    ASSERT_TRUE(writeAddFile(list, add)) << env.pending;
    EXPECT_EQ(readText(add), a + "\n" + b + "\n");
    EXPECT_EQ(env.pending,
              "*ADD file\\" + add + " saved.  When Tarvo is loaded these files will be added to the PWAD list.");
    EXPECT_FALSE(std::filesystem::exists(tempPath("C_TARVO.$$$")));

    // A directory that does not exist: the creation error, nothing written.
    env.pending.clear();
    std::string nowhere = tempPath("C_NO_DIR") + "/TARVO.ADD";
    EXPECT_FALSE(writeAddFile(list, nowhere));
    // rfind with position 0 can match only at the start, which makes this a prefix test; the DOS
    // error text after it is left open.
    EXPECT_EQ(env.pending.rfind("File creation\\", 0), 0u) << env.pending;
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_FALSE(readAddFile(nowhere, lines));
    AddFileBox fresh = addFileBox(list, nowhere);
    EXPECT_EQ(fresh.height, 2 * 12 + 120);
    EXPECT_EQ(fresh.lines[0].text, "Create " + nowhere + ":");

    // Removing rows: the IWAD stays, a PWAD goes.
    env.pending.clear();
    EXPECT_FALSE(removeListedRow(list, 0));
    EXPECT_EQ(env.pending, "WAD List\\Cannot remove the IWAD.");
    // With two PWADs listed, row 3 is the first one past the end.
    EXPECT_FALSE(removeListedRow(list, 3));
    EXPECT_TRUE(removeListedRow(list, 1));
    ASSERT_EQ(list.count(), 1);
    // The entries behind a removed one move up, so the second PWAD is now number 1.
    EXPECT_EQ(list.entry(1).fileName, b);
}
