/*
 * Exercises the shared block with real files, a forked process and a separate probe program. The
 * fixture points XDG_RUNTIME_DIR at a scratch directory, so each test can rebuild file names from
 * a block's two numbers and look for them on disk. The tests cover sharing between processes,
 * refusal of wrong files and directories, removal at the end of a run, and moves of both mapped
 * and private blocks.
 */
#include "platform/sharedblock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/bios.h"
#include "platform/testprobe/testutil.h"

namespace platform::sharedblock {
namespace {

using testutil::TempDir;

// Each test gets its own private runtime directory.
class SharedBlock : public ::testing::Test {
protected:
    void SetUp() override {
        ::chmod(dir_.path().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }
    // Builds the name separately from the code under test, so a change of the naming scheme shows
    // up as a failure here.
    std::string blockPath(const Block& b) const {
        return dir_ / ("tarvo-" + std::to_string(b.segment()) + "-" + std::to_string(b.offset()) + ".blk");
    }
    TempDir dir_;
};

// A length byte of 5 and then five letters; the six bytes copied leave out the string's closing
// zero. The probe uses the first byte as the length to print.
void mark(Block& b) {
    std::memcpy(b.data(), "\5Tarvo", 6);
}

TEST_F(SharedBlock, ThePlaceOfTheBlockIsAlwaysARealDirectory) {
    EXPECT_EQ(runtimeDirectoryPlace(), dir_.path());
    // A runtime directory others may write is passed over for the user's own one.
    ::chmod(dir_.path().c_str(), 0777);
    const std::string place = runtimeDirectoryPlace();
    EXPECT_EQ(place, "/tmp/tarvo-" + std::to_string(::getuid()));
}

TEST_F(SharedBlock, ChildSeesAndChangesTheLaunchersBlock) {
    Block b;
    ASSERT_TRUE(b.create());
    EXPECT_EQ(b.segment(), static_cast<std::uint32_t>(::getpid()));
    EXPECT_LT(b.offset(), 0x80000000u);
    struct stat st;
    ASSERT_EQ(::stat(blockPath(b).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>(kSize));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    mark(b);
    int code = 0;
    // The probe opens the block by its two numbers, prints the mark and stores 1 at index 8. The
    // parent then sees that byte through the mapping it already holds.
    std::string out = testutil::runProbe(
        dir_, "block " + std::to_string(b.segment()) + " " + std::to_string(b.offset()) + " 8 1", &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "mark Tarvo\n");
    EXPECT_EQ(b.data()[8], 1);  // BUILD set by the child
}

TEST_F(SharedBlock, ChildRefusesWhatIsNotTheBlock) {
    Block b;
    ASSERT_TRUE(b.create());
    std::string seg = std::to_string(b.segment()), off = std::to_string(b.offset());
    // A link in place of a block, a wrong size, numbers that are not numbers.
    ASSERT_EQ(::symlink(blockPath(b).c_str(), (dir_ / "tarvo-1-2.blk").c_str()), 0);
    testutil::writeText(dir_ / "tarvo-3-4.blk", "short");
    // 1-2 is the link, 3-4 has 5 bytes instead of 1237, and 5-6 does not exist. The other three
    // fail in the number parser before any file is opened.
    const char* bad[][2] = {{"1", "2"}, {"3", "4"}, {"5", "6"}, {"12a", "4"}, {"", "4"}, {"-1", "4"}};
    for (auto& a : bad) {
        Block c;
        EXPECT_FALSE(c.open(a[0], a[1])) << a[0] << " " << a[1];
        EXPECT_FALSE(c.valid());
    }
    Block ok;
    EXPECT_TRUE(ok.open(seg, off));
    int code = 0;
    EXPECT_EQ(testutil::runProbe(dir_, "block 1 2 8 1", &code), "refused\n");
    // 3 is the probe's exit code for a block it could not open.
    EXPECT_EQ(code, 3);
}

TEST_F(SharedBlock, UnsafeRuntimeDirectoryIsRefused) {
    ::chmod(dir_.path().c_str(), 0777);
    // The result may be the directory under /tmp or empty; the test needs only that the scratch
    // directory was passed over.
    std::string chosen = runtimeDirectory();
    EXPECT_NE(chosen, dir_.path());
    ::chmod(dir_.path().c_str(), 0700);
    // The mode is looked at anew on each call, so putting it right is enough to have the directory
    // chosen again.
    EXPECT_EQ(runtimeDirectory(), dir_.path());
}

TEST_F(SharedBlock, LauncherRemovesBlockAndRunFiles) {
    std::string blk, bios, script;
    {
        Block b;
        ASSERT_TRUE(b.create());
        blk = blockPath(b);
        bios = b.runtimeFile(".bios");
        script = b.runtimeFile("script");
        EXPECT_EQ(script, blk.substr(0, blk.size() - 4) + ".script");
        testutil::writeText(script, "3");
        EXPECT_EQ(::access(bios.c_str(), F_OK), 0);  // the keyboard record of the run
        Block child;
        ASSERT_TRUE(child.open(std::to_string(b.segment()), std::to_string(b.offset())));
        // Ownership passes to `moved`, which is destroyed first at the end of the scope and
        // deletes the files while `child` still has them mapped. `b` goes last and, being empty,
        // must do nothing.
        Block moved(std::move(b));
        EXPECT_FALSE(b.valid());
        EXPECT_TRUE(moved.valid());
    }
    EXPECT_NE(::access(blk.c_str(), F_OK), 0);
    EXPECT_NE(::access(bios.c_str(), F_OK), 0);
    EXPECT_NE(::access(script.c_str(), F_OK), 0);
}

TEST_F(SharedBlock, FilesOfEndedRunsAreClearedAway) {
    // _exit skips the exit handlers and buffered output copied from the test process. The wait
    // below is needed too: an ended child that has not been collected still counts as existing for
    // kill().
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);  // a launcher that is gone
    std::string dead = "tarvo-" + std::to_string(child) + "-77";
    // The parent of the test process stands for a run that is still going.
    std::string alive = "tarvo-" + std::to_string(::getppid()) + "-78";
    for (const std::string& f : {dead + ".blk", dead + ".bios", alive + ".blk", std::string("tarvo-x.blk")})
        testutil::writeText(dir_ / f, "x");
    // create() does the sweep. The name tarvo-x.blk survives because it has no second dash and so
    // yields no process id.
    Block b;
    ASSERT_TRUE(b.create());
    EXPECT_NE(::access((dir_ / (dead + ".blk")).c_str(), F_OK), 0);
    EXPECT_NE(::access((dir_ / (dead + ".bios")).c_str(), F_OK), 0);
    EXPECT_EQ(::access((dir_ / (alive + ".blk")).c_str(), F_OK), 0);
    EXPECT_EQ(::access((dir_ / "tarvo-x.blk").c_str(), F_OK), 0);
}

TEST_F(SharedBlock, PrivateBlockIsZeroedAndLocal) {
    Block b;
    b.makePrivate();
    ASSERT_TRUE(b.valid());
    for (std::size_t i = 0; i < kSize; ++i) ASSERT_EQ(b.data()[i], 0);
    mark(b);
    EXPECT_TRUE(b.runtimeFile(".bios").empty());
    // The moved block must read from its own array; index 1 holds the first letter, after the
    // length byte.
    Block moved(std::move(b));
    ASSERT_TRUE(moved.valid());
    EXPECT_EQ(moved.data()[1], 'T');
}

}  // namespace
}  // namespace platform::sharedblock
