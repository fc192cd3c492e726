// The viewer run in this process over Freedoom II and its compiled data set,
// with a headless screen and scripted keys.
#include "editor/viewer/viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/swap_files.h"
#include "editor/map/texture_lists.h"
#include "editor/messages/messages.h"
#include "editor/shell/shell_testing.h"
#include "editor/ui/ui_testing.h"
#include "editor/viewer/viewer_hooks.h"
#include "editor/wad/datafiles.h"
#include "editor/wad/rescinfo.h"
#include "platform/dosfs.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/bios.h"
#include "platform/png_testing.h"
#include "platform/vga.h"
#include "platform/xms.h"

namespace fs = std::filesystem;
using tarvo::shell::testing::kFreedoom2;
using tarvo::shell::testing::sharedDataSet;

namespace {

// At file scope because the hook hands out its address, which has to stay valid whenever the
// viewer asks for it.
tarvo::ConfigRecord gConfig = tarvo::defaultConfig();

// Opens the Freedoom IWAD and its data set for each test and connects the viewer's configuration
// hook. The document and its WAD list are shared by the whole process, so a test that adds a PWAD
// removes it again.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kFreedoom2)) GTEST_SKIP() << "Freedoom is not installed";
        const fs::path& ds = sharedDataSet();
        ASSERT_FALSE(ds.empty());
        rescinfo::WadList& l = doc::current().wadList();
        l.host().gameName = "DOOM2";
        l.setIwadName((ds / "game" / "DOOM2.WAD").string());
        ASSERT_TRUE(l.openAll(false));
        ASSERT_TRUE(datafiles::openDataFiles((ds / "data").string(), 2, false).fatal.empty());
        gConfig.dataDirectory.assign(TARVO_DATA_DIR);
        viewer::hooks().config = [] { return static_cast<const tarvo::ConfigRecord*>(&gConfig); };
        // Several tests read pending() after the viewer closes and must not find a message from an
        // earlier test.
        messages::clearPending();
        budget_ = platform::memory::budget();
    }
    void TearDown() override { platform::memory::setBudget(budget_); }

    // Starts the editor's screen with something drawn on it and the script.
    void screen(const std::string& script) {
        ui::testing::startScreen(script);
        // The bar and the line give the screen some content, so that comparing it before and after
        // the viewer can show a difference.
        ui::fillBar(100, 100, 300, 200, 4);
        ui::drawLine(0, 0, 639, 479, 14);
        // A viewport smaller than the screen, so that a test can tell whether it was put back.
        platform::vga::setViewport(96, 0, 639, 479, true);
        // The pointer is part of the presented image the tests compare.
        platform::mouse::move(200, 150);
        ui::showCursor();
    }
    static std::vector<std::uint8_t> presented() {
        int w = 0, h = 0;
        return platform::display::presentedRgb(w, h);
    }
    // Writes the PWAD and adds it to the WAD list as PWAD 1.
    static bool appendPwad(const wad::WadWriter& w, const std::string& file) {
        const std::string path = std::string(TARVO_TEST_TMP) + "/" + file;
        fs::create_directories(TARVO_TEST_TMP);
        // The file is appended only when it was written without error.
        return w.write(path) == 0 && doc::current().wadList().appendPwad(path);
    }
    std::uint32_t budget_ = 0;
};

// The viewer starts on the exact frame named by the caller, and Enter alone returns it under the
// animation's first name. Each round needs a screen of its own, as the script is handed over when
// the screen starts.
TEST_F(ViewerTest, PickingAFlatReturnsTheFirstFrameOfItsAnimation) {
    for (auto [from, want] : {std::pair<const char*, const char*>{"NUKAGE3", "NUKAGE1"}, {"SLIME11", "SLIME09"}}) {
        screen("key Enter\n");
        std::string name = from;
        int x = 0, y = 0;
        ASSERT_TRUE(viewer::view(viewer::kPickFlat, name, x, y, 0, 0));
        EXPECT_EQ(name, want);
        platform::display::stop();
    }
}

TEST_F(ViewerTest, OffsetsMovedWithTheKeypadAreKeptOnPickAndRestoredOnEscape) {
    // From 5, 7: the two 8s bring y to 5, 6 brings x to 6, and 3 adds one to both, which gives 7,
    // 6.
    screen("key 8\nkey 8\nkey 6\nkey 3\nkey Enter\n");
    std::string name = "STARTAN3";
    int x = 5, y = 7;
    ASSERT_TRUE(viewer::view(viewer::kPickWall, name, x, y, 128, 72));
    EXPECT_EQ(name, "STARTAN3");
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 6);
    platform::display::stop();

    // The offsets reach 4, 6 and Down moves to another texture, yet after Esc the caller has its
    // own name and offsets back.
    screen("key 8\nkey 4\nkey Down\nkey Esc\n");
    name = "STARTAN3";
    x = 5, y = 7;
    ASSERT_TRUE(viewer::view(viewer::kPickWall, name, x, y, 128, 72));
    EXPECT_EQ(name, "STARTAN3");
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
    platform::display::stop();
}

TEST_F(ViewerTest, BrowsingIgnoresEnterAndLeavesTheEditorScreenAsItWas) {
    // The first Enter is ignored and Down moves on in the wall list. Two steps right lead through
    // Floor to Sprite, where Insert asks for the frames, and one more leads to Patch, where Enter
    // is ignored again.
    screen("key Enter\nkey Down\nkey Right\nkey Right\nkey Insert\nkey Right\nkey Enter\nkey Esc\n");
    const std::vector<std::uint8_t> before = presented();
    const auto viewport = platform::vga::viewport();
    std::string name = "?";
    int x = 0, y = 0;
    ASSERT_TRUE(viewer::view(viewer::kBrowseWalls, name, x, y, 0, 0));
    // All that the viewer changed for its own screen has to be back: the video mode, the picture,
    // the viewport, NumLock, the cursor and the pointer's place.
    EXPECT_EQ(name, "?");
    EXPECT_EQ(platform::vga::mode(), platform::vga::Mode::Planar640);
    EXPECT_TRUE(presented() == before);
    EXPECT_EQ(platform::vga::viewport().x1, viewport.x1);
    EXPECT_EQ(platform::bios::keyboardFlags() & platform::bios::kNumLock, 0);
    EXPECT_TRUE(ui::cursorShown());
    EXPECT_EQ(platform::mouse::pixelX(), 200);
    platform::display::stop();
}

// Runs the viewer under three memory limits with 300 LineDefs in the store. They have to be back
// in memory afterwards, whether or not the viewer could run.
TEST_F(ViewerTest, ShortMemorySwapsTheLineDefsOutForTheViewerLength) {
    const std::string file = std::string(TARVO_TEST_TMP) + "/MAPDSWAP.$$$";
    fs::create_directories(TARVO_TEST_TMP);
    em_map::Store& s = em_map::store();
    s.reset();
    s.addVertex(0, 0);
    s.addVertex(1, 1);
    // Each LineDef carries its own index as its action, so its content can be checked after a trip
    // through the swap file.
    for (int i = 0; i < 300; ++i) s.addLineDef(em_map::LineDef{0, 1, 1, static_cast<std::int16_t>(i), 0, -1, -1});
    ASSERT_EQ(s.openSwapFile(file), 0);
    // Without extended memory the pages go to the file, which keeps them
    // after they came back.
    const std::uint32_t xmsKB = platform::xms::freeKB();
    platform::xms::setCapacityKB(0);
    // Measured with the LineDefs already in the store, so a budget of used + free leaves just the
    // wanted number of bytes.
    const std::uint32_t used = platform::memory::budget() - platform::memory::freeBytes();

    // With 200000 bytes free nothing has to move. With 90000 the LineDefs go out and the viewer
    // fits. With 60000 they go out too, but the viewer still does not run. Three pages of 1792
    // bytes make a file of 5376.
    struct Case {
        std::uint32_t free;
        bool runs;
        std::uintmax_t swapBytes;
    } cases[] = {{200000, true, 0}, {90000, true, 3 * 1792}, {60000, false, 3 * 1792}};
    for (const Case& c : cases) {
        // Opened again for each case: swapBytes is the figure for one case and not a running
        // total.
        s.openSwapFile(file);
        platform::memory::setBudget(used + c.free);
        screen("key Esc\n");
        const std::vector<std::uint8_t> before = presented();
        std::string name = "?";
        int x = 0, y = 0;
        EXPECT_EQ(viewer::view(viewer::kBrowseFlats, name, x, y, 0, 0), c.runs) << c.free;
        EXPECT_FALSE(s.lineDefsSwapped());
        EXPECT_EQ(fs::file_size(file), c.swapBytes) << c.free;
        // The last LineDef, so the end of the swapped data has come back as well.
        EXPECT_EQ(s.getLineDef(299).action, 299);
        EXPECT_TRUE(presented() == before);
        if (!c.runs) {
            EXPECT_NE(messages::pending().find("Viewer"), std::string::npos);
        }
        platform::display::stop();
    }
    // The store and the extended memory setting belong to the process and would carry over into
    // later tests.
    s.closeSwapFile(true);
    s.reset();
    platform::xms::setCapacityKB(xmsKB);
}

// A PWAD with its own texture MYWALL (8x4, one patch of colour 77) and the
// texture list the data-set builder would make for it.
void putName(std::vector<std::byte>& out, const std::string& name) {
    // Always eight bytes, filled up with zeros: MYWALL gives six letters and two zeros. A longer
    // name is cut, and one of eight letters has no terminator.
    for (std::size_t i = 0; i < 8; ++i) out.push_back(std::byte(i < name.size() ? name[i] : 0));
}

// Writes both files on construction. The WAD comes first, because the list needs the file position
// of the texture record in it.
struct MinePwad {
    std::string wadPath = std::string(TARVO_TEST_TMP) + "/MINE.WAD";
    std::string tixPath = std::string(TARVO_TEST_TMP) + "/MINE.TIX";
    MinePwad() {
        fs::create_directories(TARVO_TEST_TMP);
        std::vector<std::byte> pnames, texture, patch;
        wad::putI32(pnames, 1);
        putName(pnames, "MYPATCH");
        wad::putI32(texture, 1);
        // The record follows the 4-byte count and this one 4-byte offset, so it starts at byte 8
        // of the lump.
        wad::putI32(texture, 8);
        putName(texture, "MYWALL");
        // What follows the name in the record: width 8, height 4 and, at offset 20, the patch
        // count 1. The last five values are the patch entry: origin 0, 0 and patch number 0, which
        // is MYPATCH in PNAMES.
        for (int v : {0, 0, 8, 4, 0, 0, 1, 0, 0, 0, 0, 0}) wad::putI16(texture, static_cast<std::int16_t>(v));
        wad::putI16(patch, 8);
        wad::putI16(patch, 4);
        wad::putI32(patch, 0);
        // The 8-byte header and eight 4-byte offsets take 40 bytes, and each column takes 9, so
        // column 3 starts at 67.
        for (int c = 0; c < 8; ++c) wad::putI32(patch, 40 + 9 * c);
        // One column: a post at row 0 of length 4, a padding byte, four pixels of colour 77,
        // another padding byte, and 255 as the end mark.
        for (int c = 0; c < 8; ++c)
            for (int v : {0, 4, 0, 77, 77, 77, 77, 0, 255}) patch.push_back(std::byte(v));
        wad::WadWriter w;
        w.add("PNAMES", pnames);
        w.add("TEXTURE1", texture);
        w.add("MYPATCH", patch);
        EXPECT_EQ(w.write(wadPath), 0);
        wad::WadFile f;
        EXPECT_EQ(f.open(wadPath), wad::OpenError::None);
        std::vector<std::byte> tix;
        putName(tix, "MYWALL");
        // The position counts from the start of the WAD file, as drawWall() reads the record with
        // it directly; the 8 skips the count and the offset.
        wad::putI32(tix, f.entry(f.find("TEXTURE1")).offset + 8);
        for (int v : {8, 4, 1, 0}) tix.push_back(std::byte(v));
        wad::putI32(tix, 0);
        EXPECT_EQ(platform::dosfs::replaceFile(tixPath, tix), 0);
    }
};

TEST_F(ViewerTest, ANameOnlyAPwadDefinesStartsInThePwadListAndInsertSwitchesToTheGameList) {
    MinePwad mine;
    rescinfo::WadList& l = doc::current().wadList();
    // Connected before the PWAD is appended, so that the list follows the change of texture
    // provider. The lambda holds mine by reference and has to be disconnected before mine goes out
    // of scope.
    l.host().switchTextureProvider = [&](int i) { datafiles::dataFiles().useWallList(i > 0 ? mine.tixPath : ""); };
    em_map::connectTextureSwapFiles(l.host());
    std::vector<std::string> iwadNames;
    for (const auto& w : datafiles::dataFiles().iwadWalls()) iwadNames.push_back(w.name);
    ASSERT_EQ(em_map::textureLists().create(iwadNames, TARVO_TEST_TMP), 0);
    ASSERT_TRUE(l.appendPwad(mine.wadPath));
    ASSERT_EQ(l.textureProvider(), 1);
    ASSERT_EQ(em_map::textureLists().count(em_map::TextureLists::Extra), 1);

    const std::string shot = std::string(TARVO_TEST_TMP) + "/mywall.png";
    // The shot is taken before Enter, while the viewer's screen still shows the texture.
    screen("shot " + shot + "\nkey Enter\n");
    std::string name = "MYWALL";
    int x = 0, y = 0;
    EXPECT_TRUE(viewer::view(viewer::kPickWall, name, x, y, 64, 64));
    EXPECT_EQ(name, "MYWALL");
    platform::display::stop();
    platform::png::testing::Image img;
    ASSERT_TRUE(platform::png::testing::readShot(shot, img));
    // Inside the wall's rectangle (its border on row and column 0): the
    // patch's colour over the texture, nothing beside and below it.
    EXPECT_NE(img.at(1, 1), img.at(9, 1));
    // 7, 3 is the last pixel of the 8x4 texture. 9, 1 lies to the right of it and 1, 4 just below,
    // both inside the 64x64 wall rectangle.
    EXPECT_EQ(img.at(7, 3), img.at(1, 1));
    EXPECT_EQ(img.at(1, 4), img.at(9, 1));

    // MYWALL opens the PWAD list again; Insert goes to the game's list, where Home and Enter
    // return its first name.
    screen("key Insert\nkey Home\nkey Enter\n");
    EXPECT_TRUE(viewer::view(viewer::kPickWall, name, x, y, 64, 64));
    EXPECT_EQ(name, iwadNames.front());
    platform::display::stop();

    l.removePwad(1);
    l.host().switchTextureProvider = nullptr;
    l.host().createSwapFiles = nullptr;
    datafiles::dataFiles().useWallList("");
    em_map::textureLists().closeAndDelete();
}

TEST_F(ViewerTest, BrokenFlatsSpritesAndPaletteOfAPwadGiveANoticeAndDrawNothing) {
    std::vector<std::byte> sprite;
    wad::putI16(sprite, 4);
    wad::putI16(sprite, 4);
    wad::putI16(sprite, 2);
    wad::putI16(sprite, 2);
    for (int c = 0; c < 4; ++c) wad::putI32(sprite, 60000);  // columns far past the end
    // Both are too short: a 64x64 flat takes 4096 bytes and a palette of 256 colours takes 768.
    const std::vector<std::byte> flat(100, std::byte(9)), palette(700, std::byte(200));
    wad::WadWriter w;
    w.add("PLAYPAL", palette);
    w.addLabel("F_START");
    w.add("BADFLAT", flat);
    w.addLabel("F_END");
    w.addLabel("S_START");
    w.add("BADSA0", sprite);
    w.addLabel("S_END");
    ASSERT_TRUE(appendPwad(w, "BROKEN.WAD"));
    rescinfo::WadList& l = doc::current().wadList();
    const std::string flatShot = std::string(TARVO_TEST_TMP) + "/badflat.png";
    const std::string spriteShot = std::string(TARVO_TEST_TMP) + "/badsprite.png";
    // With no name given the viewer starts at entry 0. The first shot shows the flat, and one step
    // right shows the sprite for the second.
    screen("shot " + flatShot + "\nkey Right\nshot " + spriteShot + "\nkey Esc\n");
    std::string name = "?";
    int x = 0, y = 0;
    EXPECT_TRUE(viewer::view(viewer::kBrowseFlats, name, x, y, 0, 0));
    platform::display::stop();
    // rfind from position 0 tests whether the message starts with this text.
    EXPECT_EQ(messages::pending().rfind("*Viewer\\", 0), 0u) << messages::pending();
    for (const std::string& file : {flatShot, spriteShot}) {
        platform::png::testing::Image img;
        ASSERT_TRUE(platform::png::testing::readShot(file, img)) << file;
        // Nothing but the sprite's cross lines in the image area.
        int drawn = 0;
        // Counts the pixels that differ from the one at 1, 1, leaving out row 112 and column 128,
        // where the cross lines run.
        for (int yy = 0; yy < 144; ++yy)
            for (int xx = 0; xx < 256; ++xx) drawn += img.at(xx, yy) != img.at(1, 1) && yy != 112 && xx != 128;
        EXPECT_EQ(drawn, 0) << file;
    }
    l.removePwad(1);
}

TEST_F(ViewerTest, ASpriteWithANegativeLeftOffsetIsAScreenGraphicWithoutCrossLines) {
    std::vector<std::byte> sprite;
    // Width 2, height 2, left offset -40 and top offset -60; the negative left offset is what
    // selects the other placement in drawSprite().
    for (int v : {2, 2, -40, -60}) wad::putI16(sprite, static_cast<std::int16_t>(v));
    // The header and two offsets take 16 bytes and each column takes 7, so the columns start at 16
    // and 23.
    for (int c = 0; c < 2; ++c) wad::putI32(sprite, 16 + 7 * c);
    for (int c = 0; c < 2; ++c)
        for (int v : {0, 2, 0, 77, 77, 0, 255}) sprite.push_back(std::byte(v));
    wad::WadWriter w;
    w.addLabel("S_START");
    w.add("SCRNA0", sprite);
    w.addLabel("S_END");
    ASSERT_TRUE(appendPwad(w, "SCREEN.WAD"));
    const std::string shot = std::string(TARVO_TEST_TMP) + "/screengraphic.png";
    screen("shot " + shot + "\nkey Esc\n");
    std::string name = "?";
    int x = 0, y = 0;
    EXPECT_TRUE(viewer::view(viewer::kBrowseSprites, name, x, y, 0, 0));
    platform::display::stop();
    doc::current().wadList().removePwad(1);
    platform::png::testing::Image img;
    ASSERT_TRUE(platform::png::testing::readShot(shot, img));
    const std::uint32_t black = img.at(0, 0);
    // Column origin 40 - 32, row origin 60 - 56.
    EXPECT_NE(img.at(8, 4), black);
    EXPECT_EQ(img.at(9, 5), img.at(8, 4));
    // The columns just right and left of the picture have to be empty.
    EXPECT_EQ(img.at(10, 4), black);
    EXPECT_EQ(img.at(7, 4), black);
    // One point each on column 128 and row 112, where the cross lines would be.
    EXPECT_EQ(img.at(128, 50), black);
    EXPECT_EQ(img.at(50, 112), black);
}

TEST_F(ViewerTest, AFirstImageLargerThanTheFreeMemoryEndsTheViewerWithFalse) {
    wad::WadWriter w;
    w.addLabel("F_START");
    w.add("HUGEFLAT", std::vector<std::byte>(80000, std::byte(3)));
    w.addLabel("F_END");
    ASSERT_TRUE(appendPwad(w, "HUGE.WAD"));
    const std::uint32_t used = platform::memory::budget() - platform::memory::freeBytes();
    // In both cases the list itself fits, as even 5000 entries need only 25120 bytes. With 75000
    // free it is the 80000-byte flat that is refused, and start() fails.
    for (auto [free, runs] : {std::pair{75000u, false}, {200000u, true}}) {
        platform::memory::setBudget(used + free);
        // Otherwise the notice of the failing case would still be pending in the one that runs.
        messages::clearPending();
        screen("key Esc\n");
        const std::vector<std::uint8_t> before = presented();
        std::string name = "?";
        int x = 0, y = 0;
        EXPECT_EQ(viewer::view(viewer::kBrowseFlats, name, x, y, 0, 0), runs) << free;
        EXPECT_TRUE(presented() == before);
        // The notice starts with the size of the refused lump and has to be there exactly when the
        // viewer did not run.
        EXPECT_EQ(messages::pending().find("80000,") != std::string::npos, !runs) << messages::pending();
        platform::display::stop();
    }
    doc::current().wadList().removePwad(1);
}

TEST_F(ViewerTest, MoreThanFiveThousandFlatsAreAllListedWithAWarning) {
    wad::WadWriter w;
    w.addLabel("F_START");
    for (int i = 0; i <= 5000; ++i) {
        // Adding 10000 and dropping the first digit pads the number to four places: 7 becomes
        // F0007 and 5000 becomes F5000.
        const std::string digits = std::to_string(10000 + i);
        w.add("F" + digits.substr(1), {});
    }
    w.addLabel("F_END");
    ASSERT_TRUE(appendPwad(w, "MANY.WAD"));
    // End goes to the last entry, so picking F5000 shows that the list was not cut at the limit.
    screen("key End\nkey Enter\n");
    std::string picked = "?";
    int x = 0, y = 0;
    EXPECT_TRUE(viewer::view(viewer::kPickFlat, picked, x, y, 0, 0));
    platform::display::stop();
    doc::current().wadList().removePwad(1);
    EXPECT_EQ(picked, "F5000");
    // The first notice is the one kept: buildList() makes this one before any of the empty flats
    // is drawn.
    EXPECT_EQ(messages::pending(), "*Viewer\\Exceeded maximum images in viewer!");
}

}  // namespace
