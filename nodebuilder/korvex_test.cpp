/*
 * Checks KORVEX mostly from outside: fixture levels are turned into WAD bytes in memory, written
 * to a directory of the running test, and handed to the real program as a child process. The tests
 * then compare its exit status, its two output streams and the bytes left on disk. Lumps are found
 * by position: a level takes eleven directory entries, and counted from its marker SEGS is 5,
 * NODES 7, REJECT 9 and BLOCKMAP 10. The command line test calls the parser directly, and one
 * later test calls buildNodes itself to get a reference for the program's output.
 */
#include "nodebuilder/korvex.h"

#include <gtest/gtest.h>

#include "nodebuilder/korvex_test_support.h"
#include "nodebuilder/nodes.h"
#include "nodebuilder/nodes_testing.h"
#include "nodebuilder/structure_check.h"

namespace korvex {
namespace {

using namespace korvex::testing;

// The parser takes the arguments without the program name and reports bad input through the usage
// flag. Its result is assigned anew for each group, so values of one group do not reach the next.
TEST(CommandLine, ParsesEveryOption) {
    Settings s = parseCommandLine({"-map07", "DOOM2.WAD", "OUT.WAD"});
    // A -map## option names no episode and is filed under episode 4: -map07 becomes 4 and 7, which
    // is why messages call that level E4M7.
    EXPECT_EQ(s.episode, 4);
    EXPECT_EQ(s.map, 7);
    EXPECT_EQ(s.inputName, "DOOM2.WAD");
    EXPECT_EQ(s.outputName, "OUT.WAD");
    EXPECT_FALSE(s.usage);

    // Option letters may be in either case, as -E2m3 shows. Of several plain names the first is
    // the input, and a further one replaces the output name before it.
    s = parseCommandLine({"-E2m3", "-z", "-x=3,4-5", "-n", "-r", "IN", "A", "B"});
    EXPECT_EQ(s.episode, 2);
    EXPECT_EQ(s.map, 3);
    EXPECT_TRUE(s.zeroReject);
    EXPECT_EQ(s.rejectExceptions, "3,4-5");
    // Each function asked for adds its name and a comma. -z and -x are kept in fields of their own
    // and add nothing here.
    EXPECT_EQ(s.functions, "nodes,reject,");
    EXPECT_EQ(s.outputName, "B") << "the last output name wins";

    s = parseCommandLine({"-shift=16,8", "-dmit=2", "-rand=99", "-flip", "-emstat", "-o=2", "IN"});
    EXPECT_EQ(s.dx, 16);
    EXPECT_EQ(s.dy, 8);
    // The third part of -shift may be left out and then stays 0.
    EXPECT_EQ(s.dz, 0);
    EXPECT_EQ(s.dmitVersion, 2);
    EXPECT_EQ(s.seed, 99);
    EXPECT_EQ(s.outputKind, 2);
    EXPECT_EQ(s.functions, "shift,dmit,rand,flip,emstat,");

    s = parseCommandLine({"-e=THINGS,E1M1", "-s=A.WAD", "-m=B.WAD,C.WAD", "IN"});
    EXPECT_EQ(s.extractList, "THINGS,E1M1");
    EXPECT_EQ(s.substituteList, "A.WAD");
    EXPECT_EQ(s.mergeList, "B.WAD,C.WAD");
    // The resource options are told by their lists alone, so functions stays empty for them.
    EXPECT_TRUE(s.functions.empty());

    // Each of these must set the usage flag although an input name follows: a shift with one
    // coordinate, an unknown letter, a longer word that begins like -n, an empty value and a lone
    // dash.
    for (const char* bad : {"-shift=16", "-q", "-nodes", "-dmit=", "-"})
        EXPECT_TRUE(parseCommandLine({bad, "IN"}).usage) << bad;
    EXPECT_TRUE(parseCommandLine({"-n"}).usage) << "no input file";
    EXPECT_EQ(programName("/usr/bin/korvex"), "korvex");
    // Both kinds of path separator are understood and the extension is dropped, while the case of
    // the letters is kept.
    EXPECT_EQ(programName("C:\\TOOLS\\KORVEX.EXE"), "KORVEX");
}

TEST(KorvexRun, UsageWaitsForEnterAndFails) {
    fs::path dir = testDir("korvex");
    // The newline on stdin answers the prompt to press Enter, so the child can go on to the other
    // options and end.
    ChildResult r = runKorvex(dir, {"-what", "IN.WAD"}, "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("korvex [-e#m#] [-z] [-x=<slist>] [-n] [-b] [-r] <input file> [output file]\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\n       [-dir] [-e=<rlist>] [-s=<flist>] [-m=<flist>]\n\n"), std::string::npos);
    EXPECT_NE(r.out.find("       press Enter to see other options\n"), std::string::npos);
    EXPECT_NE(r.out.find("       -dmit=<#>      \"deathmatch-ize\" level for version 1 or 2\n"), std::string::npos);
    EXPECT_NE(r.out.find("       other functions and ignore any -e#m# or -map## option\n"), std::string::npos);
}

// Stderr is compared whole, so each case must give its one message and nothing else. X.WAD is
// never created: the complaint about the combination has to come before the program tries to open
// the listed files.
TEST(KorvexRun, RefusesCombinationsThatExcludeEachOther) {
    fs::path dir = testDir("korvex");
    writeBytes(dir / "IN.WAD", makeWad(levelLumps("E1M1", twoRooms())));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Without an output name the output is the input file itself, which extract and merge refuse.
    // The substitute case has no output name either, but is refused for its -flip instead.
    const Case cases[] = {
        {{"-n", "-dir", "IN.WAD"}, "directory function is mutually exclusive with other functions\n"},
        {{"-e=THINGS", "IN.WAD"}, "output file must be different from input file\n"},
        {{"-m=X.WAD", "IN.WAD"}, "output file must be different from input file\n"},
        {{"-b", "-e=THINGS", "IN.WAD", "OUT.WAD"}, "extract function is mutually exclusive with other functions\n"},
        {{"-flip", "-s=X.WAD", "IN.WAD"}, "sustitute function is mutually exclusive with other functions\n"},
        {{"-emstat", "-m=X.WAD", "IN.WAD", "OUT.WAD"}, "merge function is mutually exclusive with other functions\n"},
        {{"NONE.WAD"}, "unable to open NONE.WAD for reading\n"},
    };
    // All cases share this file, so a write by any one of them shows up in the comparison after
    // the loop.
    auto before = readBytes(dir / "IN.WAD");
    for (const Case& c : cases) {
        ChildResult r = runKorvex(dir, c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, c.message);
    }
    EXPECT_EQ(readBytes(dir / "IN.WAD"), before);
    EXPECT_FALSE(fs::exists(dir / "OUT.WAD"));
}

TEST(KorvexRun, RebuildsInPlaceWithSoundNodes) {
    fs::path dir = testDir("korvex");
    auto lumps = levelLumps("MAP07", twoRooms());
    // PLAYPAL in front moves every level entry up by one: the MAP07 marker is entry 1 and the
    // MAP08 marker entry 12. The directory then holds 1 + 2 * 11 = 23 entries.
    lumps.insert(lumps.begin(), {"PLAYPAL", std::vector<std::uint8_t>(768, 3)});
    auto other = levelLumps("MAP08", twoRooms(0, 600));
    lumps.insert(lumps.end(), other.begin(), other.end());
    writeBytes(dir / "IN.WAD", makeWad(lumps));
    ChildResult r = runKorvex(dir, {"-map07", "IN.WAD"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Reading WAD file IN.WAD...done\nBuilding BSP tree for level E4M7..."), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Building BLOCKMAP for level E4M7..."), std::string::npos);
    EXPECT_NE(r.out.find("Building REJECT for level E4M7..."), std::string::npos);
    EXPECT_NE(r.out.find("Writing WAD file IN.WAD...done\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nReading WAD file IN.WAD...no more levels\nProcessing completed in "), std::string::npos);
    EXPECT_EQ(r.out.find("E4M8"), std::string::npos) << "only the requested level";

    auto wad = readBytes(dir / "IN.WAD");
    auto d = directoryOf(wad);
    ASSERT_EQ(d.size(), 23u);
    EXPECT_EQ(d[0].name, "PLAYPAL");
    EXPECT_EQ(lumpOf(wad, d[0]), std::vector<std::uint8_t>(768, 3));
    // Entries 2 to 11 are the ten lumps after the MAP07 marker. An index off by one would read a
    // lump as the wrong record type without an error, since recordsIn just copies bytes.
    Level built;
    built.things = recordsIn<Thing>(lumpOf(wad, d[2]));
    built.lineDefs = recordsIn<LineDef>(lumpOf(wad, d[3]));
    built.sideDefs = recordsIn<SideDef>(lumpOf(wad, d[4]));
    built.vertices = recordsIn<Vertex>(lumpOf(wad, d[5]));
    built.segs = recordsIn<Seg>(lumpOf(wad, d[6]));
    built.subSectors = recordsIn<SubSector>(lumpOf(wad, d[7]));
    built.nodes = recordsIn<Node>(lumpOf(wad, d[8]));
    built.sectors = recordsIn<Sector>(lumpOf(wad, d[9]));
    built.reject = lumpOf(wad, d[10]);
    built.blockmap = recordsIn<std::int16_t>(lumpOf(wad, d[11]));
    EXPECT_FALSE(built.segs.empty());
    // Two sectors need 2 * 2 = 4 bits, which round up to one byte.
    EXPECT_EQ(built.reject.size(), 1u);
    ASSERT_GE(built.blockmap.size(), 4u);
    // Words 2 and 3 of a BLOCKMAP are its columns and rows, so a product of 0 would mean a grid
    // without blocks.
    EXPECT_GT(built.blockmap[2] * built.blockmap[3], 0);
    EXPECT_EQ(checkStructure(built), std::vector<std::string>{});
    // Entry 19 is 12 + 7, the NODES lump of MAP08, still as empty as the fixture made it.
    EXPECT_EQ(d[19].size, 0) << "MAP08 was not built";
}

TEST(KorvexRun, DamagedLevelsFailWithoutTouchingTheFile) {
    fs::path dir = testDir("korvex");
    struct Case {
        const char* what;
        std::vector<TestLump> lumps;
        const char* message;
    };
    // The two rooms have 6 vertices, 8 SideDefs and 2 sectors, so the indices 77, 40 and 9 each
    // point past the end of their table.
    Level badVertex = twoRooms();
    badVertex.lineDefs[2].end = 77;
    Level badSide = twoRooms();
    badSide.lineDefs[3].side2 = 40;
    Level badSector = twoRooms();
    badSector.sideDefs[5].sector = 9;
    Level noLines = twoRooms();
    noLines.lineDefs.clear();
    auto shortLevel = levelLumps("E1M1", twoRooms());
    // This keeps the marker and seven entries, THINGS to NODES, and cuts off SECTORS, REJECT and
    // BLOCKMAP.
    shortLevel.resize(8);
    std::vector<Case> cases = {
        {"vertex", levelLumps("E1M1", badVertex), "LINEDEF 2 refers to a VERTEX that does not exist"},
        {"sidedef", levelLumps("E1M1", badSide), "LINEDEF 3 refers to a second SIDEDEF that does not exist"},
        {"sector", levelLumps("E1M1", badSector), "SIDEDEF 5 refers to a SECTOR that does not exist"},
        {"short level", shortLevel, "has fewer than ten entries after its marker"},
        {"every map lump empty", levelLumps("E1M1", Level{}), "the level has no VERTEXES"},
        {"no LineDefs", levelLumps("E1M1", noLines), "the level has no LINEDEFS"},
    };
    for (const Case& c : cases) {
        auto wad = makeWad(c.lumps);
        writeBytes(dir / "IN.WAD", wad);
        ChildResult r = runKorvex(dir, {"IN.WAD"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_NE(r.out.find("failed\n"), std::string::npos) << c.what;
        EXPECT_EQ(readBytes(dir / "IN.WAD"), wad) << c.what;
    }

    // A lump that claims to lie past the end of the file.
    auto wad = makeWad(levelLumps("E1M1", twoRooms()));
    // The directory offset is at byte 8 of the header, an entry takes 16 bytes and its size field
    // is 4 bytes in. This therefore reaches the size of entry 2, LINEDEFS, and makes it 1 MiB in a
    // file of less than 1 KiB.
    put32(wad, static_cast<std::size_t>(get32(wad, 8)) + 2 * 16 + 4, 1 << 20);
    writeBytes(dir / "IN.WAD", wad);
    ChildResult r = runKorvex(dir, {"IN.WAD"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("lies outside the file"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(dir / "IN.WAD"), wad);

    // A directory that claims more entries than the file holds.
    put32(wad, 4, 100000);
    // The oversized LINEDEFS entry is still in these bytes, so the expected message also shows
    // that the entry count is checked before the entries are.
    writeBytes(dir / "IN.WAD", wad);
    r = runKorvex(dir, {"IN.WAD"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("damaged WAD directory"), std::string::npos) << r.err;

    // Three bytes are less than the 12-byte WAD header, so the type has to be refused after a
    // short read too.
    writeBytes(dir / "TEXT.TXT", {'h', 'i', '\n'});
    r = runKorvex(dir, {"TEXT.TXT"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "TEXT.TXT is not a PWAD, IWAD, nor SALVU patch file\n");
}

TEST(KorvexRun, StatisticsAloneWriteNothing) {
    fs::path dir = testDir("korvex");
    std::vector<TestLump> lumps;
    for (const char* m : {"E1M1", "E1M2", "E1M3"}) {
        auto l = levelLumps(m, twoRooms());
        lumps.insert(lumps.end(), l.begin(), l.end());
    }
    auto wad = makeWad(lumps);
    writeBytes(dir / "IN.WAD", wad);
    // Statistics change nothing, so when asked for alone they must not lead to the writing step
    // that ends other runs on a file in place.
    ChildResult r = runKorvex(dir, {"-emstat", "IN.WAD"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::size_t reports = 0;
    // Stepping on by one character after a hit keeps find from returning the same hit again.
    for (std::size_t at = 0; (at = r.out.find("Statistics for level E1M", at)) != std::string::npos; ++at) ++reports;
    EXPECT_EQ(reports, 3u);
    EXPECT_NE(r.out.find("Statistics for level E1M2...\n\tMap...........(0,0) to (512,256)\n"), std::string::npos);
    EXPECT_EQ(r.out.find("Writing"), std::string::npos);
    EXPECT_EQ(r.out.find("Processing completed"), std::string::npos);
    EXPECT_EQ(readBytes(dir / "IN.WAD"), wad);
}

TEST(KorvexRun, PatchOutputAndBackGiveTheSameLevel) {
    fs::path dir = testDir("korvex");
    auto lumps = levelLumps("E1M1", twoRooms());
    auto second = levelLumps("E2M4", twoRooms(-64, 32));
    lumps.insert(lumps.end(), second.begin(), second.end());
    writeBytes(dir / "IN.WAD", makeWad(lumps));
    // -e2m4 picks the second level of the file and -o=2 asks for a patch file.
    ChildResult r = runKorvex(dir, {"-e2m4", "-n", "-o=2", "IN.WAD", "OUT.PAT"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Writing patch file OUT.PAT...done"), std::string::npos);
    std::string text = readText(dir / "OUT.PAT");
    // The header counts episode and map from zero, so E2M4 is written as 1 3. Its ten characters
    // with CR and LF make up the 12 compared.
    EXPECT_EQ(text.substr(0, 12), "1 3 1 1.10\r\n") << "the level being processed, E2M4";
    // Back from the patch file into a WAD, with a blockmap built on the way.
    r = runKorvex(dir, {"-b", "-o=1", "OUT.PAT", "BACK.WAD"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("Reading patch file OUT.PAT...done\nBuilding BLOCKMAP for level E2M4..."), std::string::npos)
        << r.out;
    auto back = readBytes(dir / "BACK.WAD");
    auto d = directoryOf(back);
    ASSERT_EQ(d.size(), 11u);
    EXPECT_EQ(d[0].name, "E2M4");
    // Vertex 0 is (0,0) moved by (-64,32), so a negative number has to survive the text form and
    // the way back.
    EXPECT_EQ(recordsIn<Vertex>(lumpOf(back, d[4]))[0].x, -64);
    EXPECT_FALSE(lumpOf(back, d[5]).empty()) << "the SEGS built before";
    // The BLOCKMAP comes from the second run; the first was asked for nodes alone.
    EXPECT_FALSE(lumpOf(back, d[10]).empty());
}

TEST(KorvexRun, PatchFileWithCarriageReturnsAloneIsReadAsLines) {
    fs::path dir = testDir("korvex");
    writeBytes(dir / "IN.WAD", makeWad(levelLumps("E1M1", twoRooms())));
    ASSERT_EQ(runKorvex(dir, {"-b", "-o=2", "IN.WAD", "CRLF.PAT"}).status, 0);
    std::string text = readText(dir / "CRLF.PAT");
    std::string crOnly;
    // Dropping each LF leaves a lone CR at the line ends, so both patch files hold the same lines.
    for (char c : text)
        if (c != '\n') crOnly += c;
    writeBytes(dir / "CR.PAT", std::vector<std::uint8_t>(crOnly.begin(), crOnly.end()));
    ASSERT_EQ(runKorvex(dir, {"-n", "-o=1", "CRLF.PAT", "A.WAD"}).status, 0);
    ChildResult r = runKorvex(dir, {"-n", "-o=1", "CR.PAT", "B.WAD"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto b = readBytes(dir / "B.WAD");
    EXPECT_EQ(b, readBytes(dir / "A.WAD"));
    // Equal files could also come from reading both patches as empty. The rooms have six vertices
    // and building nodes can only add to them, so fewer would mean lost lines.
    EXPECT_GE(recordsIn<Vertex>(lumpOf(b, directoryOf(b)[4])).size(), 6u);

    // A patch file that is a header alone holds an empty level: refused, untouched.
    const std::string headerOnly = "0 0 1 1.10\r";
    // 0 0 names E1M1, which is a valid level, so the refusal has to come from the missing records
    // and not from the header.
    writeBytes(dir / "H.PAT", std::vector<std::uint8_t>(headerOnly.begin(), headerOnly.end()));
    r = runKorvex(dir, {"H.PAT"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the level has no VERTEXES"), std::string::npos) << r.err;
    EXPECT_EQ(readText(dir / "H.PAT"), headerOnly);
}

TEST(KorvexRun, PatchHeadersNamingNoLevelAreRefusedAsInputAndAsSources) {
    fs::path dir = testDir("korvex");
    auto wad = makeWad(levelLumps("E1M1", twoRooms()));
    writeBytes(dir / "IN.WAD", wad);
    // Both numbers are the largest a signed 32-bit integer can hold. The header counts from zero,
    // so turning them into a level number adds one, which would overflow without a range check
    // before it.
    const std::string huge = "2147483647 2147483647 1 1.10\r\n000 0040 0040 090 0001 07\r\n";
    writeBytes(dir / "HUGE.PAT", std::vector<std::uint8_t>(huge.begin(), huge.end()));
    struct Case {
        std::vector<std::string> args;
    };
    // The same file is offered as input, as a source to substitute and as a source to merge,
    // because the header has to be checked on all three ways in.
    const Case cases[] = {{{"HUGE.PAT", "OUT.WAD"}}, {{"-s=HUGE.PAT", "IN.WAD"}}, {{"-m=HUGE.PAT", "IN.WAD", "OUT.WAD"}}};
    for (const Case& c : cases) {
        ChildResult r = runKorvex(dir, c.args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_NE(r.err.find("HUGE.PAT: patch header names no level"), std::string::npos) << c.args[0] << r.err;
        EXPECT_EQ(readBytes(dir / "IN.WAD"), wad);
        EXPECT_FALSE(fs::exists(dir / "OUT.WAD"));
    }
}

TEST(KorvexRun, AFullDiskIsReportedAsSuchAndLeavesTheFileWhole) {
    fs::path dir = testDir("korvex");
    std::vector<TestLump> lumps = levelLumps("E1M1", twoRooms());
    // The filler alone takes up the 4 KB, so header, level lumps and directory push the output
    // over the limit.
    lumps.push_back({"FILLER", std::vector<std::uint8_t>(4096, 7)});
    const auto wad = makeWad(lumps);
    writeBytes(dir / "IN.WAD", wad);
    // Files may grow to 4 KB only: the output cannot be written whole.
    const std::string full = "trap '' XFSZ && ulimit -f 8";
    // The first round rewrites in place and must keep the old contents; the second writes a new
    // file and must not leave part of one.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"IN.WAD"}, {"IN.WAD", "OUT.WAD"}}) {
        ChildResult r = runKorvex(dir, args, {}, full);
        EXPECT_EQ(r.status, 1) << args.size();
        EXPECT_NE(r.err.find(": Disk full.\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("DOS error"), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(dir / "IN.WAD"), wad);
        EXPECT_FALSE(fs::exists(dir / "OUT.WAD"));
    }
}

// Each level's lumps reach the new file when the level is written: a disk
// that fills while a later level is written stops the run there, and the
// target stays as it was.
TEST(KorvexRun, AFullDiskAtALaterLevelStopsThereAndLeavesTheFileWhole) {
    fs::path dir = testDir("korvex");
    std::vector<TestLump> lumps;
    for (const char* m : {"E1M1", "E1M2", "E1M3"}) {
        auto l = levelLumps(m, twoRooms());
        lumps.insert(lumps.end(), l.begin(), l.end());
        // Far more than the limit below, written with the level after it.
        lumps.push_back({std::string("FILLER") + m[3], std::vector<std::uint8_t>(65536, 7)});
    }
    const auto wad = makeWad(lumps);
    writeBytes(dir / "IN.WAD", wad);
    // Sixteen blocks of 512 bytes are 8 KB. The lumps of E1M1 are small enough to fit, while the
    // 64 KB filler that goes out with E1M2 is not, which puts the failure at the second level.
    const std::string full = "trap '' XFSZ && ulimit -f 16";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-z", "IN.WAD"}, {"-z", "IN.WAD", "OUT.WAD"}}) {
        ChildResult r = runKorvex(dir, args, {}, full);
        EXPECT_EQ(r.status, 1) << args.size();
        EXPECT_NE(r.err.find("unable to write "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(": Disk full.\n"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("Building BSP tree for level E1M2"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("level E1M3"), std::string::npos) << "the run stops at E1M2\n" << r.out;
        EXPECT_EQ(readBytes(dir / "IN.WAD"), wad);
        EXPECT_FALSE(fs::exists(dir / "OUT.WAD"));
        // Leftover temporary files are told by .tarvo- in their names. The directory also holds
        // the stdin, stdout and stderr files of the run, so it cannot just be checked for holding
        // IN.WAD alone.
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".tarvo-"), std::string::npos) << e.path();
    }
}

TEST(KorvexRun, AnOutputNameReachingTheInputIsTheInput) {
    fs::path dir = testDir("korvex");
    auto wad = makeWad(levelLumps("E1M1", twoRooms()));
    writeBytes(dir / "IN.WAD", wad);
    // The directory has to exist for sub/../IN.WAD to resolve. As text the two paths differ, so a
    // comparison of names would miss that they reach one file.
    fs::create_directories(dir / "sub");
    for (const char* list : {"-e=E1M1", "-m=IN.WAD"}) {
        ChildResult r = runKorvex(dir, {list, "IN.WAD", "sub/../IN.WAD"});
        EXPECT_EQ(r.status, 1) << list;
        EXPECT_EQ(r.err, "output file must be different from input file\n") << list;
        EXPECT_EQ(readBytes(dir / "IN.WAD"), wad);
    }
    // Rewriting through another spelling is rewriting in place.
    ChildResult r = runKorvex(dir, {"-n", "IN.WAD", "./IN.WAD"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The added nodes change the bytes, which shows that the run did write through the other
    // spelling.
    EXPECT_NE(readBytes(dir / "IN.WAD"), wad);
}

TEST(KorvexRun, ExtractDirAndMergeThroughTheDriver) {
    fs::path dir = testDir("korvex");
    auto lumps = levelLumps("E1M1", twoRooms());
    lumps.push_back({"PLAYPAL", {1, 2, 3}});
    writeBytes(dir / "IN.WAD", makeWad(lumps));
    ChildResult r = runKorvex(dir, {"-e=PLAYPAL", "IN.WAD", "OUT.WAD"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Extracting from IN.WAD...PLAYPAL...done\nWriting WAD file OUT.WAD...done\n"), std::string::npos)
        << r.out;
    auto out = readBytes(dir / "OUT.WAD");
    auto d = directoryOf(out);
    // Extraction takes the named lump alone, so the eleven entries of the level stay behind.
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(lumpOf(out, d[0]), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "PWAD");

    r = runKorvex(dir, {"-dir", "OUT.WAD"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Directory for OUT.WAD...\n\tPLAYPAL.............3 bytes\n"), std::string::npos) << r.out;

    r = runKorvex(dir, {"-m=MISSING.WAD", "IN.WAD", "M.WAD"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "unable to open MISSING.WAD for reading\n");
    // A source that cannot be opened must stop the run before an output file appears, even an
    // empty one.
    EXPECT_FALSE(fs::exists(dir / "M.WAD"));
}

TEST(KorvexRun, RequestedLevelMissingIsAnError) {
    fs::path dir = testDir("korvex");
    writeBytes(dir / "IN.WAD", makeWad(levelLumps("MAP01", twoRooms())));
    // Running out of levels is the normal end once a level has been processed and then gives
    // status 0. Here no level matches the request, so the same message comes with status 1.
    ChildResult r = runKorvex(dir, {"-map02", "IN.WAD"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("no more levels\n"), std::string::npos);
}

}  // namespace
}  // namespace korvex

namespace korvex {
namespace {

using namespace korvex::testing;

// A failure at a later level ends the run but does not discard finished work. The file is
// rewritten although the status is 1, unlike the damaged files above, where no level had been
// built yet.
TEST(KorvexRun, LaterLevelFailureKeepsTheEarlierLevelsWork) {
    fs::path dir = testDir("korvex");
    Level bad = twoRooms();
    bad.sideDefs[2].sector = 30;
    auto lumps = levelLumps("E1M1", twoRooms());
    auto second = levelLumps("E1M2", bad);
    lumps.insert(lumps.end(), second.begin(), second.end());
    // This lump stands behind the failing level, so it shows that the output still carries
    // everything after the point where the work stopped.
    lumps.push_back({"ENDOOM", std::vector<std::uint8_t>(4000, 7)});
    writeBytes(dir / "IN.WAD", makeWad(lumps));
    ChildResult r = runKorvex(dir, {"-z", "IN.WAD"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("E1M2: nodes: SIDEDEF 2 refers to a SECTOR that does not exist"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Processing completed in "), std::string::npos) << "the time is still reported";
    auto wad = readBytes(dir / "IN.WAD");
    auto d = directoryOf(wad);
    // E1M1 takes entries 0 to 10, E1M2 entries 11 to 21 and ENDOOM entry 22. Entries 5 and 16 are
    // thus the SEGS of the two levels.
    ASSERT_EQ(d.size(), 23u);
    EXPECT_GT(d[5].size, 0) << "E1M1 was built and written";
    EXPECT_GT(d[10].size, 0);
    EXPECT_EQ(d[16].size, 0) << "E1M2 was not";
    EXPECT_EQ(lumpOf(wad, d[22]), std::vector<std::uint8_t>(4000, 7));
    Level first;
    first.lineDefs = recordsIn<LineDef>(lumpOf(wad, d[2]));
    first.sideDefs = recordsIn<SideDef>(lumpOf(wad, d[3]));
    first.vertices = recordsIn<Vertex>(lumpOf(wad, d[4]));
    first.segs = recordsIn<Seg>(lumpOf(wad, d[5]));
    first.subSectors = recordsIn<SubSector>(lumpOf(wad, d[6]));
    first.nodes = recordsIn<Node>(lumpOf(wad, d[7]));
    first.sectors = recordsIn<Sector>(lumpOf(wad, d[8]));
    EXPECT_EQ(checkStructure(first), std::vector<std::string>{});
}

TEST(KorvexRun, EveryLevelOfANewOutputFileIsBuilt) {
    fs::path dir = testDir("korvex");
    std::vector<TestLump> lumps;
    for (const char* m : {"MAP01", "MAP02", "MAP03"}) {
        auto l = levelLumps(m, twoRooms());
        lumps.insert(lumps.end(), l.begin(), l.end());
    }
    auto input = makeWad(lumps);
    writeBytes(dir / "IN.WAD", input);
    ChildResult r = runKorvex(dir, {"IN.WAD", "OUT.WAD"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBytes(dir / "IN.WAD"), input);
    auto out = readBytes(dir / "OUT.WAD");
    auto d = directoryOf(out);
    ASSERT_EQ(d.size(), 33u);
    for (std::size_t level = 0; level < 3; ++level) {
        // Levels start at multiples of 11. The BLOCKMAP header is four 16-bit words, 8 bytes, so a
        // larger lump means that block data follows it.
        EXPECT_GT(d[level * 11 + 5].size, 0) << level;
        EXPECT_EQ(d[level * 11 + 9].size, 1) << level;
        EXPECT_GT(d[level * 11 + 10].size, 8) << level;
        // Every level's lumps follow each other in the new file.
        EXPECT_EQ(d[level * 11 + 1].offset, d[level * 11].offset + d[level * 11].size);
    }
    // Entry 27 is 2 * 11 + 5, the SEGS of MAP03.
    EXPECT_EQ(lumpOf(out, d[27]), lumpOf(out, d[5])) << "the same room gives the same SEGS";
}

// Trees of later levels are built while earlier ones are processed: each
// level still gets its own tree, and its progress marks appear in its turn.
TEST(KorvexRun, EveryLevelGetsItsOwnTreeAndMarksInOrder) {
    fs::path dir = testDir("korvex");
    std::vector<Level> levels;
    std::vector<TestLump> lumps;
    for (int k = 0; k < 5; ++k) {
        // Origin and number of corners differ from level to level, so a tree given to the wrong
        // level could not pass for the right one.
        Level l = twoRooms(static_cast<std::int16_t>(k * 96), static_cast<std::int16_t>(-k * 40));
        // A room of 3 + k corners beside it, joined to the second room.
        std::vector<std::pair<int, int>> corners;
        // The new room starts 288 units right of the two rooms, whose edge is at k * 96 + 512. For
        // k = 0 the corners are (800,0), (912,97) and (896,194).
        for (int c = 0; c < 3 + k; ++c)
            corners.emplace_back(k * 96 + 800 + (c % 2) * 64 + c * 48, -k * 40 + (c * 97) % 300);
        testing::addRoom(l, corners);
        testing::openWall(l, static_cast<int>(l.lineDefs.size()) - 1, 1);
        levels.push_back(l);
        auto entries = levelLumps("MAP0" + std::to_string(k + 1), l);
        lumps.insert(lumps.end(), entries.begin(), entries.end());
    }
    writeBytes(dir / "IN.WAD", makeWad(lumps));
    ChildResult r = runKorvex(dir, {"-n", "IN.WAD", "OUT.WAD"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto out = readBytes(dir / "OUT.WAD");
    auto d = directoryOf(out);
    ASSERT_EQ(d.size(), 55u);
    std::size_t from = 0;
    for (int k = 0; k < 5; ++k) {
        // This is a copy because buildNodes works on the level it is given. Built here on one
        // thread, it is the reference for the lumps the program wrote.
        Level expected = levels[static_cast<std::size_t>(k)];
        std::string marks;
        NodeOptions options;
        options.threads = 1;
        // The marks string is new in each round, so it collects the progress of this one level.
        options.progress = [&](std::string_view text) { marks += text; };
        std::string error;
        ASSERT_TRUE(buildNodes(expected, options, error)) << error;
        const std::size_t m = static_cast<std::size_t>(k) * 11;
        EXPECT_EQ(lumpOf(out, d[m + 4]), toBytes(expected.vertices)) << k;
        EXPECT_EQ(lumpOf(out, d[m + 5]), toBytes(expected.segs)) << k;
        EXPECT_EQ(lumpOf(out, d[m + 6]), toBytes(expected.subSectors)) << k;
        EXPECT_EQ(lumpOf(out, d[m + 7]), toBytes(expected.nodes)) << k;
        // Level name, marks and node count have to follow each other without a gap, so a mark
        // printed by another level's build in between would break the match.
        const std::string text = "Building BSP tree for level E4M" + std::to_string(k + 1) + "..." + marks +
                                 std::to_string(expected.nodes.size()) + " nodes, ";
        const std::size_t at = r.out.find(text, from);
        ASSERT_NE(at, std::string::npos) << "level " << k + 1 << " in order, with its own marks";
        // Searching on from the end of the last match makes the order count: a level announced too
        // early is no longer found.
        from = at + text.size();
    }
}

}  // namespace
}  // namespace korvex

namespace korvex {
namespace {

using namespace korvex::testing;

// The marker argument is an index into the directory, not a byte offset.
Level levelIn(const std::vector<std::uint8_t>& wad, std::size_t marker) {
    return levelAt(wad, directoryOf(wad), marker);
}

TEST(KorvexRun, TransformsKeepABuiltLevelSound) {
    fs::path dir = testDir("korvex");
    // An L-shaped pair of rooms, so that the tree has real partitions.
    Level l = twoRooms();
    writeBytes(dir / "IN.WAD", makeWad(levelLumps("E1M1", l)));
    // This run builds the tree in place first, so that the transforms below have one to carry
    // along.
    ASSERT_EQ(runKorvex(dir, {"IN.WAD"}).status, 0);
    const Level built = levelIn(readBytes(dir / "IN.WAD"), 0);
    ASSERT_FALSE(built.nodes.empty());

    // No build function is asked for, so the tree in OUT.WAD is the old one transformed. Mirroring
    // swaps left and right, which SEGS and nodes depend on, hence the structure check afterwards.
    ChildResult r = runKorvex(dir, {"-dmit=1", "-flip", "-shift=100,-40,8", "IN.WAD", "OUT.WAD"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Deathmatch-izing (V1.0) level E1M1...done\nFlipping level E1M1...done\n"
                         "Shifting level E1M1...done\nWriting WAD file OUT.WAD...done\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Processing completed"), std::string::npos);
    Level moved = levelIn(readBytes(dir / "OUT.WAD"), 0);
    EXPECT_EQ(checkStructure(moved), std::vector<std::string>{});
    ASSERT_EQ(moved.vertices.size(), built.vertices.size());
    // Vertex 4 starts at (512,0). The flip negates x and the shift then adds (100,-40), which
    // gives (-412,-40); shifting first would have ended at x = -612.
    EXPECT_EQ(moved.vertices[4].x, -512 + 100);
    EXPECT_EQ(moved.vertices[4].y, -40);
    EXPECT_EQ(moved.things[1].type, 3005) << "the first monster becomes a cacodemon";
    // The flags go from 7 to 23: bit 16 is added and the others are kept.
    EXPECT_EQ(moved.things[0].flags, 23);
    // Sector 1 starts with its floor at 16, and the third part of -shift adds 8.
    EXPECT_EQ(moved.sectors[1].floor, 24);
    // Moving and mirroring change neither the SideDefs nor which sectors can see each other, so
    // both lumps must stay the same byte for byte.
    EXPECT_EQ(toBytes(moved.sideDefs), toBytes(built.sideDefs));
    EXPECT_EQ(moved.reject, built.reject);
    // The new BLOCKMAP covers the moved level.
    ASSERT_GE(moved.blockmap.size(), 4u);
    // Words 0 and 1 are the origin of the grid, which has to lie at or below the lowest x and y of
    // the moved level.
    EXPECT_LE(moved.blockmap[0], -412);
    EXPECT_LE(moved.blockmap[1], -40);

    r = runKorvex(dir, {"-rand=5", "IN.WAD", "RAND.WAD"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Randomizing things on level E1M1...done\n"), std::string::npos);
    // What the things turn into depends on the seed and is left unchecked; their number has to
    // stay the same.
    EXPECT_EQ(levelIn(readBytes(dir / "RAND.WAD"), 0).things.size(), 2u);
}

}  // namespace
}  // namespace korvex

namespace korvex {
namespace {

using namespace korvex::testing;

TEST(KorvexRun, PatchInputKeepsWhatThisRunBuilt) {
    fs::path dir = testDir("korvex");
    writeBytes(dir / "IN.WAD", makeWad(levelLumps("E1M1", twoRooms())));
    // This patch has a BLOCKMAP but no nodes, so any SEGS seen after the next run must come from
    // that run.
    ASSERT_EQ(runKorvex(dir, {"-b", "-o=2", "IN.WAD", "P.PAT"}).status, 0);
    ASSERT_EQ(readText(dir / "P.PAT").find("\r\n000 0000 0000 0000"), std::string::npos) << "no SEGS yet";
    // Statistics reload the level after the nodes were built: they must see them.
    ChildResult r = runKorvex(dir, {"-n", "-emstat", "-o=1", "P.PAT", "N.WAD"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A count of zero would mean that the level was read from the patch again, without the nodes
    // just built.
    EXPECT_EQ(r.out.find("\tSegs..........0 ("), std::string::npos) << r.out;
    auto wad = readBytes(dir / "N.WAD");
    auto d = directoryOf(wad);
    ASSERT_EQ(d.size(), 11u);
    EXPECT_GT(d[5].size, 0);
    EXPECT_GT(d[7].size, 0);
}

}  // namespace
}  // namespace korvex

namespace korvex {
namespace {

using namespace korvex::testing;

// REJECT has one bit for each ordered pair of sectors, at row * sectors + column, counted from the
// lowest bit. Two sectors use bits 0 to 3 of a single byte.
TEST(KorvexRun, RejectExceptionsReachTheTable) {
    fs::path dir = testDir("korvex");
    writeBytes(dir / "IN.WAD", makeWad(levelLumps("E1M1", twoRooms())));
    struct Case {
        std::vector<std::string> args;
        std::uint8_t reject;
        const char* message;
    };
    // Exception 0 sets both directions: row 0, column 1 is bit 1 and row 1, column 0 is bit 1 * 2
    // + 0 = 2, so 0x02 + 0x04 = 0x06. The form 1-0 sets one direction, bit 2, which is 0x04.
    const Case cases[] = {
        {{"-z", "IN.WAD", "A.WAD"}, 0x00, "zeroed\n"},
        {{"-z", "-x=0", "IN.WAD", "A.WAD"}, 0x06, "zeroed\n"},   // sector 0 against the other
        {{"-z", "-x=1-0", "IN.WAD", "A.WAD"}, 0x04, "zeroed\n"},  // row 1, column 0
    };
    for (const Case& c : cases) {
        ChildResult r = runKorvex(dir, c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The message is the same with and without exceptions, so the table itself has to be
        // looked at.
        EXPECT_NE(r.out.find(std::string("Building REJECT for level E1M1...") + c.message), std::string::npos) << r.out;
        auto wad = readBytes(dir / "A.WAD");
        auto d = directoryOf(wad);
        EXPECT_EQ(lumpOf(wad, d[9]), std::vector<std::uint8_t>{c.reject}) << c.args[1];
    }
}

}  // namespace
}  // namespace korvex
