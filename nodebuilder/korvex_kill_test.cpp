// KORVEX killed at random moments of an in-place rewrite: the file is always
// whole, the old bytes or the new ones, and the new file a killed run left
// beside it is removed by the next run on the same target.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "nodebuilder/korvex_test_support.h"

extern char** environ;

namespace korvex {
namespace {

using namespace korvex::testing;

// Starts korvex on `target` in `dir` with its output thrown away.
pid_t startKorvex(const fs::path& dir, const std::string& target) {
    const std::string program = std::string(TARVO_BIN_DIR) + "/korvex";
    const std::string path = (dir / target).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int finish(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The new files of replacements of `target` left in `dir`.
int leftovers(const fs::path& dir, const std::string& target) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("." + target + ".tarvo-", 0) == 0) ++n;
    return n;
}

TEST(KorvexKill, AnInPlaceRewriteKilledAnywhereLeavesTheOldFileOrTheNew) {
    fs::path dir = testDir("korvex_kill");
    // A few levels, so that the run takes a while and its write is large.
    std::vector<TestLump> lumps;
    for (int m = 1; m <= 6; ++m) {
        auto level = levelLumps("E1M" + std::to_string(m), twoRooms(static_cast<std::int16_t>(m * 64), 0));
        lumps.insert(lumps.end(), level.begin(), level.end());
    }
    const auto before = makeWad(lumps);
    writeBytes(dir / "NEW.WAD", before);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(finish(startKorvex(dir, "NEW.WAD")), 0);
    const auto whole = std::chrono::steady_clock::now() - started;
    const auto after = readBytes(dir / "NEW.WAD");
    ASSERT_NE(after, before);

    // Kill moments spread over the length of a whole run, and a little past.
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(whole).count() * 6 / 5 + 1;
    std::mt19937 random(20261216);
    std::uniform_int_distribution<long long> moment(0, span);
    constexpr int kKills = 20;
    int old = 0, fresh = 0, left = 0;
    for (int k = 0; k < kKills; ++k) {
        writeBytes(dir / "T.WAD", before);
        const pid_t pid = startKorvex(dir, "T.WAD");
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        finish(pid);
        const auto now = readBytes(dir / "T.WAD");
        if (now == before)
            ++old;
        else if (now == after)
            ++fresh;
        else
            ADD_FAILURE() << "kill " << k << " left a file that is neither the old nor the new one";
        left += leftovers(dir, "T.WAD");
        // The next run on the target removes what a killed one left.
        writeBytes(dir / "T.WAD", before);
        ASSERT_EQ(finish(startKorvex(dir, "T.WAD")), 0);
        EXPECT_EQ(readBytes(dir / "T.WAD"), after);
        EXPECT_EQ(leftovers(dir, "T.WAD"), 0) << "after kill " << k;
    }
    EXPECT_EQ(old + fresh, kKills);
    std::printf("kills %d: old file %d, new file %d, new files left beside it %d (all removed by the next run)\n",
                kKills, old, fresh, left);
}

}  // namespace
}  // namespace korvex
