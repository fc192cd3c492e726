/*
 * Checks the batch tools and the configuration setter at two levels: functions called in this
 * process, and built programs run through the shell with their exit code and output compared.
 * Where a program changes shared state, the test sets up that state first, runs the child, then
 * reads the result through its own view of it: the shared block, the attached BIOS file, or the
 * files in a temporary directory. The refusal cases also check that the state stayed as it was.
 */
#include "tools/batch_tools.h"
#include "tools/config_setter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/bios.h"
#include "platform/process.h"
#include "platform/sharedblock.h"

namespace fs = std::filesystem;
using namespace tarvo;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Emptied before use, so that files left by an earlier run cannot decide a test.
fs::path tempDir(const char* name) {
    fs::path d = fs::path(TARVO_TEST_TMP) / "tools" / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Runs one of the tools with the arguments; returns the exit code, output in `out`.
int tool(const char* name, const std::string& args, std::string& out) {
    // One output file per tool name, overwritten by each call. The arguments go to the shell as
    // they are, so the caller must quote a word that holds a space. Standard output is a file
    // here, never a terminal, and the Vidreset test depends on that.
    const fs::path o = fs::path(TARVO_TEST_TMP) / "tools" / (std::string(name) + ".out");
    fs::create_directories(o.parent_path());
    const std::string cmd = "'" + (fs::path(TARVO_BIN_DIR) / name).string() + "' " + args + " > '" +
                            o.string() + "' 2>&1 < /dev/null";
    const int status = std::system(cmd.c_str());
    out = slurp(o);
    // A run that did not end by a normal exit gives -1, which no real exit code (0 to 255) can
    // equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The key word at place i of the ring, counted from its first slot at 0x1E: slot(14) reads 0x1E +
// 28 = 0x3A. It ignores head and tail, so it can also read a key already taken.
std::uint16_t slot(int i) { return platform::bios::readWord(static_cast<std::uint16_t>(0x1E + 2 * i)); }

}  // namespace

TEST(Tarvoflg, KeywordsChangeOnlyWhatTheyName) {
    std::uint8_t bytes[SharedBlockLayout::kSize] = {};
    SharedBlock b(bytes);
    // Each row gives the keyword and value, then the Return, PlayMap and Build flags and the text
    // expected afterwards. A fresh block has Return on and the other two off, so a row of 1, 0, 0,
    // "old" means nothing changed.
    struct { const char* word; const char* value; int ret, play, build; const char* runParams; } cases[] = {
        {"BUILD=TRUE", "", 1, 0, 1, "old"},     {"BUILD=FALSE", "", 1, 0, 0, "old"},
        {"PLAYMAP=TRUE", "", 1, 1, 0, "old"},   {"PLAYMAP=FALSE", "", 1, 0, 0, "old"},
        {"RETURN=FALSE", "", 0, 0, 0, "old"},   {"RETURN=TRUE", "", 1, 0, 0, "old"},
        {"build=true", "", 1, 0, 0, "old"},     {"BUILD=YES", "", 1, 0, 0, "old"},
        {"BUILD", "", 1, 0, 0, "old"},          {"BUILT", "", 1, 0, 0, "BUILT "},
        {"BUILT", "E1M1 ok", 1, 0, 0, "BUILT E1M1 ok"}, {"ERROR", "BUILDFAILED", 1, 0, 0, "ERROR:BUILDFAILED"},
        {"ERROR", "", 1, 0, 0, "ERROR:"},       {"error", "X", 1, 0, 0, "old"},
    };
    for (const auto& c : cases) {
        // Every case starts from a fresh block; otherwise a flag set by one row would carry over
        // into the next.
        b.initialise();
        b.setText(SharedBlock::RunParams, "old");
        applyFlagKeyword(b, c.word, c.value);
        EXPECT_EQ(b.flag(SharedBlock::Return), c.ret != 0) << c.word;
        EXPECT_EQ(b.flag(SharedBlock::PlayMap), c.play != 0) << c.word;
        EXPECT_EQ(b.flag(SharedBlock::Build), c.build != 0) << c.word;
        EXPECT_EQ(b.text(SharedBlock::RunParams), c.runParams) << c.word;
    }
    // "BUILT " and 400 letters make 406 characters; the block keeps 255 of them.
    applyFlagKeyword(b, "BUILT", std::string(400, 'n'));
    EXPECT_EQ(b.text(SharedBlock::RunParams).size(), 255u);
}

TEST(Tarvoflg, ProgramAnswersWithoutABlockOrKeyword) {
    platform::sharedblock::Block block;
    ASSERT_TRUE(block.create());
    SharedBlock b(block);
    b.initialise();
    const std::string address = std::to_string(block.segment()) + " " + std::to_string(block.offset());
    const std::string needsLauncher = "ERROR:\nThis program requires TARVO.EXE.\n\n";
    std::string out;
    // The address is good here, so the block opens and the complaint is about the keyword. A bad
    // address below gives the other message even though a keyword is there.
    EXPECT_EQ(tool("tarvoflg", address, out), 1);
    EXPECT_EQ(out, "ERROR:\nMissing parameter\n\n");
    // No address, the segment alone, an offset that is not a number, and an offset with no block.
    // In the first two, "BUILD=TRUE" slides into the place of a missing number.
    for (const std::string& bad : {std::string(""), std::to_string(block.segment()),
                                   std::to_string(block.segment()) + " x" + std::to_string(block.offset()),
                                   std::to_string(block.segment()) + " 1"}) {
        EXPECT_EQ(tool("tarvoflg", bad + " BUILD=TRUE", out), 1) << bad;
        EXPECT_EQ(out, needsLauncher) << bad;
    }
    // None of the refused runs may have set the flag.
    EXPECT_FALSE(b.flag(SharedBlock::Build));
    EXPECT_EQ(tool("tarvoflg", address + " BUILD=TRUE", out), 0);
    EXPECT_EQ(out, "");
    // The child wrote the flag; this process sees it because both have the same block open.
    EXPECT_TRUE(b.flag(SharedBlock::Build));
    EXPECT_EQ(tool("tarvoflg", address + " BUILT", out), 0);
    EXPECT_EQ(b.text(SharedBlock::RunParams), "BUILT ");

    block.data()[1] = 'X';  // not "Tarvo": the block is not touched
    EXPECT_EQ(tool("tarvoflg", address + " BUILD=FALSE", out), 1);
    EXPECT_EQ(out, needsLauncher);
    EXPECT_TRUE(b.flag(SharedBlock::Build));
}

TEST(Keypush, TextJoinsWordsAndMakesBangsEnter) {
    // The joining space stays in front of the Enter. A "!" inside a word is changed too, as "a!b"
    // shows.
    EXPECT_EQ(keypushText({"Y", "!"}), "Y \r");
    EXPECT_EQ(keypushText({}), "");
    EXPECT_EQ(keypushText({"a!b", "c"}), "a\rb c");
    EXPECT_EQ(keypushText({std::string(300, 'k')}).size(), 255u);
}

TEST(Keypush, StuffingReplacesTheBufferAndKeepsFifteenKeys) {
    platform::bios::clearKeys();
    platform::bios::pushKey(0x3B00);  // F1 already waiting: discarded
    stuffKeyboard("C");
    EXPECT_EQ(platform::bios::readWord(0x1A), 0x1E);
    EXPECT_EQ(platform::bios::readWord(0x1C), 0x20);
    // The high byte is zero: a character with no scan code.
    EXPECT_EQ(slot(0), 0x0043);
    EXPECT_EQ(platform::bios::popKey(), std::optional<std::uint16_t>(0x0043));
    EXPECT_FALSE(platform::bios::popKey().has_value());

    stuffKeyboard("ABCDEFGHIJKLMNOPQRST");
    // Twenty letters are given and A to O kept, so the tail stands 15 words past the start.
    EXPECT_EQ(platform::bios::readWord(0x1C), 0x1E + 30);
    EXPECT_EQ(slot(14), 'O');
    // An empty text also replaces the buffer: the fifteen keys above are gone.
    stuffKeyboard("");
    EXPECT_EQ(platform::bios::readWord(0x1A), platform::bios::readWord(0x1C));
}

TEST(Keypush, ProgramTypesAheadForTheNextProgramOfTheRun) {
    const fs::path dir = tempDir("keypush");
    const std::string file = (dir / "run.bios").string();
    // With the ring kept in a file, the keys the child types can be read back here.
    ASSERT_TRUE(platform::bios::attachFile(file.c_str()));
    platform::bios::clearKeys();
    std::string out;
    EXPECT_EQ(tool("keypush", "Y '!'", out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(platform::bios::readWord(0x1A), 0x1E);
    // Three keys of two bytes each: Y, the joining space and Enter.
    EXPECT_EQ(platform::bios::readWord(0x1C), 0x1E + 6);
    EXPECT_EQ(slot(0), 'Y');
    EXPECT_EQ(slot(1), ' ');
    EXPECT_EQ(slot(2), 13);
    EXPECT_EQ(tool("keypush", "", out), 0);
    EXPECT_EQ(platform::bios::readWord(0x1A), platform::bios::readWord(0x1C));
    platform::bios::detach();
}

TEST(Vidreset, WritesNothingWhenTheOutputIsNotATerminal) {
    // Starts filled, so that the empty text checked below must come from the run itself.
    std::string out = "x";
    EXPECT_EQ(tool("vidreset", "", out), 0);
    EXPECT_EQ(out, "");
}

TEST(Cfgset, FieldsAndValues) {
    ConfigRecord r = defaultConfig();
    std::string why;
    EXPECT_TRUE(setConfigField(r, "gameEngine", "10", why));
    EXPECT_EQ(r.gameEngine, 10);
    // Choosing engine 10 also changed the door texture; the field is not named in the call.
    EXPECT_EQ(r.doorTexture.str(), "DOORSTON");
    EXPECT_TRUE(setConfigField(r, "gameDirectory", "/usr/share/games/doom", why));
    EXPECT_EQ(r.gameDirectory.str(), "/usr/share/games/doom");
    EXPECT_TRUE(setConfigField(r, "lastViewX", "-32768", why));
    EXPECT_EQ(r.lastViewX, -32768);
    EXPECT_TRUE(setConfigField(r, "startupText", "0", why));
    EXPECT_EQ(r.startupText, 0);
    // One character more than a string field holds.
    const std::string tooLong(51, 'd');
    // One row for each kind of refusal: an engine outside the set, a number too large for a byte,
    // text that is no number, an unknown name, a string too long.
    const std::pair<const char*, std::string> bad[] = {
        {"gameEngine", "3"}, {"gridSizeIndex", "256"}, {"lastZoom", "x"}, {"nosuch", "1"},
        {"dataDirectory", tooLong}};
    for (const auto& [f, v] : bad) {
        const ConfigRecord before = r;
        EXPECT_FALSE(setConfigField(r, f, v, why)) << f;
        EXPECT_FALSE(why.empty());
        // The whole record is compared, so a refused value may not disturb any other field either.
        EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0) << f;
    }
}

TEST(Cfgset, ProgramWritesTheRecordAndItsPalette) {
    const fs::path dir = tempDir("cfgset");
    std::string out;
    // The name is given as "mine" and read back as MINE.CFG: the extension is added and the file
    // name put in capitals. The quotes keep "-x y" in one word.
    EXPECT_EQ(tool("cfgset", "'" + (dir / "mine").string() + "' gameEngine=2 'gameParameters=-x y'", out), 0)
        << out;
    ConfigRecord r;
    ASSERT_EQ(readConfig((dir / "MINE.CFG").string(), r, true), 0);
    EXPECT_EQ(r.gameEngine, 2);
    EXPECT_EQ(r.gameParameters.str(), "-x y");
    EXPECT_TRUE(fs::exists(dir / "MINE.PAL"));
    // A second run keeps what the first wrote.
    EXPECT_EQ(tool("cfgset", "'" + (dir / "MINE.CFG").string() + "' lastZoom=20", out), 0);
    ASSERT_EQ(readConfig((dir / "MINE.CFG").string(), r, true), 0);
    // Still 2 although the second run named only lastZoom, since that run started from the
    // existing file.
    EXPECT_EQ(r.gameEngine, 2);
    EXPECT_EQ(r.lastZoom, 20);
    EXPECT_EQ(tool("cfgset", "'" + (dir / "MINE.CFG").string() + "' lastZoom", out), 1);
    EXPECT_NE(out.find("ERROR:"), std::string::npos);
}

// Only a block the user's own launcher made is accepted: not one others may
// write, and not a link planted in its place.
TEST(Tarvoflg, RefusesBlocksOthersCouldHaveWritten) {
    const fs::path dir = platform::sharedblock::runtimeDirectory();
    ASSERT_FALSE(dir.empty());
    // The contents begin like a real block, with the counted word "Tarvo", so that the refusal
    // comes from the file's permissions or the link and not from a wrong name.
    std::string bytes(1237, '\0');
    bytes.replace(0, 7, std::string("\x05Tarvo\x01", 7));
    // Named after this live process, so that no launcher clears it away meanwhile.
    const std::string pid = std::to_string(platform::process::processId());
    // The file name carries the two numbers the tool is given as segment and offset: the process
    // id and 1234567.
    const fs::path shared = dir / ("tarvo-" + pid + "-1234567.blk");
    const fs::path target = fs::path(TARVO_TEST_TMP) / "tools" / "planted.blk";
    const fs::path link = dir / ("tarvo-" + pid + "-7654321.blk");
    fs::create_directories(target.parent_path());
    std::ofstream(shared, std::ios::binary) << bytes;
    std::ofstream(target, std::ios::binary) << bytes;
    // Set after the file is made, because the umask could take these write bits away at creation.
    fs::permissions(shared, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write |
                                fs::perms::others_write);
    // create_symlink fails on an existing name, so a link left by a broken-off run has to go
    // first.
    fs::remove(link);
    fs::create_symlink(target, link);
    std::string out;
    EXPECT_EQ(tool("tarvoflg", pid + " 1234567 BUILD=TRUE", out), 1);
    EXPECT_EQ(out, "ERROR:\nThis program requires TARVO.EXE.\n\n");
    EXPECT_EQ(tool("tarvoflg", pid + " 7654321 BUILD=TRUE", out), 1);
    EXPECT_EQ(out, "ERROR:\nThis program requires TARVO.EXE.\n\n");
    EXPECT_EQ(slurp(target)[8], '\0') << "the planted file is not written through the link";
    // Both lie in the runtime directory and not in the test's own, so they are removed here.
    fs::remove(shared);
    fs::remove(link);
}
