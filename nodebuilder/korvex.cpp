/*
 * Runs the node builder from the command line to the exit status. run parses the arguments into
 * Settings, opens input and output, and then goes from level to level: readLevel loads the lumps,
 * processLevel calls the requested functions in the order of kLevelFunctions, and wad_write stores
 * the result. A LevelStep carries the level's records between those functions, and each one
 * installs what it changed in the input's entries. The functions on the whole file take a single
 * pass instead. Console text and progress marks share gProgress, which printOut and printErr empty
 * first to keep the order.
 */
#include "nodebuilder/korvex.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "nodebuilder/blockmap.h"
#include "nodebuilder/level.h"
#include "nodebuilder/nodes.h"
#include "nodebuilder/reject.h"
#include "nodebuilder/resources.h"
#include "nodebuilder/transforms.h"
#include "nodebuilder/tree_schedule.h"
#include "nodebuilder/wadio.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dosfs.h"

namespace korvex {

namespace {

// Formats into a fixed buffer first and allocates only when the text doesn't fit: 511 characters
// still do, 512 take the second pass. A formatting error gives an empty string.
std::string vformat(const char* fmt, va_list ap) {
    char small[512];
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets a copy and `ap` stays fresh for
    // the second pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    // One byte more than the text, because vsnprintf also writes a terminator; the resize below
    // drops it again.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

// Progress marks come by the thousand; on a terminal they are shown at once
// but written in batches, elsewhere with the rest of the output.
class ProgressWriter {
public:
    // Whether the standard output is a terminal, asked once per run.
    bool terminal = false;
    // Holds marks back until 4096 bytes are waiting or, on a terminal, until 50 ms have passed
    // since the last timed write. No timer runs, so marks that are held stay there until the next
    // mark or an explicit flush.
    void operator()(std::string_view text) {
        pending_ += text;
        if (pending_.size() >= 4096) flush();
        else if (terminal) {
            std::uint64_t now = platform::clock::ticksMs();
            if (now - last_ >= 50) flush(), last_ = now;
        }
    }
    void flush() {
        if (pending_.empty()) return;
        platform::console::write(pending_, platform::console::Out);
        platform::console::flush();
        pending_.clear();
    }

private:
    std::string pending_;
    std::uint64_t last_ = 0;
};

// One writer for the whole program, because the marks and the ordinary messages go to the same
// output and must come out in order.
ProgressWriter gProgress;

void flushProgress() { gProgress.flush(); }

// The null entry is a pause and not the end of the table; usage goes through the whole array. An
// entry that ends in a newline leaves a blank line after it.
const char* const kUsageLines[] = {
    "[-dmit=<#>] [-rand=<#>] [-flip] [-shift=<dx,dy[,dz]>] [-emstat]",
    "[-dir] [-e=<rlist>] [-s=<flist>] [-m=<flist>]\n",
    "-e#m#         specify level to process; otherwise does all levels in",
    "              input file (use -map## for DOOM II WAD files)",
    "-z            build zero-filled REJECT--much faster than full REJECT",
    "-x=<slist>    specify exceptions for REJECT; <slist> is <s>,... where",
    "              <s> is <sector #>[-<sector #>]; this forces a 1 for",
    "              each sector pair or for a sector against all others",
    "-n            build nodes",
    "-b            build blockmap",
    "-r            build reject",
    "<input file>  PWAD, IWAD, or SALVU patch file",
    "<output file> output file; if none specified, input file is rewritten",
    "               ",
    "defaults to -n -b -r if none of the following options is specified;",
    "otherwise, perform specified function",
    "               ",
    "press Enter to see other options",
    nullptr,  // the pause
    "               ",
    "-dmit=<#>      \"deathmatch-ize\" level for version 1 or 2",
    "-rand=<#>      swap creatures, bonuses, deathmatch starts positions",
    "               randomly using specified seed",
    "-flip          flip level about Y-axis (make mirror image)",
    "-shift=<dx,dy,dz> shift level by dx, dy, dz",
    "-emstat        display level statistics",
    "-dir           display resource directory",
    "-e=<rlist>     extract comma-separated named resources from input",
    "               file to output file; resources E#M# or MAP## extract",
    "               all data for that level; if starts with !, extract",
    "               all resources not named",
    "-s=<flist>     substitute resources in input file with resources in",
    "               comma-separated PWAD, IWAD, or SALVU patch files",
    "-m=<flist>     merge comma-separated PWAD, IWAD, or SALVU patch",
    "               files with input file: matching E#M# level data is",
    "               merged, unique resources are added\n",
    "dir, extract, substitute, and merge are mutually exclusive with all",
    "other functions and ignore any -e#m# or -map## option",
};

void banner() {
    printOut("\t\t\tKORVEX\n");
    printOut("\t\t\tVersion %3.1f, %s\n", 1.1, "January 1995");
}

void usage(const std::string& name) {
    printOut("%s [-e#m#] [-z] [-x=<slist>] [-n] [-b] [-r]", name.c_str());
    printOut(" <input file> [output file]\n");
    // Pads the further lines by the length of the program name, so they line up with the options
    // on the first line; KORVEX gives six spaces.
    const int indent = static_cast<int>(name.size());
    for (const char* line : kUsageLines) {
        if (!line) {
            // The first page must be on the screen before the program waits for a key.
            platform::console::flush();
            platform::console::readKey();
            continue;
        }
        printOut("%*s %s\n", indent, "", line);
    }
    banner();
}

bool matches(const std::string& arg, const char* exact) { return arg == exact; }

// The level's records, from the loaded lumps after the marker.
Level levelFrom(const WadFile& file, int marker) {
    // Doesn't check the position, so the directory must hold a full level from `marker` on.
    // readLevel makes sure of that before processLevel gets here.
    auto entry = [&](int pos) -> const Entry& { return file.entries[static_cast<std::size_t>(marker + pos)]; };
    Level level;
    level.things = recordsOf<Thing>(entry(kThings));
    level.lineDefs = recordsOf<LineDef>(entry(kLineDefs));
    level.sideDefs = recordsOf<SideDef>(entry(kSideDefs));
    level.vertices = recordsOf<Vertex>(entry(kVertexes));
    level.segs = recordsOf<Seg>(entry(kSegs));
    level.subSectors = recordsOf<SubSector>(entry(kSubSectors));
    level.nodes = recordsOf<Node>(entry(kNodes));
    level.sectors = recordsOf<Sector>(entry(kSectors));
    // These two are not part of what readLevel loads for a level, so they are often absent; the
    // level's fields then stay empty and rejectStep fetches the BLOCKMAP itself.
    if (entry(kReject).loaded) level.reject = entry(kReject).data;
    if (entry(kBlockmap).loaded) level.blockmap = recordsOf<std::int16_t>(entry(kBlockmap));
    return level;
}

// Every index a LineDef or SideDef holds must name a record that exists.
bool checkReferences(const Level& level, std::string& error) {
    // A level without vertices or LineDefs has nothing to build from; written
    // back, its records would be gone.
    if (level.vertices.empty() || level.lineDefs.empty()) {
        error = std::string("the level has no ") + (level.vertices.empty() ? "VERTEXES" : "LINEDEFS");
        return false;
    }
    // Wider than the 16-bit indexes, so the comparisons below need no narrowing of the counts.
    const long vertices = static_cast<long>(level.vertices.size());
    const long sides = static_cast<long>(level.sideDefs.size());
    const long sectors = static_cast<long>(level.sectors.size());
    for (std::size_t i = 0; i < level.lineDefs.size(); ++i) {
        const LineDef& l = level.lineDefs[i];
        const std::string which = "LINEDEF " + std::to_string(i);
        if (l.start < 0 || l.start >= vertices || l.end < 0 || l.end >= vertices) {
            error = which + " refers to a VERTEX that does not exist (" + std::to_string(l.start) + ", " +
                    std::to_string(l.end) + "; " + std::to_string(vertices) + " vertices)";
            return false;
        }
        // The first side is required, so -1 is refused here, while for the second side -1 means
        // that there is none.
        if (l.side1 < 0 || l.side1 >= sides) {
            error = which + " refers to a first SIDEDEF that does not exist (" + std::to_string(l.side1) + ")";
            return false;
        }
        if (l.side2 != -1 && (l.side2 < 0 || l.side2 >= sides)) {
            error = which + " refers to a second SIDEDEF that does not exist (" + std::to_string(l.side2) + ")";
            return false;
        }
    }
    // Goes through all SideDefs, including ones that no LineDef uses.
    for (std::size_t i = 0; i < level.sideDefs.size(); ++i) {
        const SideDef& s = level.sideDefs[i];
        if (s.sector < 0 || s.sector >= sectors) {
            error = "SIDEDEF " + std::to_string(i) + " refers to a SECTOR that does not exist (" +
                    std::to_string(s.sector) + ")";
            return false;
        }
    }
    return true;
}

// State of one program run, which the LevelStep of each level refers to rather than copies. What a
// function installs in `input` is therefore what run later hands to wad_write.
struct Run {
    Settings settings;
    TreesAhead ahead;
    WadFile input;
    WadFile output;
    // Starts as the kind of the input; run lets -o change it only when the output is a different
    // file.
    int outputKind = kWad;
    bool failed = false;

    // Finishes the announcement line that is still open with "failed", then gives the reason on
    // the error output. An empty message prints no reason but still makes the exit status 1.
    void fail(const std::string& message) {
        flushProgress();
        printOut("failed\n");
        if (!message.empty()) printErr("%s\n", message.c_str());
        failed = true;
    }
};

// One level on its way through the requested functions.
struct LevelStep {
    LevelStep(Run& r, int& i) : run(r), index(i) {}
    Run& run;
    int& index;  // the entry being processed; functions over the whole file move it past the directory
    int episode = 0, map = 0;
    Level level;
    // Tells rejectStep that level.blockmap was made in this pass and must not be replaced by the
    // one in the file.
    bool blockmapBuilt = false;
    bool write = false;  // the output is to be written
    std::string error;   // why a function failed

    const Settings& settings() const { return run.settings; }
    WadFile& input() { return run.input; }
    // `pos` counts from the marker, so `index` must still be the level's marker here; the
    // functions that move it past the directory don't call this.
    void install(int pos, std::vector<std::uint8_t> bytes) {
        resource_update(run.input, index + pos, std::move(bytes));
    }
    // The records the geometry functions need: present, and every index in range.
    bool sound(const char* what) {
        if (checkReferences(level, error)) return true;
        // Puts the level and the function in front of the reason, as in "E1M2: nodes: LINEDEF 7
        // refers to ...", because a run may cover many levels.
        error = "E" + std::to_string(episode) + "M" + std::to_string(map) + ": " + what + ": " + error;
        return false;
    }
};

ProgressFn progressMarks() {
    return [](std::string_view text) { gProgress(text); };
}

// Takes the tree from the ones computed ahead when there is one for this marker, and otherwise
// builds it on the spot. Either way the result ends up in step.level, where the functions after it
// see it.
bool nodesStep(LevelStep& step) {
    printOut("Building BSP tree for level E%dM%d...", step.episode, step.map);
    if (!step.sound("nodes")) return false;
    Level& level = step.level;
    bool built = false;
    // A false return means no tree was prepared for this entry. With true, `built` says whether
    // that earlier build succeeded, so a failure there is reported and not tried again.
    if (!step.run.ahead.take(step.index, progressMarks(), level, built, step.error)) {
        NodeOptions options;
        options.progress = progressMarks();
        built = buildNodes(level, options, step.error);
    }
    if (!built) return false;
    flushProgress();
    // VERTEXES goes back along with the three tree lumps because splitting a line at a partition
    // adds vertices that the new segs refer to.
    step.install(kVertexes, bytesOf(level.vertices));
    step.install(kSegs, bytesOf(level.segs));
    step.install(kSubSectors, bytesOf(level.subSectors));
    step.install(kNodes, bytesOf(level.nodes));
    printOut("%ld nodes, %ld segs          \n", static_cast<long>(level.nodes.size()),
             static_cast<long>(level.segs.size()));
    step.write = true;
    return true;
}

bool blockmapStep(LevelStep& step) {
    printOut("Building BLOCKMAP for level E%dM%d...", step.episode, step.map);
    if (!step.sound("blockmap") || !buildBlockmap(step.level, step.error)) return false;
    step.blockmapBuilt = true;
    step.install(kBlockmap, bytesOf(step.level.blockmap));
    // Words 2 and 3 of the lump are its columns and rows; a successful build has at least the four
    // header words, even for an empty grid.
    printOut("%d x %d blocks\n", step.level.blockmap[2], step.level.blockmap[3]);
    step.write = true;
    return true;
}

bool rejectStep(LevelStep& step) {
    printOut("Building REJECT for level E%dM%d...", step.episode, step.map);
    if (!step.sound("reject")) return false;
    WadFile& in = step.input();
    // REJECT building works with a blockmap. One built in this pass or already loaded is in
    // step.level; otherwise the lump is read from the file now.
    if (!step.blockmapBuilt && !in.entries[static_cast<std::size_t>(step.index + kBlockmap)].loaded) {
        if (!wad_read(in, step.index, 1u << kBlockmap, step.error)) return false;
        step.level.blockmap = recordsOf<std::int16_t>(in.entries[static_cast<std::size_t>(step.index + kBlockmap)]);
    }
    RejectOptions options;
    options.zeroFill = step.settings().zeroReject;
    options.exceptions = step.settings().rejectExceptions;
    options.progress = progressMarks();
    if (!buildReject(step.level, options, step.error)) return false;
    flushProgress();
    // Passed on without bytesOf, as the field already holds the raw bytes of the lump.
    step.install(kReject, step.level.reject);
    printOut(step.settings().zeroReject ? "zeroed\n" : "done\n");
    step.write = true;
    return true;
}

bool dmitStep(LevelStep& step) {
    printOut("Deathmatch-izing (V%d.0) level E%dM%d...", step.settings().dmitVersion, step.episode, step.map);
    dmit(step.level, step.settings().dmitVersion);
    // Only THINGS and SECTORS go back to the file; a change to any other record would have to be
    // installed here as well.
    step.install(kThings, bytesOf(step.level.things));
    step.install(kSectors, bytesOf(step.level.sectors));
    printOut("done\n");
    step.write = true;
    return true;
}

bool randStep(LevelStep& step) {
    printOut("Randomizing things on level E%dM%d...", step.episode, step.map);
    rand_thing(step.level, step.settings().seed);
    step.install(kThings, bytesOf(step.level.things));
    printOut("done\n");
    step.write = true;
    return true;
}

bool flipStep(LevelStep& step) {
    printOut("Flipping level E%dM%d...", step.episode, step.map);
    Level& level = step.level;
    // The order matters: the references are checked before flip follows them, and the blockmap is
    // built from the mirrored vertices. The first step that fails skips the rest, and nothing is
    // installed.
    if (!step.sound("flip") || !flip(level, step.error) || !buildBlockmap(level, step.error)) return false;
    step.install(kThings, bytesOf(level.things));
    step.install(kVertexes, bytesOf(level.vertices));
    step.install(kLineDefs, bytesOf(level.lineDefs));
    // The tree is kept and mirrored along with the map rather than built again. REJECT is not
    // touched, since which sectors see each other doesn't change in a mirror image.
    step.install(kNodes, bytesOf(level.nodes));
    step.install(kSegs, bytesOf(level.segs));
    step.install(kBlockmap, bytesOf(level.blockmap));
    printOut("done\n");
    step.write = true;
    return true;
}

bool shiftStep(LevelStep& step) {
    printOut("Shifting level E%dM%d...", step.episode, step.map);
    const Settings& s = step.settings();
    Level& level = step.level;
    // As with flip, the blockmap comes last because its origin and lists follow from the moved
    // vertices.
    if (!step.sound("shift") || !shift(level, s.dx, s.dy, s.dz, step.error) || !buildBlockmap(level, step.error))
        return false;
    // LINEDEFS and SEGS are missing from this list because they name vertices by number, and the
    // numbers stay the same when a level moves. SECTORS is there for the heights that dz changes.
    step.install(kThings, bytesOf(level.things));
    step.install(kVertexes, bytesOf(level.vertices));
    step.install(kNodes, bytesOf(level.nodes));
    step.install(kSectors, bytesOf(level.sectors));
    step.install(kBlockmap, bytesOf(level.blockmap));
    printOut("done\n");
    step.write = true;
    return true;
}

// Statistics alone write nothing.
bool emstatStep(LevelStep& step) {
    printOut("Statistics for level E%dM%d...\n", step.episode, step.map);
    WadFile& in = step.input();
    const int index = step.index;
    // Bit n of the mask stands for the lump n places after the marker, so 0x7fe asks for all ten.
    // readLevel loaded only the first eight, with 0x1fe.
    if (!wad_read(in, index, 0x7fe, step.error)) return false;
    // Built anew because step.level was filled before REJECT and BLOCKMAP were read.
    Level current = levelFrom(in, index);
    auto size = [&](int pos) { return static_cast<long>(in.entries[static_cast<std::size_t>(index + pos)].size); };
    LevelSizes sizes;
    sizes.things = size(kThings);
    sizes.lineDefs = size(kLineDefs);
    sizes.sideDefs = size(kSideDefs);
    sizes.vertices = size(kVertexes);
    sizes.segs = size(kSegs);
    sizes.subSectors = size(kSubSectors);
    sizes.nodes = size(kNodes);
    sizes.sectors = size(kSectors);
    sizes.reject = size(kReject);
    sizes.blockmap = size(kBlockmap);
    // Passed as an argument and not as the format, so a percent sign in the report is printed as
    // it is.
    printOut("%s", emstat(current, sizes).c_str());
    return true;
}

bool dirStep(LevelStep& step) {
    printOut("Directory for %s...\n", step.settings().inputName.c_str());
    printOut("%s", directory(step.input()).c_str());
    // Past the last entry, so the next turn of the loop in run finds nothing more and ends.
    // `write` stays false, and no output is made.
    step.index = step.input().entryCount();
    return true;
}

// The resource functions work on the whole file: the loop ends after them.
// `before` and `after` frame the input's name in the announcement.
bool wholeFileStep(LevelStep& step, const char* before, const char* after,
                   const std::function<bool(WadFile&, const Settings&, std::string&)>& function) {
    printOut("%s%s%s", before, step.settings().inputName.c_str(), after);
    const bool ok = function(step.input(), step.settings(), step.error);
    // Set even when the function failed, and read only after it ran, because extracting or merging
    // can change the number of entries.
    step.index = step.input().entryCount();
    if (!ok) return false;
    printOut("done\n");
    step.write = true;
    return true;
}

// The three functions below only supply the wording and pick their list from the settings;
// wholeFileStep does the rest in the same way for each.
bool extractStep(LevelStep& step) {
    return wholeFileStep(step, "Extracting from ", "...", [](WadFile& in, const Settings& s, std::string& error) {
        return extract(in, s.extractList, error);
    });
}

bool substituteStep(LevelStep& step) {
    return wholeFileStep(step, "Substituting resources in ", " with...",
                         [](WadFile& in, const Settings& s, std::string& error) {
                             return substitute(in, s.substituteList, error);
                         });
}

bool mergeStep(LevelStep& step) {
    return wholeFileStep(step, "Merging ", " with...", [](WadFile& in, const Settings& s, std::string& error) {
        return merge(in, 0, s.mergeList, error);
    });
}

// The level functions in the order they run. `records`: the function works
// on the level's records, loaded before the first such function runs.
struct LevelFunction {
    bool (*requested)(const Settings&);
    bool (*run)(LevelStep&);
    bool records;
};

// Makes a plain function for each name, which fits the `requested` pointer in the table. A string
// literal can't be a template argument, so the names are arrays with static storage.
template <const char* Name>
bool named(const Settings& s) {
    return s.wants(Name);
}
constexpr char kNodesName[] = "nodes", kBlockmapName[] = "blockmap", kRejectName[] = "reject",
               kDmitName[] = "dmit", kRandName[] = "rand", kFlipName[] = "flip", kShiftName[] = "shift",
               kEmstatName[] = "emstat", kDirName[] = "dir";

// This order counts, not the one on the command line: with "-r -b" the blockmap is still built
// first and REJECT uses the new one. flip and shift come after the builders and carry the finished
// nodes along.
const LevelFunction kLevelFunctions[] = {
    {named<kNodesName>, nodesStep, true},
    {named<kBlockmapName>, blockmapStep, true},
    {named<kRejectName>, rejectStep, true},
    {named<kDmitName>, dmitStep, true},
    {named<kRandName>, randStep, true},
    {named<kFlipName>, flipStep, true},
    {named<kShiftName>, shiftStep, true},
    {named<kEmstatName>, emstatStep, true},
    {named<kDirName>, dirStep, false},
    {[](const Settings& s) { return !s.extractList.empty(); }, extractStep, false},
    {[](const Settings& s) { return !s.substituteList.empty(); }, substituteStep, false},
    {[](const Settings& s) { return !s.mergeList.empty(); }, mergeStep, false},
};

// kNothingToWrite lets run go on to the next level without writing, while kFailed ends the run.
enum class LevelResult { kNothingToWrite, kWrite, kFailed };

// Loads the level at `index` (for the whole-file functions, a patch file's
// only level); false with the reason in `error`.
bool readLevel(Run& run, int index, bool wholeFile, std::string& error) {
    WadFile& in = run.input;
    const std::string& name = run.settings.inputName;
    if (wholeFile) {
        // The resource functions load what they need themselves.
        if (in.kind == kPatch && !wad_read(in, 0, 0x1fe, error)) {
            error = name + ": " + error;
            return false;
        }
        return true;
    }
    const std::string marker = entryName(in.entries[static_cast<std::size_t>(index)].name);
    // A level is its marker and ten lumps; a shorter one is damaged.
    if (index + kLevelEntries > in.entryCount()) {
        error = name + ": level " + marker + " has fewer than ten entries after its marker";
        return false;
    }
    if (!wad_read(in, index, 0x1fe, error)) {
        error = name + ": level " + marker + ": " + error;
        return false;
    }
    // In a WAD the numbers come from the marker just found; for a patch file the ones already in
    // `in` stay.
    if (in.kind == kWad) levelNumbers(in.entries[static_cast<std::size_t>(index)].name, in.episode, in.map);
    return true;
}

// Runs the requested functions on the level at `index`; a function that
// fails ends the level with its error in `error`.
LevelResult processLevel(Run& run, int& index, std::string& error) {
    LevelStep step(run, index);
    step.episode = run.input.episode;
    step.map = run.input.map;
    // The records are built at the first function that needs them and only once. Building them
    // again before each function would not be the same, since step.level carries results from one
    // function to the next.
    bool loaded = false;
    for (const LevelFunction& f : kLevelFunctions) {
        if (!f.requested(run.settings)) continue;
        if (f.records && !loaded) {
            step.level = levelFrom(run.input, index);
            loaded = true;
        }
        // The functions after it are not run, and run skips wad_write for this level, even when an
        // earlier function had set `write`.
        if (!f.run(step)) {
            error = std::move(step.error);
            return LevelResult::kFailed;
        }
    }
    return step.write ? LevelResult::kWrite : LevelResult::kNothingToWrite;
}

}  // namespace

// Formats the text, then writes the waiting progress marks before it, so a "done" can't overtake
// the marks it belongs to. On a terminal the line is shown at once.
void printOut(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat(fmt, ap);
    va_end(ap);
    flushProgress();
    platform::console::write(text, platform::console::Out);
    if (gProgress.terminal) platform::console::flush();
}

void printErr(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat(fmt, ap);
    va_end(ap);
    // The marks go to the standard output and the message to the error output; emptying the first
    // keeps the two in order on a shared screen.
    flushProgress();
    platform::console::write(text, platform::console::Err);
}

// Drops the directory and everything from the first dot on: "C:\BIN\KORVEX.EXE" gives "KORVEX".
// The directory goes first, so a dot in its name doesn't matter.
std::string programName(const std::string& argv0) {
    std::size_t slash = argv0.find_last_of("/\\:");
    std::string name = slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
    std::size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

// Tries the forms one after the other and takes the first that fits. Options with a value set a
// field or add to `functions`; an argument that fits nothing asks for the usage text, but the rest
// is still read.
Settings parseCommandLine(const std::vector<std::string>& args) {
    Settings s;
    for (const std::string& arg : args) {
        if (arg.empty() || arg[0] != '-') {
            // The first plain argument is the input; with more than two, the last one becomes the
            // output.
            if (s.inputName.empty())
                s.inputName = arg;
            else
                s.outputName = arg;
            continue;
        }
        const char* a = arg.c_str();
        int n1 = 0, n2 = 0, n3 = 0;
        long l = 0;
        char text[1024];
        // What passes this check fits into `text` with its terminator; a longer argument is not
        // scanned and leads to the usage text.
        if (arg.size() >= sizeof text) {
            s.usage = true;
            continue;
        }
        // Suppressed items don't count, so 2 means both numbers were read. "-emstat" and "-e=..."
        // fail at the first number and fall through to their own tests.
        if (std::sscanf(a, "-%*[Ee]%d%*[Mm]%d", &n1, &n2) == 2) {
            s.episode = n1;
            s.map = n2;
        } else if (std::sscanf(a, "-map%d", &n1) == 1 || std::sscanf(a, "-MAP%d", &n1) == 1) {
            // "-map12" becomes episode 4, map 12, the pair that findLevel compares with the
            // numbers levelNumbers gives for a marker.
            s.episode = 4;
            s.map = n1;
        } else if (matches(arg, "-z")) {
            s.zeroReject = true;
        } else if (std::sscanf(a, "-x=%1023s", text) == 1) {
            s.rejectExceptions = text;
        } else if (matches(arg, "-n")) {
            s.functions += "nodes,";
        } else if (matches(arg, "-b")) {
            s.functions += "blockmap,";
        } else if (matches(arg, "-r")) {
            s.functions += "reject,";
        } else if (std::sscanf(a, "-dmit=%d", &n1) == 1) {
            s.dmitVersion = n1;
            s.functions += "dmit,";
        } else if (std::sscanf(a, "-rand=%ld", &l) == 1) {
            s.seed = l;
            s.functions += "rand,";
        } else if (matches(arg, "-flip")) {
            s.functions += "flip,";
        } else if (int got = std::sscanf(a, "-shift=%d,%d,%d", &n1, &n2, &n3); got >= 2) {
            s.dx = n1;
            s.dy = n2;
            // The third number is optional: "-shift=64,-32" reads two values and leaves the
            // heights alone.
            s.dz = got == 3 ? n3 : 0;
            s.functions += "shift,";
        } else if (matches(arg, "-emstat")) {
            s.functions += "emstat,";
        } else if (matches(arg, "-dir")) {
            s.functions += "dir,";
        } else if (std::sscanf(a, "-e=%1023s", text) == 1) {
            s.extractList = text;
        } else if (std::sscanf(a, "-s=%1023s", text) == 1) {
            s.substituteList = text;
        } else if (std::sscanf(a, "-m=%1023s", text) == 1) {
            s.mergeList = text;
        } else if (std::sscanf(a, "-o=%d", &n1) == 1) {
            // Taken as given; run uses it only when it is kWad or kPatch and otherwise keeps the
            // kind of the input.
            s.outputKind = n1;
        } else {
            s.usage = true;
        }
    }
    if (s.inputName.empty()) s.usage = true;
    return s;
}

int run(const std::vector<std::string>& argv) {
    const std::string name = programName(argv.empty() ? std::string("KORVEX") : argv[0]);
    // Set before the banner, because printOut asks for it to decide whether to show a line at
    // once.
    gProgress.terminal = platform::console::isTerminal(platform::console::Out);
    banner();
    Run r;
    // Leaves out the program name; with an empty argv there is none to skip, and stepping over it
    // would pass the end.
    r.settings = parseCommandLine(std::vector<std::string>(argv.begin() + (argv.empty() ? 0 : 1), argv.end()));
    Settings& s = r.settings;
    if (s.usage) {
        usage(name);
        return 1;
    }
    const bool anyList = !s.extractList.empty() || !s.substituteList.empty() || !s.mergeList.empty();
    // dir, extract, substitute and merge each exclude every other function,
    // the other three of them included.
    const int lists = !s.extractList.empty() + !s.substituteList.empty() + !s.mergeList.empty();
    if (s.wants("dir") && (s.functions != "dir," || anyList)) {
        printErr("directory function is mutually exclusive with other functions\n");
        return 1;
    }
    if (!s.extractList.empty() && (!s.functions.empty() || lists > 1)) {
        printErr("extract function is mutually exclusive with other functions\n");
        return 1;
    }
    if (!s.substituteList.empty() && (!s.functions.empty() || lists > 1)) {
        printErr("sustitute function is mutually exclusive with other functions\n");
        return 1;
    }
    if (!s.mergeList.empty() && (!s.functions.empty() || lists > 1)) {
        printErr("merge function is mutually exclusive with other functions\n");
        return 1;
    }
    const std::string outputName = s.outputName.empty() ? s.inputName : s.outputName;
    // The output is the input when both names reach the same file, however
    // they are spelled.
    const bool inPlace = outputName == s.inputName || platform::dosfs::sameFile(outputName, s.inputName);
    // Both of these need a second file. Substituting is not on the list and may rewrite the input.
    if ((!s.extractList.empty() || !s.mergeList.empty()) && inPlace) {
        printErr("output file must be different from input file\n");
        return 1;
    }
    if (s.functions.empty() && !anyList) s.functions = "nodes,blockmap,reject";

    const std::uint64_t startMs = platform::clock::ticksMs();
    std::string error;
    if (!wad_open(r.input, s.inputName, true, false, error)) {
        // A file that opened but could not be read has a reason worth showing; one that did not
        // open gets the plain message.
        if (r.input.open)
            printErr("%s: %s\n", s.inputName.c_str(), error.c_str());
        else
            printErr("unable to open %s for reading\n", s.inputName.c_str());
        return 1;
    }
    if (r.input.kind == kNotRecognised) {
        printErr("%s is not a PWAD, IWAD, nor SALVU patch file\n", s.inputName.c_str());
        return 1;
    }
    if (!wad_open(r.output, outputName, false, inPlace, error)) {
        printErr("unable to open %s for writing\n", outputName.c_str());
        return 1;
    }
    r.outputKind = r.input.kind;
    // The kind can't be changed while rewriting the input in place; there -o has no effect.
    if (!inPlace && (s.outputKind == kWad || s.outputKind == kPatch)) r.outputKind = s.outputKind;
    r.output.kind = static_cast<FileKind>(r.outputKind);

    // For these functions the loop doesn't look for a level marker: it takes entry 0 and makes one
    // pass over the whole file.
    const bool takeEntry = s.wants("dir") || anyList;
    const bool requested = s.episode != 0 || s.map != 0;
    int processed = 0;
    // The loop adds one before using it, so the first search starts at entry 0.
    int index = -1;
    // The next entry at or after `from` that is a level to process.
    auto findLevel = [&](int from) {
        while (from < r.input.entryCount()) {
            // When no level is left the search ends at entryCount(), which the callers take as the
            // end. Without a requested level, any marker will do.
            int e = 0, m = 0;
            if (levelNumbers(r.input.entries[static_cast<std::size_t>(from)].name, e, m) &&
                (!requested || (e == s.episode && m == s.map)))
                break;
            ++from;
        }
        return from;
    };
    // Prepares the trees of all levels to be processed, so that nodesStep finds them finished or
    // under way. The search is the one the main loop uses, which keeps the markers the same.
    if (!takeEntry && s.wants("nodes") && r.input.kind == kWad) {
        std::vector<int> markers;
        for (int at = findLevel(0); at < r.input.entryCount(); at = findLevel(at + 1))
            if (at + kLevelEntries <= r.input.entryCount()) markers.push_back(at);
        // With a single level there is nothing to prepare while another is processed; nodesStep
        // then builds it itself.
        if (markers.size() > 1) {
            r.ahead.start(r.input, markers);
        }
    }
    for (;;) {
        printOut("\nReading %s file %s...", r.input.kind == kPatch ? "patch" : "WAD", s.inputName.c_str());
        ++index;
        if (!takeEntry) index = findLevel(index);
        if (index >= r.input.entryCount()) {
            printOut("no more levels\n");
            break;
        }
        std::string failure;
        // Stays kFailed when readLevel returns false, so that case reaches the common handling
        // below with its reason in `failure`.
        LevelResult result = LevelResult::kFailed;
        if (readLevel(r, index, takeEntry, failure)) {
            printOut("done\n");
            ++processed;
            result = processLevel(r, index, failure);
        }
        if (result == LevelResult::kWrite) {
            printOut("Writing %s file %s...", r.outputKind == kPatch ? "patch" : "WAD", outputName.c_str());
            // Each level's lumps go to the new file once written; the last
            // write completes it and puts it in place. A later level that
            // fails leaves the output as the levels before it made it.
            const bool last = takeEntry || findLevel(index + 1) >= r.input.entryCount();
            if (last) r.ahead.stop();  // its thread is done with the output's memory
            // A function on the whole file writes from entry 0, a level from its marker. Unless
            // this was the last write, the level is then settled up to its final lump: a marker at
            // 5 gives 5 + 11 - 1 = 15.
            const bool written =
                wad_write(r.output, r.input, takeEntry ? 0 : index, failure, last) &&
                (last || wad_settle(r.output, r.input, index + kLevelEntries - 1, failure));
            if (written) {
                printOut("done\n");
            } else {
                failure = "unable to write " + outputName + ": " + failure;
                result = LevelResult::kFailed;
            }
        }
        // The first failure ends the run; the levels after it are not tried.
        if (result == LevelResult::kFailed) {
            r.fail(failure);
            break;
        }
    }
    // Also reached after a failure, where the stop before the last write may not have happened. It
    // has to come before r.input, which start was given, is closed.
    r.ahead.stop();
    flushProgress();
    // Levels written earlier still wait here when the write marked as last never came, for example
    // when the third of five levels failed. This completes the output with what they made.
    if (r.output.hasPending && !wad_flush(r.output, r.input, error)) {
        printErr("unable to write %s: %s\n", outputName.c_str(), error.c_str());
        r.failed = true;
    }
    // `processed` counts the levels that were read. A requested level that was found but could not
    // be read has already set `failed` and is not reported as missing too.
    if (requested && processed == 0 && !r.failed) {
        printErr("level E%dM%d not found in %s\n", s.episode, s.map, s.inputName.c_str());
        r.failed = true;
    }
    wad_close(r.input);
    wad_close(r.output);

    if (s.wants("nodes") || s.wants("reject")) {
        long elapsed = static_cast<long>((platform::clock::ticksMs() - startMs) / 1000);
        printOut("Processing completed in ");
        // From an hour on the minutes are shown even when they are 0; below that they are left out
        // at 0. 3725 seconds give "1 hours, 2 minutes, 5 seconds" and 42 give "42 seconds".
        if (elapsed >= 3600) {
            printOut("%ld hours, ", elapsed / 3600);
            printOut("%ld minutes, ", (elapsed % 3600) / 60);
        } else if ((elapsed % 3600) / 60 != 0) {
            printOut("%ld minutes, ", (elapsed % 3600) / 60);
        }
        printOut("%ld seconds\n", elapsed % 60);
    }
    platform::console::flush();
    return r.failed ? 1 : 0;
}

}  // namespace korvex
