// A map that fails to load leaves the editor with a map of no file: the PWAD
// it was to come from is never written by a later save.
#include <gtest/gtest.h>

#include <string>

#include "common/wad.h"
#include "editor/shell/shell_testing.h"

using namespace tarvo::shell::testing;

namespace {

// Freedoom II's map `label` alone in a PWAD, its lumps as the IWAD has them.
bool writeFreedoomMap(const fs::path& to, const char* label) {
    wad::WadFile in;
    if (in.open(kFreedoom2.string()) != wad::OpenError::None) return false;
    const int at = in.find(label);
    if (at < 0) return false;
    wad::WadWriter out;
    out.addLabel(label);
    for (int i = at + 1; i <= at + 10 && i < in.entryCount(); ++i) {
        std::vector<std::byte> data;
        if (!in.readAt(in.entry(i).offset, static_cast<std::size_t>(in.entry(i).size), data)) return false;
        out.add(wad::nameText(in.entry(i).name), data);
    }
    return out.write(to.string()) == 0;
}

// MAP28 fits every capacity of the store but not 200,000 bytes of memory:
// the start-up load runs out of memory. F2 then asks for a new PWAD's name
// (the map belongs to no file) and the PWAD keeps every byte.
TEST(LoadFailure, FailedStartUpLoadNeverWritesThePwad) {
    Dir d("load_failure");
    if (!d.editorOnFreedoom2()) GTEST_SKIP() << "Freedoom is not installed";
    ASSERT_TRUE(writeFreedoomMap(d.path / "M28.WAD", "MAP28"));
    const std::string before = slurp(d.path / "M28.WAD");
    writeFile(d.path / "script.txt", "wait 2\nkey Enter\nwait 1\nkey F2\nwait 2\nkey Esc\nwait 1\n"
                                     "key F2\nwait 2\nkey Enter\nwait 2\n");
    std::string out;
    ASSERT_EQ(d.run("env TARVO_CONVMEM=200000 TARVO_SCRIPT=script.txt ./tarvo", "M28.WAD", "", out), 0) << out;
    ASSERT_NE(out.find("Loading MAP28 from M28.WAD"), std::string::npos) << out;
    const std::string after = slurp(d.path / "M28.WAD");
    EXPECT_TRUE(after == before) << "the PWAD changed from " << before.size() << " to " << after.size() << " bytes\n"
                                 << out;
}

}  // namespace
