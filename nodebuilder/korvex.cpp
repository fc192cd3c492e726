#include "nodebuilder/korvex.h"

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "nodebuilder/blockmap.h"
#include "nodebuilder/level.h"
#include "nodebuilder/nodes.h"
#include "nodebuilder/reject.h"
#include "nodebuilder/resources.h"
#include "nodebuilder/transforms.h"
#include "nodebuilder/wadio.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace korvex {

namespace {

std::string vformat(const char* fmt, va_list ap) {
    char small[512];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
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

ProgressWriter gProgress;

void flushProgress() { gProgress.flush(); }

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
    const int indent = static_cast<int>(name.size());
    for (const char* line : kUsageLines) {
        if (!line) {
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
        if (l.right < 0 || l.right >= sides) {
            error = which + " refers to a first SIDEDEF that does not exist (" + std::to_string(l.right) + ")";
            return false;
        }
        if (l.left != -1 && (l.left < 0 || l.left >= sides)) {
            error = which + " refers to a second SIDEDEF that does not exist (" + std::to_string(l.left) + ")";
            return false;
        }
    }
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

// Builds the trees of the levels ahead on a second thread while the current
// level is processed, so that two levels are built at once. A tree depends
// only on the level's LINEDEFS and VERTEXES as read, and is the same
// whichever thread builds it; its progress marks are kept and printed when
// the level's turn comes.
class TreesAhead {
public:
    ~TreesAhead() { stop(); }

    // `markers`: the directory indexes of the levels to process, in order.
    void start(const WadFile& input, const std::vector<int>& markers) {
        input_ = &input;
        jobs_.clear();
        for (int marker : markers) jobs_.push_back(std::make_unique<Job>(marker));
        worker_ = std::thread([this] { work(); });
    }

    void stop() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

    // The tree of the level at `marker`, built by either thread from the
    // lumps as read, when the level still has those lumps; otherwise false
    // and the caller builds it. While the other thread builds this level,
    // this one builds a later level. `live` receives this level's progress
    // marks when this thread builds it; otherwise they come in `progress`.
    bool take(int marker, const ProgressFn& live, Level& level, bool& ok, std::string& error,
              std::string& progress) {
        std::unique_lock<std::mutex> hold(lock_);
        std::size_t at = 0;
        while (at < jobs_.size() && jobs_[at]->marker != marker) ++at;
        if (at == jobs_.size()) return false;
        current_ = at;
        changed_.notify_all();
        Job& job = *jobs_[at];
        while (job.state != kDone) {
            Job* next = &job;
            for (std::size_t later = at; next->state != kWaiting && ++later < jobs_.size() && later <= at + kAhead;)
                next = jobs_[later].get();
            if (next->state != kWaiting) {
                changed_.wait(hold);
                continue;
            }
            next->state = kBuilding;
            hold.unlock();
            build(*next, next == &job ? live : ProgressFn());
            hold.lock();
            next->state = kDone;
            changed_.notify_all();
        }
        if (!job.read || !unchanged(marker)) return false;
        level.vertices = std::move(job.level.vertices);
        level.segs = std::move(job.level.segs);
        level.subSectors = std::move(job.level.subSectors);
        level.nodes = std::move(job.level.nodes);
        ok = job.ok;
        error = std::move(job.error);
        progress = std::move(job.progress);
        return true;
    }

private:
    enum State { kWaiting, kBuilding, kDone };
    struct Job {
        explicit Job(int m) : marker(m) {}
        int marker;
        State state = kWaiting;
        bool read = false, ok = false;
        Level level;
        std::string error, progress;
    };
    // No level is built more than this many levels ahead of the current one.
    static constexpr std::size_t kAhead = 3;

    // Whether the level's LINEDEFS and VERTEXES are still the lumps as read.
    bool unchanged(int marker) const {
        for (int pos : {kLineDefs, kVertexes}) {
            const Entry& e = input_->entries[static_cast<std::size_t>(marker + pos)];
            if (e.replaced || e.version != 0) return false;
        }
        return true;
    }

    template <class T>
    bool readRecords(int index, std::vector<T>& out) const {
        const Entry& e = input_->entries[static_cast<std::size_t>(index)];
        if (e.readSize < 0) return false;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(e.readSize));
        if (!wad_read_bytes(*input_, e.readOffset, bytes)) return false;
        out.resize(bytes.size() / sizeof(T));
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
        return true;
    }

    // Builds a job's tree; its marks go to `live`, or are kept.
    void build(Job& job, const ProgressFn& live) const {
        job.read = readRecords(job.marker + kLineDefs, job.level.lineDefs) &&
                   readRecords(job.marker + kVertexes, job.level.vertices);
        if (!job.read) return;
        NodeOptions options;
        options.threads = 1;  // the other thread builds another level
        if (live)
            options.progress = live;
        else
            options.progress = [&job](std::string_view text) { job.progress += text; };
        job.ok = buildNodes(job.level, options, job.error);
    }

    void work() {
        for (std::size_t at = 0;; ++at) {
            std::unique_lock<std::mutex> hold(lock_);
            changed_.wait(hold, [&] { return stopping_ || at >= jobs_.size() || at <= current_ + kAhead; });
            if (stopping_) return;
            if (at >= jobs_.size()) return;
            Job& job = *jobs_[at];
            if (job.state != kWaiting) continue;
            job.state = kBuilding;
            hold.unlock();
            build(job, ProgressFn());
            hold.lock();
            job.state = kDone;
            changed_.notify_all();
        }
    }

    const WadFile* input_ = nullptr;
    std::vector<std::unique_ptr<Job>> jobs_;
    std::size_t current_ = 0;
    bool stopping_ = false;
    std::mutex lock_;
    std::condition_variable changed_;
    std::thread worker_;
};

struct Run {
    Settings settings;
    TreesAhead ahead;
    WadFile input;
    WadFile output;
    int outputKind = kWad;
    bool failed = false;

    void fail(const std::string& message) {
        flushProgress();
        printOut("failed\n");
        if (!message.empty()) printErr("%s\n", message.c_str());
        failed = true;
    }
};

// The functions of one level, in their fixed order. Returns whether the
// output is to be written; `stop` ends the level loop.
bool processLevel(Run& run, int& index, bool& stop) {
    const Settings& s = run.settings;
    WadFile& in = run.input;
    const int e = in.episode, m = in.map;
    std::string error;
    bool write = false;

    const bool geometry = s.wants("nodes") || s.wants("blockmap") || s.wants("reject") ||
                          s.wants("flip") || s.wants("shift") || s.wants("emstat");
    Level level;
    if (geometry || s.wants("dmit") || s.wants("rand")) level = levelFrom(in, index);
    auto install = [&](int pos, std::vector<std::uint8_t> bytes) { resource_update(in, index + pos, std::move(bytes)); };
    auto level16 = [&](const char* what) {
        if (checkReferences(level, error)) return true;
        run.fail(std::string("E") + std::to_string(e) + "M" + std::to_string(m) + ": " + what + ": " + error);
        stop = true;
        return false;
    };
    ProgressFn progress = [](std::string_view text) { gProgress(text); };

    if (s.wants("nodes")) {
        printOut("Building BSP tree for level E%dM%d...", e, m);
        if (!level16("nodes")) return false;
        bool built = false;
        std::string marks;
        if (run.ahead.take(index, progress, level, built, error, marks)) {
            gProgress(marks);
        } else {
            NodeOptions options;
            options.progress = progress;
            built = buildNodes(level, options, error);
        }
        if (!built) {
            run.fail(error);
            stop = true;
            return false;
        }
        flushProgress();
        install(kVertexes, bytesOf(level.vertices));
        install(kSegs, bytesOf(level.segs));
        install(kSubSectors, bytesOf(level.subSectors));
        install(kNodes, bytesOf(level.nodes));
        printOut("%ld nodes, %ld segs          \n", static_cast<long>(level.nodes.size()),
                 static_cast<long>(level.segs.size()));
        write = true;
    }
    bool blockmapBuilt = false;
    if (s.wants("blockmap")) {
        printOut("Building BLOCKMAP for level E%dM%d...", e, m);
        if (!level16("blockmap")) return false;
        if (!buildBlockmap(level, error)) {
            run.fail(error);
            stop = true;
            return false;
        }
        blockmapBuilt = true;
        install(kBlockmap, bytesOf(level.blockmap));
        printOut("%d x %d blocks\n", level.blockmap[2], level.blockmap[3]);
        write = true;
    }
    if (s.wants("reject")) {
        printOut("Building REJECT for level E%dM%d...", e, m);
        if (!level16("reject")) return false;
        if (!blockmapBuilt && !in.entries[static_cast<std::size_t>(index + kBlockmap)].loaded) {
            if (!wad_read(in, index, 1u << kBlockmap, error)) {
                run.fail(error);
                stop = true;
                return false;
            }
            level.blockmap = recordsOf<std::int16_t>(in.entries[static_cast<std::size_t>(index + kBlockmap)]);
        }
        RejectOptions options;
        options.zeroFill = s.zeroReject;
        options.exceptions = s.rejectExceptions;
        options.progress = progress;
        if (!buildReject(level, options, error)) {
            run.fail(error);
            stop = true;
            return false;
        }
        flushProgress();
        install(kReject, level.reject);
        printOut(s.zeroReject ? "zeroed\n" : "done\n");
        write = true;
    }
    if (s.wants("dmit")) {
        printOut("Deathmatch-izing (V%d.0) level E%dM%d...", s.dmitVersion, e, m);
        dmit(level.things, level.sectors, s.dmitVersion);
        install(kThings, bytesOf(level.things));
        install(kSectors, bytesOf(level.sectors));
        printOut("done\n");
        write = true;
    }
    if (s.wants("rand")) {
        printOut("Randomizing things on level E%dM%d...", e, m);
        rand_thing(level.things, s.seed);
        install(kThings, bytesOf(level.things));
        printOut("done\n");
        write = true;
    }
    if (s.wants("flip")) {
        printOut("Flipping level E%dM%d...", e, m);
        if (!level16("flip")) return false;
        if (!flip(level.things, level.vertices, level.lineDefs, level.nodes, level.segs, error) ||
            !buildBlockmap(level, error)) {
            run.fail(error);
            stop = true;
            return false;
        }
        install(kThings, bytesOf(level.things));
        install(kVertexes, bytesOf(level.vertices));
        install(kLineDefs, bytesOf(level.lineDefs));
        install(kNodes, bytesOf(level.nodes));
        install(kSegs, bytesOf(level.segs));
        install(kBlockmap, bytesOf(level.blockmap));
        printOut("done\n");
        write = true;
    }
    if (s.wants("shift")) {
        printOut("Shifting level E%dM%d...", e, m);
        if (!level16("shift")) return false;
        if (!shift(level.things, level.vertices, level.nodes, level.sectors, s.dx, s.dy, s.dz, error) ||
            !buildBlockmap(level, error)) {
            run.fail(error);
            stop = true;
            return false;
        }
        install(kThings, bytesOf(level.things));
        install(kVertexes, bytesOf(level.vertices));
        install(kNodes, bytesOf(level.nodes));
        install(kSectors, bytesOf(level.sectors));
        install(kBlockmap, bytesOf(level.blockmap));
        printOut("done\n");
        write = true;
    }
    if (s.wants("emstat")) {
        printOut("Statistics for level E%dM%d...\n", e, m);
        if (!wad_read(in, index, 0x7fe, error)) {
            run.fail(error);
            stop = true;
            return false;
        }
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
        printOut("%s", emstat(current, sizes).c_str());
    }
    if (s.wants("dir")) {
        printOut("Directory for %s...\n", s.inputName.c_str());
        printOut("%s", directory(in).c_str());
        index = in.entryCount();
    }
    if (!s.extractList.empty()) {
        printOut("Extracting from %s...", s.inputName.c_str());
        bool ok = extract(in, s.extractList, error);
        index = in.entryCount();
        if (!ok) {
            run.fail(error);
            stop = true;
            return false;
        }
        printOut("done\n");
        write = true;
    }
    if (!s.substituteList.empty()) {
        printOut("Substituting resources in %s with...", s.inputName.c_str());
        bool ok = substitute(in, s.substituteList, error);
        index = in.entryCount();
        if (!ok) {
            run.fail(error);
            stop = true;
            return false;
        }
        printOut("done\n");
        write = true;
    }
    if (!s.mergeList.empty()) {
        printOut("Merging %s with...", s.inputName.c_str());
        bool ok = merge(in, 0, s.mergeList, error);
        index = in.entryCount();
        if (!ok) {
            run.fail(error);
            stop = true;
            return false;
        }
        printOut("done\n");
        write = true;
    }
    return write;
}

}  // namespace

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
    flushProgress();
    platform::console::write(text, platform::console::Err);
}

std::string programName(const std::string& argv0) {
    std::size_t slash = argv0.find_last_of("/\\:");
    std::string name = slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
    std::size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

Settings parseCommandLine(const std::vector<std::string>& args) {
    Settings s;
    for (const std::string& arg : args) {
        if (arg.empty() || arg[0] != '-') {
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
        if (arg.size() >= sizeof text) {
            s.usage = true;
            continue;
        }
        if (std::sscanf(a, "-%*[Ee]%d%*[Mm]%d", &n1, &n2) == 2) {
            s.episode = n1;
            s.map = n2;
        } else if (std::sscanf(a, "-map%d", &n1) == 1 || std::sscanf(a, "-MAP%d", &n1) == 1) {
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
    gProgress.terminal = platform::console::isTerminal(platform::console::Out);
    banner();
    Run r;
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
    const bool inPlace = outputName == s.inputName;
    if ((!s.extractList.empty() || !s.mergeList.empty()) && inPlace) {
        printErr("output file must be different from input file\n");
        return 1;
    }
    if (s.functions.empty() && !anyList) s.functions = "nodes,blockmap,reject";

    const std::uint64_t startMs = platform::clock::ticksMs();
    std::string error;
    if (!wad_open(r.input, s.inputName, true, false, error)) {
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
    if (!inPlace && (s.outputKind == kWad || s.outputKind == kPatch)) r.outputKind = s.outputKind;
    r.output.kind = static_cast<FileKind>(r.outputKind);

    const bool takeEntry = s.wants("dir") || anyList;
    const bool requested = s.episode != 0 || s.map != 0;
    int processed = 0;
    int index = -1;
    // The next entry at or after `from` that is a level to process.
    auto findLevel = [&](int from) {
        while (from < r.input.entryCount()) {
            int e = 0, m = 0;
            if (levelNumbers(r.input.entries[static_cast<std::size_t>(from)].name, e, m) &&
                (!requested || (e == s.episode && m == s.map)))
                break;
            ++from;
        }
        return from;
    };
    if (!takeEntry && s.wants("nodes") && r.input.kind == kWad) {
        std::vector<int> markers;
        for (int at = findLevel(0); at < r.input.entryCount(); at = findLevel(at + 1))
            if (at + kLevelEntries <= r.input.entryCount()) markers.push_back(at);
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
        if (takeEntry) {
            // The resource functions load what they need themselves.
            if (r.input.kind == kPatch && !wad_read(r.input, 0, 0x1fe, error)) {
                r.fail(s.inputName + ": " + error);
                break;
            }
        } else {
            // A level is its marker and ten lumps; a shorter one is damaged.
            if (index + kLevelEntries > r.input.entryCount()) {
                r.fail(s.inputName + ": level " + entryName(r.input.entries[static_cast<std::size_t>(index)].name) +
                       " has fewer than ten entries after its marker");
                break;
            }
            if (!wad_read(r.input, index, 0x1fe, error)) {
                r.fail(s.inputName + ": level " +
                       entryName(r.input.entries[static_cast<std::size_t>(index)].name) + ": " + error);
                break;
            }
            if (r.input.kind == kWad)
                levelNumbers(r.input.entries[static_cast<std::size_t>(index)].name, r.input.episode, r.input.map);
        }
        printOut("done\n");
        ++processed;

        bool stop = false;
        bool write = processLevel(r, index, stop);
        if (stop) break;
        if (!write) continue;
        printOut("Writing %s file %s...", r.outputKind == kPatch ? "patch" : "WAD", outputName.c_str());
        // Each level's write makes the whole output file; only the last one
        // need reach the disk, unless a later level fails.
        const bool last = takeEntry || findLevel(index + 1) >= r.input.entryCount();
        if (last) r.ahead.stop();  // its thread is done with the output's memory
        if (!wad_write(r.output, r.input, takeEntry ? 0 : index, error, last)) {
            r.fail("unable to write " + outputName + ": " + error);
            break;
        }
        printOut("done\n");
    }
    r.ahead.stop();
    flushProgress();
    if (r.output.hasPending && !wad_flush(r.output, r.input, error)) {
        printErr("unable to write %s: %s\n", outputName.c_str(), error.c_str());
        r.failed = true;
    }
    if (requested && processed == 0 && !r.failed) {
        printErr("level E%dM%d not found in %s\n", s.episode, s.map, s.inputName.c_str());
        r.failed = true;
    }
    wad_close(r.input);
    wad_close(r.output);

    if (s.wants("nodes") || s.wants("reject")) {
        long elapsed = static_cast<long>((platform::clock::ticksMs() - startMs) / 1000);
        printOut("Processing completed in ");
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
