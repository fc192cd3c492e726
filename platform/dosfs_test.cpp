/*
 * Runs the DOS-style file layer against a real file system: a test builds its files in a temporary
 * directory with plain POSIX calls, reaches them through DOS spellings, then checks the returned
 * DOS error code and what is left on disk. Expected codes come from failures that are really
 * provoked, by missing directories, permissions or lowered resource limits. Those limits belong to
 * the whole process, so the two tests that lower them put them back before their expectations run.
 */
#include "platform/dosfs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/testprobe/testutil.h"

namespace platform::dosfs {
namespace {

using testutil::readText;
using testutil::TempDir;
using testutil::writeText;

// The span views the string's own storage. A temporary made from a literal lives until the end of
// the full expression, which covers a call such as write(bytes("new ")), but the span must not be
// kept in a variable.
std::span<const std::byte> bytes(const std::string& s) {
    return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
}

TEST(DosFs, FindsExistingPathsIgnoringCaseAndDrive) {
    TempDir d;
    ::mkdir((d / "Maps").c_str(), 0755);
    writeText(d / "Maps/doom2.wad", "x");
    EXPECT_EQ(resolve(d.path() + "/MAPS/DOOM2.WAD"), d / "Maps/doom2.wad");
    // One path mixes a drive, '/' from the temporary directory, '\' and the wrong case, so all the
    // rules of resolve() apply at once.
    std::string dos = "C:" + d.path() + "\\maps\\Doom2.Wad";
    EXPECT_EQ(resolve(dos), d / "Maps/doom2.wad");
    EXPECT_TRUE(exists(dos));
    EXPECT_TRUE(isDirectory(d.path() + "\\MAPS"));
    // A new file keeps the name as given, inside the directory that exists.
    EXPECT_EQ(resolve(d.path() + "\\MAPS\\NEW.WAD"), d / "Maps/NEW.WAD");
    File f;
    ASSERT_EQ(f.open(d.path() + "\\MAPS\\DOOM2.WAD", OpenMode::Read), kOk);
}

TEST(DosFs, ExactNameWinsOverOtherCase) {
    TempDir d;
    // These are two separate files only on a case-sensitive file system, which this test needs.
    writeText(d / "a.wad", "lower");
    writeText(d / "A.WAD", "upper");
    EXPECT_EQ(resolve(d / "A.WAD"), d / "A.WAD");
    EXPECT_EQ(resolve(d / "a.wad"), d / "a.wad");
    EXPECT_EQ(resolve(d / "A.wad"), d / "A.WAD");  // first in byte order
}

TEST(DosFs, ErrorCodesComeFromRealFailures) {
    TempDir d;
    ::mkdir((d / "sub").c_str(), 0755);
    writeText(d / "ro.txt", "r");
    // Errors 2 and 3 differ by the parent: "missing.wad" lacks only itself, while
    // "nodir/missing.wad" lacks its directory too. A plain file used as a directory, "ro.txt/x",
    // also counts as a bad path. POSIX lets a directory be opened for reading, so the error 5 for
    // "sub" in Read mode needs a check beyond the open call.
    struct Case {
        std::string path;
        OpenMode mode;
        int want;
    } cases[] = {
        {d / "missing.wad", OpenMode::Read, kFileNotFound},
        {d / "nodir/missing.wad", OpenMode::Read, kPathNotFound},
        {d / "nodir/new.wad", OpenMode::Create, kPathNotFound},
        {d / "ro.txt/x", OpenMode::Read, kPathNotFound},
        {d / "sub", OpenMode::Read, kAccessDenied},
        {d / "sub", OpenMode::Create, kAccessDenied},
        {d / "ro.txt", OpenMode::Read, kOk},
    };
    for (const Case& c : cases) {
        File f;
        EXPECT_EQ(f.open(c.path, c.mode), c.want) << c.path;
    }
    File closed;
    std::byte b[4];
    std::size_t got = 0;
    EXPECT_EQ(closed.read(b, got), kInvalidHandle);
    // POSIX reports a write to a read-only descriptor as a bad descriptor, yet error 5 is wanted
    // here, not the error 6 that the unopened File gives above.
    File ro;
    ASSERT_EQ(ro.open(d / "ro.txt", OpenMode::Read), kOk);
    EXPECT_EQ(ro.write(bytes("zz")), kAccessDenied);
    EXPECT_EQ(removeFile(d / "missing"), kFileNotFound);
    EXPECT_EQ(removeFile(d / "sub"), kAccessDenied);
    EXPECT_EQ(changeDirectory(d / "nowhere"), kPathNotFound);
    EXPECT_EQ(makeDirectory(d / "sub"), kAccessDenied);
    EXPECT_EQ(renameFile(d / "ro.txt", d / "sub"), kAccessDenied);
}

TEST(DosFs, TooManyOpenFilesIsError4AndCounted) {
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    // The count stops at the limit it is given, so 101 means "at least 101". The process must
    // start with room for that many more descriptors.
    int before = countOpenableHandles(101);
    EXPECT_EQ(before, 101);
    struct rlimit low = old;
    // Only the soft limit drops. The hard limit stays, so the old value can be restored without
    // privileges.
    low.rlim_cur = 24;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    int counted = countOpenableHandles(101);
    // Forty files exceed the limit of 24, so the loop must run out of descriptors. The vector
    // keeps the opened ones open until then.
    std::vector<File> files(40);
    int err = kOk;
    for (File& f : files)
        if ((err = f.open("/dev/null", OpenMode::Read)) != kOk) break;
    // Destroying the File objects closes their descriptors, so the process has free ones again
    // when the expectations run.
    files.clear();
    ::setrlimit(RLIMIT_NOFILE, &old);
    // Strictly below 24, because descriptors that are already open, such as the standard streams,
    // use up part of the limit.
    EXPECT_LT(counted, 24);
    EXPECT_GT(counted, 0);
    EXPECT_EQ(err, kTooManyOpenFiles);
}

std::int64_t localTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so June 1994 is stored as 94 and 5.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value lets mktime work out whether daylight saving time applies. A fixed 0 would
    // shift summer times by an hour in zones that have it.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

TEST(DosFs, PackedStampLayoutAndOrder) {
    // 1994-06-01 12:34:57 local: date (14<<9 | 6<<5 | 1), time (12<<11 | 34<<5 | 28).
    EXPECT_EQ(packDosStamp(localTime(1994, 6, 1, 12, 34, 57)),
              (14u << 9 | 6u << 5 | 1u) << 16 | (12u << 11 | 34u << 5 | 28u));
    // A year before 1980 clamps the whole stamp, not just the year: the date becomes 1<<5 | 1 = 33
    // and the time 03:03:03 is dropped to 0.
    EXPECT_EQ(packDosStamp(localTime(1975, 3, 3, 3, 3, 3)), (1u << 5 | 1u) << 16);
    // Later times never pack smaller, across every field boundary.
    std::int64_t times[] = {localTime(1980, 1, 1, 0, 0, 0),  localTime(1999, 12, 31, 23, 59, 59),
                            localTime(2000, 1, 1, 0, 0, 0),  localTime(2000, 1, 1, 0, 0, 2),
                            localTime(2000, 1, 1, 0, 1, 0),  localTime(2000, 1, 1, 1, 0, 0),
                            localTime(2000, 1, 2, 0, 0, 0),  localTime(2000, 2, 1, 0, 0, 0),
                            localTime(2026, 12, 16, 4, 40, 0)};
    // Stamps are compared as plain unsigned numbers, so each field must outweigh all the fields
    // below it. The list steps over a carry in each of them.
    for (std::size_t i = 1; i < std::size(times); ++i)
        EXPECT_LT(packDosStamp(times[i - 1]), packDosStamp(times[i])) << i;
    // Two seconds is the resolution.
    EXPECT_EQ(packDosStamp(times[2]), packDosStamp(times[2] + 1));
    // The round trip is exact because this time has an even second; an odd one would come back a
    // second earlier.
    EXPECT_EQ(unpackDosStamp(packDosStamp(times[8])), times[8]);
}

TEST(DosFs, FileStampsFollowModificationTime) {
    TempDir d;
    writeText(d / "src.txt", "s");
    writeText(d / "dat.dat", "d");
    // The two times are one resolution step apart, the smallest difference a stamp can show: the
    // time words are 10<<11 = 20480 and 20481.
    std::uint32_t older = packDosStamp(localTime(2001, 5, 5, 10, 0, 0));
    std::uint32_t newer = packDosStamp(localTime(2001, 5, 5, 10, 0, 2));
    ASSERT_EQ(setFileStamp(d / "DAT.DAT", older), kOk);
    ASSERT_EQ(setFileStamp(d / "SRC.TXT", newer), kOk);
    std::uint32_t a = 0, b = 0;
    ASSERT_EQ(fileStamp(d / "DAT.DAT", a), kOk);
    ASSERT_EQ(fileStamp(d / "src.txt", b), kOk);
    EXPECT_EQ(a, older);
    EXPECT_LT(a, b);
    File f;
    ASSERT_EQ(f.open(d / "dat.dat", OpenMode::Read), kOk);
    EXPECT_EQ(f.dosStamp(), older);
    EXPECT_EQ(fileStamp(d / "none", a), kFileNotFound);
    // The variable held the older stamp before the failed call, so 0 shows that a failure clears
    // it.
    EXPECT_EQ(a, 0u);
}

TEST(DosFs, WildcardsMatchLikeDos) {
    // '?' takes exactly one character here, so "?.WAD" refuses "ab.wad". A closing ".*" also
    // accepts a name without a dot, as in "README" and "map01". The pattern must cover the whole
    // name: "A*B*C" fails on the extra 'd' of "aXXbYYcd".
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.WAD", "mymap.wad", true},   {"*.WAD", "mymap.wad2", false}, {"*.WAD", "wad", false},
        {"?.WAD", "a.wad", true},       {"?.WAD", "ab.wad", false},     {"*.*", "README", true},
        {"MAP??.*", "map01.lmp", true}, {"MAP??.*", "map01", true},     {"A*B*C", "aXXbYYc", true},
        {"A*B*C", "aXXbYYcd", false},   {"*", "", true},                {"E?M?", "E1M9", true},
    };
    for (const Case& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(DosFs, FindAllListsMatchesWithAttributes) {
    TempDir d;
    writeText(d / "b.wad", "bb");
    writeText(d / "A.WAD", "a");
    writeText(d / "c.txt", "c");
    writeText(d / ".hidden.wad", "h");
    ::mkdir((d / "Maps.wad").c_str(), 0755);
    std::vector<FindEntry> found;
    // The mask names neither directories nor hidden files, so "Maps.wad" and ".hidden.wad" are
    // left out although both fit the pattern.
    ASSERT_EQ(findAll("C:" + d.path() + "\\*.WAD", kAttrArchive, found), kOk);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "A.WAD");
    EXPECT_EQ(found[1].name, "b.wad");
    EXPECT_EQ(found[1].size, 2u);
    // Only these two bits are compared, so other attributes the file may have do not matter.
    EXPECT_EQ(found[1].attr & (kAttrArchive | kAttrDirectory), kAttrArchive);
    EXPECT_NE(found[1].stamp, 0u);

    ASSERT_EQ(findAll(d / "*.wad", kAttrDirectory, found), kOk);
    std::vector<std::string> names;
    for (auto& e : found) names.push_back(e.name);
    // The order ignores case: by bytes, 'M' would come before 'b'. Three names also show that the
    // two entries of the earlier call were replaced, not added to.
    EXPECT_EQ(names, (std::vector<std::string>{"A.WAD", "b.wad", "Maps.wad"}));
    EXPECT_EQ(found[2].attr & kAttrDirectory, kAttrDirectory);

    // With both bits set, names that start with a dot appear, and so do "." and "..".
    ASSERT_EQ(findAll(d / "*", kAttrDirectory | kAttrHidden, found), kOk);
    names.clear();
    for (auto& e : found) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", ".hidden.wad", "A.WAD", "b.wad", "c.txt", "Maps.wad"}));

    EXPECT_EQ(findAll(d / "*.LMP", 0, found), kNoMoreFiles);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(findAll(d / "nodir/*.WAD", 0, found), kPathNotFound);
}

TEST(DosFs, ReplaceFileSwapsContentAndKeepsMode) {
    TempDir d;
    writeText(d / "map.wad", "old");
    ::chmod((d / "map.wad").c_str(), 0640);
    // The target is found as the existing "map.wad", so that file is replaced under its stored
    // name and no second "MAP.WAD" appears.
    ASSERT_EQ(replaceFile(d / "MAP.WAD", bytes("new content")), kOk);
    EXPECT_EQ(readText(d / "map.wad"), "new content");
    struct stat st;
    ASSERT_EQ(::stat((d / "map.wad").c_str(), &st), 0);
    // The rename puts a different file in place, so the old permissions survive only if they are
    // carried over to it.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(replaceFile(d / "fresh.wad", bytes("f")), kOk);
    EXPECT_EQ(readText(d / "fresh.wad"), "f");
    std::vector<FindEntry> found;
    // The hidden bit brings temporary files into the count, as their names start with a dot.
    // Without the directory bit, "." and ".." stay out.
    EXPECT_EQ(findAll(d / "*", kAttrHidden, found), kOk);
    EXPECT_EQ(found.size(), 2u);  // no temporary file left behind
}

TEST(DosFs, ReplaceFileFailureLeavesOldFile) {
    TempDir d;
    writeText(d / "map.wad", "precious");
    std::string big(64 * 1024, 'x');
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit low = old;
    // The 64 KiB write runs into a 4096-byte file size limit part of the way through, which stands
    // in for a full disk.
    low.rlim_cur = 4096;
    // Going over the size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    int err = replaceFile(d / "map.wad", bytes(big));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(err, kDiskFull);
    EXPECT_EQ(readText(d / "map.wad"), "precious");
    std::vector<FindEntry> found;
    findAll(d / "*", kAttrHidden, found);
    EXPECT_EQ(found.size(), 1u);
    EXPECT_EQ(replaceFile(d / "nodir/x.wad", bytes("x")), kPathNotFound);
}

TEST(DosFs, AFileReplacedFromPiecesChangesOnlyOnCommit) {
    TempDir d;
    writeText(d / "map.wad", "old");
    std::vector<FindEntry> found;
    {
        // The block ends the object's life before the content is checked again, so its destructor
        // is shown to leave a committed file alone.
        FileReplacement f;
        ASSERT_EQ(f.open(d / "MAP.WAD"), kOk);
        ASSERT_EQ(f.write(bytes("new ")), kOk);
        EXPECT_EQ(readText(d / "map.wad"), "old");  // nothing changes before the commit
        ASSERT_EQ(f.write(bytes("content")), kOk);
        ASSERT_EQ(f.commit(), kOk);
    }
    EXPECT_EQ(readText(d / "map.wad"), "new content");
    {
        // Without a commit the old file stays and the new one goes.
        FileReplacement f;
        ASSERT_EQ(f.open(d / "map.wad"), kOk);
        // These bytes reach only the new file; the destructor at the end of the block removes it.
        ASSERT_EQ(f.write(bytes("half")), kOk);
    }
    EXPECT_EQ(readText(d / "map.wad"), "new content");
    EXPECT_EQ(findAll(d / "*", kAttrHidden, found), kOk);
    EXPECT_EQ(found.size(), 1u);
}

TEST(DosFs, AReplacementRemovesOnlyTheStaleNewFilesOfItsOwnTarget) {
    TempDir d;
    writeText(d / "map.wad", "old");
    // A child that exits at once supplies a PID that was real but no longer lives. It leaves
    // through _exit, so it does not run the parent's exit handlers or flush copied output buffers.
    // It must also be waited for, since an unreaped child still counts as an existing process.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);  // its process is gone
    const std::string dead = std::to_string(child), alive = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    // A leftover goes only if its name has this target's name, a PID of digits alone that is dead,
    // and a six-character suffix. The last two rows break the suffix length and the PID.
    const Case cases[] = {
        {".map.wad.tarvo-" + dead + ".a1B2c3", true},
        {".map.wad.tarvo-" + alive + ".a1B2c3", false},  // still being written
        {".map.wad.a1B2c3", false},                      // not of this form
        {".other.wad.tarvo-" + dead + ".a1B2c3", false},  // another target
        {".map.wad.tarvo-" + dead + ".a1B2c", false},
        {".map.wad.tarvo-x" + dead + ".a1B2c3", false},
    };
    for (const Case& c : cases) writeText(d / c.name, "stale");
    ASSERT_EQ(replaceFile(d / "MAP.WAD", bytes("new")), kOk);
    EXPECT_EQ(readText(d / "map.wad"), "new");
    for (const Case& c : cases) EXPECT_EQ(::access((d / c.name).c_str(), F_OK) != 0, c.removed) << c.name;
}

TEST(DosFs, SameFileFollowsOtherSpellingsAndLinks) {
    TempDir d;
    ::mkdir((d / "sub").c_str(), 0755);
    writeText(d / "map.wad", "a");
    writeText(d / "other.wad", "b");
    ASSERT_EQ(::symlink((d / "map.wad").c_str(), (d / "link.wad").c_str()), 0);
    ASSERT_EQ(::link((d / "map.wad").c_str(), (d / "hard.wad").c_str()), 0);
    struct Case {
        std::string a, b;
        bool same;
    };
    // Existing files are matched by identity, so symbolic and hard links count as the same.
    // Missing ones are matched by place once "sub/.." is folded away. A missing and an existing
    // name differ.
    const Case cases[] = {
        {d / "map.wad", d / "map.wad", true},
        {d / "map.wad", d / "sub/../MAP.WAD", true},
        {d / "map.wad", d / "link.wad", true},
        {d / "map.wad", d / "hard.wad", true},
        {d / "map.wad", d / "other.wad", false},
        {d / "new.wad", d / "sub/../new.wad", true},  // neither exists yet
        {d / "new.wad", d / "sub/new.wad", false},
        {d / "new.wad", d / "map.wad", false},
    };
    for (const Case& c : cases) EXPECT_EQ(sameFile(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(DosFs, ReadOnlyFilesAreNeitherReplacedNorOpenedForWriting) {
    // Permission bits do not stop root, so the refusals below would not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    TempDir d;
    writeText(d / "iwad.wad", "iwad");
    ::chmod((d / "iwad.wad").c_str(), 0444);
    // A rename needs write permission on the directory, not on the file it replaces, so the
    // refusal must come from a check of the old file itself.
    EXPECT_EQ(replaceFile(d / "IWAD.WAD", bytes("changed")), kAccessDenied);
    EXPECT_EQ(readText(d / "iwad.wad"), "iwad");
    File f;
    EXPECT_EQ(f.open(d / "iwad.wad", OpenMode::ReadWrite), kAccessDenied);
    ::chmod((d / "iwad.wad").c_str(), 0);
    EXPECT_EQ(f.open(d / "iwad.wad", OpenMode::Read), kAccessDenied);
}

TEST(DosFs, ReadFileAndShortReads) {
    TempDir d;
    writeText(d / "five", "12345");
    std::vector<std::byte> data;
    ASSERT_EQ(readFile(d / "FIVE", data), kOk);
    EXPECT_EQ(data.size(), 5u);
    File f;
    ASSERT_EQ(f.open(d / "five", OpenMode::ReadWrite), kOk);
    std::byte buf[8];
    // Five bytes cannot fill a buffer of eight, so the exact read fails, whereas read() below
    // treats a short result as success.
    EXPECT_FALSE(f.readExact(buf));
    // Offset 3 of "12345" leaves two bytes, whatever position the failed read left behind.
    ASSERT_EQ(f.seek(3), kOk);
    std::size_t got = 0;
    ASSERT_EQ(f.read(buf, got), kOk);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(f.seek(-1), kInvalidAccess);
    // Shortening needs a writable descriptor, hence the ReadWrite mode above.
    ASSERT_EQ(f.truncate(2), kOk);
    EXPECT_EQ(f.size(), 2);
    EXPECT_EQ(readFile(d / "none", data), kFileNotFound);
}

}  // namespace
}  // namespace platform::dosfs
