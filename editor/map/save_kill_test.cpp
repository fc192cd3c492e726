// A save killed at any moment leaves the PWAD whole: the old bytes or the
// new ones, never a mixture nor a cut file. A child process saves the map
// over and over, alternating between two versions of it; it is killed after
// a seeded random delay, and the file is compared with both versions.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "common/wad.h"
#include "editor/map/em_map.h"
#include "editor/map/map_load.h"
#include "editor/map/map_save.h"
#include "editor/map/map_test_support.h"

namespace em_map {
namespace {

namespace fs = std::filesystem;

std::vector<std::byte> fileBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::vector<char> c((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::byte> b(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) b[i] = static_cast<std::byte>(c[i]);
    return b;
}

// A room with a thing and a few lumps of the PWAD's own around it.
void writeRoomPwad(const fs::path& path) {
    std::vector<std::byte> things, lines, sides, verts, sectors;
    const auto rec = [](std::vector<std::byte>& v, const auto& r, std::size_t n) {
        const std::size_t at = v.size();
        v.resize(at + n);
        encode(v.data() + at, r);
    };
    rec(things, Thing{32, 32, 90, 1, 7}, kThingBytes);
    const Vertex vs[4] = {{0, 0}, {0, 128}, {128, 128}, {128, 0}};
    for (const Vertex& v : vs) rec(verts, v, kVertexBytes);
    for (int i = 0; i < 4; ++i) {
        rec(lines, LineDef{static_cast<std::int16_t>(i), static_cast<std::int16_t>((i + 1) % 4), 1, 0, 0,
                           static_cast<std::int16_t>(i), -1},
            kLineDefBytes);
        rec(sides, testing::sideOf(0), kSideDefBytes);
    }
    rec(sectors, testing::sectorOf(0, 128), kSectorBytes);
    wad::WadWriter w("PWAD");
    w.add("TEXTURE1", std::vector<std::byte>(300, std::byte{7}));
    w.addLabel("MAP01");
    w.add("THINGS", things);
    w.add("LINEDEFS", lines);
    w.add("SIDEDEFS", sides);
    w.add("VERTEXES", verts);
    w.add("SECTORS", sectors);
    w.add("D_RUNNIN", std::vector<std::byte>(5000, std::byte{9}));
    ASSERT_EQ(w.write(path.string()), 0);
}

class SaveKillTest : public testing::MapTest {};

TEST_F(SaveKillTest, AKilledSaveLeavesTheOldFileOrTheNewOne) {
    const fs::path dir = fs::path(TARVO_TEST_TMP) / "save_kill";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path path = dir / "KILL.WAD";
    writeRoomPwad(path);
    wad::WadFile iwad, pwad;
    ASSERT_EQ(iwad.open(path.string()), wad::OpenError::None);
    ASSERT_EQ(pwad.open(path.string()), wad::OpenError::None);
    std::vector<wad::WadFile*> wads = {&iwad, &pwad};
    MapSource src;
    src.wads = wads;
    src.mapTable[1] = 1;
    mapState().mapNumber = 1;
    ASSERT_EQ(loadMap(src, 1), LoadResult::Loaded);
    SaveContext ctx;
    ctx.wads = wads;
    ctx.ui.box = [](const SaveBox&) { return Answer::Ok; };

    // The two versions: with one thing more and without it.
    const auto saveWith = [&](bool extra) {
        if (extra) store().addThing(Thing{64, 64, 0, 3004, 7});
        else if (store().things() > 1) store().deleteThing(store().things() - 1);
        return save(ctx, false) == SaveResult::Saved;
    };
    ASSERT_TRUE(saveWith(true));
    const std::vector<std::byte> withThing = fileBytes(path);
    ASSERT_TRUE(saveWith(false));
    const std::vector<std::byte> without = fileBytes(path);
    ASSERT_NE(withThing, without);

    std::mt19937 rng(12);
    int kills = 0, asOld = 0, asNew = 0;
    for (int k = 0; k < 150; ++k) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0; i < 100000; ++i)
                if (!saveWith(i % 2 == 0)) _exit(3);
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 8000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";
        ++kills;
        const std::vector<std::byte> now = fileBytes(path);
        if (now == without) ++asOld;
        else if (now == withThing) ++asNew;
        else FAIL() << "kill " << k << ": the file is neither version (" << now.size() << " bytes)";
        // The parent's view of the file follows whichever version is there.
        ASSERT_EQ(pwad.open(path.string()), wad::OpenError::None);
    }
    std::printf("kills %d: old %d, new %d\n", kills, asOld, asNew);
    EXPECT_GT(asOld, 0);
    EXPECT_GT(asNew, 0);
}

}  // namespace
}  // namespace em_map
