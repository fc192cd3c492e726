/*
 * Turns a seed into a script of keys and mouse actions, runs the editor on it headless and boils
 * the outcome down to a signature. Workspace::prepare has to succeed first, because runScript
 * links to or copies the game, data, configuration and maps it leaves behind. A failing script can
 * go through shrink, whose callback decides whether a shorter one still fails, and then to and
 * from text with its start. Since one generator supplies all the draws of a script, adding or
 * removing a draw changes what follows for that seed.
 */
#include "tests/monkey/monkey.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace monkey {
namespace {

using Rng = std::mt19937;

int pick(Rng& r, int n) { return static_cast<int>(r() % static_cast<std::uint32_t>(n)); }
// N must match the number of strings listed: a shorter list would leave null pointers at the end
// for a pick to hit. A string listed twice comes up twice as often.
template <std::size_t N>
const char* pickOf(Rng& r, const std::array<const char*, N>& a) {
    return a[static_cast<std::size_t>(pick(r, static_cast<int>(N)))];
}

// A point on the screen: often near the middle of the map area, where a
// loaded map (and every object Goto finds) is shown; else anywhere on the
// map area, or anywhere at all (menus, panel).
std::string point(Rng& r) {
    // Half the points fall in x 288 to 448, y 160 to 320, three in ten in x 170 to 639, y 20 to
    // 459; the rest keep the full-screen draw.
    const int where = pick(r, 10);
    int x = pick(r, 640), y = pick(r, 480);
    if (where < 5) x = 368 - 80 + pick(r, 161), y = 240 - 80 + pick(r, 161);
    else if (where < 8) x = 170 + pick(r, 470), y = 20 + pick(r, 440);
    return std::to_string(x) + " " + std::to_string(y);
}

const std::array<const char*, 24> kEditKeys = {
    "key Insert", "key Delete", "key Backspace", "key Enter", "key Ctrl-Enter", "key Esc",   "key Tab",   "key Shift-Tab",
    "key Home",   "key End",    "key PgUp",      "key PgDn",  "text <",         "text >",    "text +",    "text -",
    "key Up",     "key Down",   "key Left",      "key Right", "text Z",         "text R",    "key Space", "key Insert"};
const std::array<const char*, 4> kModeKeys = {"key Home", "key PgUp", "key End", "key PgDn"};
const std::array<const char*, 10> kAnswers = {"key Enter", "key Esc", "key Esc", "text Y", "text N",
                                              "key Down",  "key Up",  "key Tab", "text 5", "key Space"};
// Function and control keys that stay in the editor (no build, play or quit).
const std::array<const char*, 27> kCommandKeys = {
    "key F2",    "key Shift-F3", "key F4",    "key F5",    "key Ctrl-F5", "key F7",    "key F8",
    "key Shift-F8", "key Ctrl-F8", "key Alt-F8", "key F10",   "key Alt-T",   "key Alt-S", "key Alt-D",
    "key Alt-L", "key Ctrl-F",   "key Ctrl-P", "key Ctrl-L", "key Ctrl-E",  "key Ctrl-O", "key Ctrl-S",
    "key Alt-A", "key F1",       "key F3",    "key Ctrl-F3", "key Ctrl-F4", "key F2"};
// step picks from these two strings with the literal counts 9 and 20, which have to follow their
// lengths.
const char* const kMenuLetters = "IFWEMSADC";
const char* const kRowKeys = "1234567890BGHJKLNOPQ";

// Adds from 0 to most keys, so a question may stay open and meet the next step's input.
void answers(Rng& r, std::vector<std::string>& out, int most) {
    for (int n = pick(r, most + 1); n > 0; --n) out.push_back(pickOf(r, kAnswers));
}

// One roll from 0 to 99 is held against rising limits, so a branch's weight is its limit less the
// one before: 58 - 36 = 22 for an edit key. A branch can add several lines, so a script may be
// longer than its step count.
void step(Rng& r, std::vector<std::string>& out) {
    const int kind = pick(r, 100);
    if (kind < 20) {
        out.push_back("mouse " + point(r));
    } else if (kind < 30) {
        static const std::array<const char*, 5> buttons = {"", "", "", " right", " middle"};
        out.push_back("click " + point(r) + pickOf(r, buttons));
    } else if (kind < 36) {
        out.push_back("drag " + point(r) + " " + point(r) + (pick(r, 4) == 0 ? " right" : ""));
    } else if (kind < 58) {
        out.push_back(pickOf(r, kEditKeys));
    } else if (kind < 68) {
        // Insert and Delete in every edit mode, on whatever is under the pointer.
        out.push_back(pickOf(r, kModeKeys));
        out.push_back("mouse " + point(r));
        out.push_back(pick(r, 2) ? "key Insert" : "key Delete");
        answers(r, out, 1);
    } else if (kind < 74) {
        out.push_back(std::string("text ") + kRowKeys[pick(r, 20)]);
        answers(r, out, 2);
    } else if (kind < 81) {
        out.push_back(std::string("text ") + kMenuLetters[pick(r, 9)]);
        for (int n = pick(r, 3); n > 0; --n) out.push_back(pick(r, 2) ? "key Down" : "key Up");
        out.push_back(pick(r, 3) ? "key Enter" : "key Esc");
        answers(r, out, 2);
    } else if (kind < 90) {
        const std::string k = pickOf(r, kCommandKeys);
        out.push_back(k);
        if (k == "key Ctrl-F2" || k == "key Ctrl-F4") out.push_back("text MONKEY" + std::to_string(pick(r, 3)));
        answers(r, out, 3);
    } else if (kind < 94) {
        out.push_back("key Ctrl-G");
        out.push_back("text " + std::to_string(pick(r, 40)));
        out.push_back("key Enter");
    } else if (kind < 96) {
        out.push_back("key Ctrl-F2");
        out.push_back("text MONKEY" + std::to_string(pick(r, 3)));
        out.push_back("key Enter");
        answers(r, out, 1);
    } else {
        out.push_back("wait " + std::to_string(1 + pick(r, 3)));
    }
}

// A single quote cannot stand inside single quotes, so it is written as close, escaped quote,
// reopen: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first line of the report that names the fault, without the varying
// parts (addresses, process ids).
std::string signatureOf(const std::string& out) {
    // After a sanitizer line the scan goes on to the first stack frame with /editor/ in its path;
    // other error lines end it at once. No match gives an empty string, and runScript then goes by
    // the exit code.
    std::istringstream in(out);
    std::string line, frame, first;
    while (std::getline(in, line)) {
        const bool sanitizer = line.find("AddressSanitizer") != std::string::npos ||
                               line.find("LeakSanitizer") != std::string::npos ||
                               line.find("runtime error:") != std::string::npos;
        if (first.empty() && (sanitizer || line.rfind("ERROR:", 0) == 0 || line.find("DEBUG:em_map") != std::string::npos)) {
            first = line;
            // The fatal exit writes "ERROR:" and the message on the next line.
            if (first == "ERROR:" && std::getline(in, line)) first += " " + line;
            if (const std::size_t at = first.find("runtime error:"); at != std::string::npos) {
                const std::size_t file = first.rfind('/', at);
                if (file != std::string::npos) first = first.substr(file + 1);
            }
            if (const std::size_t a = first.find(" on address"); a != std::string::npos) first.erase(a);
            if (const std::size_t p = first.find("==="); p == 0) first.erase(0, first.find("ERROR"));
            if (!sanitizer) break;
        } else if (!first.empty() && frame.empty() && line.find(" in ") != std::string::npos &&
                   line.find("/editor/") != std::string::npos) {
            // A frame "#1 0x5f in draw() /src/editor/view.cpp:12:3" is cut after " in ", then at
            // its first space and last slash, giving "draw() view.cpp:12:3".
            frame = line.substr(line.find(" in ") + 4);
            if (const std::size_t sp = frame.find(' '); sp != std::string::npos) {
                const std::size_t slash = frame.rfind('/');
                frame = frame.substr(0, sp) + " " + (slash != std::string::npos ? frame.substr(slash + 1) : "");
            }
            break;
        }
    }
    return frame.empty() ? first : first + " | " + frame;
}

// Atomic so that threads running scripts at once get different directories; the process id in the
// name does the same between processes.
std::atomic<int> gRunNumber{0};

}  // namespace

std::vector<std::string> generateScript(std::uint32_t seed, int steps) {
    Rng r(seed);
    std::vector<std::string> out = {"wait 2"};
    for (int i = 0; i < steps; ++i) step(r, out);
    return out;
}

bool Workspace::prepare(const fs::path& bin, const fs::path& dataSources, std::string& error) {
    const fs::path freedoom = "/usr/share/games/doom/freedoom2.wad";
    if (!fs::exists(freedoom)) {
        error = "Freedoom is not installed (" + freedoom.string() + ")";
        return false;
    }
    binDir = bin;
    std::error_code ec;
    // Wipes whatever dir held. The Freedoom test comes first, so a missing game leaves an old
    // workspace alone. The file calls below that take no ec throw on failure instead of returning
    // false.
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "game");
    fs::create_directories(dir / "data");
    fs::create_symlink(freedoom, dir / "game" / "DOOM2.WAD");
    for (const auto& e : fs::directory_iterator(dataSources)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name.find("make") != std::string::npos || name.find("Make") != std::string::npos)
            continue;
        fs::copy_file(e.path(), dir / "data" / name, fs::copy_options::overwrite_existing);
    }
    // The shell changes directory first, so a relative bin would be looked up inside dir. The
    // rebuild starts only if cfgset succeeds, and its empty standard input keeps it from waiting
    // for a key.
    const std::string cmd = "cd " + shellQuote(dir.string()) + " && " + shellQuote((bin / "cfgset").string()) +
                            " TARVO.CFG gameEngine=2 gameDirectory=game dataDirectory=data pwadDirectory=. "
                            "timedSaveMinutes=0 gameExecutable=/bin/true > prepare.log 2>&1 && " +
                            shellQuote((bin / "tarvocfg").string()) + " REBUILD TARVO.CFG >> prepare.log 2>&1 < /dev/null";
    if (!run(cmd)) {
        error = "the data set could not be built: " + slurp(dir / "prepare.log");
        return false;
    }
    return writeFixtures(dir, error);
}

// The map changes with each seed, the setting after a full round of maps. With four maps, seed 5
// gives names[1] and settings[1], DANGLING.WAD with TARVO_CONVMEM=90000; seed 12 repeats seed 0.
Start startFor(std::uint32_t seed) {
    static const char* const settings[3] = {"", "TARVO_CONVMEM=90000", "TARVO_XMS_KB=0"};
    const auto& names = fixtureNames();
    return {names[seed % names.size()], settings[(seed / names.size()) % 3]};
}

Outcome runScript(const Workspace& ws, const Start& start, const std::vector<std::string>& lines,
                  int timeoutSeconds) {
    const std::string& fixture = start.fixture;
    const fs::path rd = ws.dir / "runs" / (std::to_string(getpid()) + "-" + std::to_string(gRunNumber++));
    std::error_code ec;
    fs::remove_all(rd, ec);
    fs::create_directories(rd);
    // A relative link target would resolve from rd, hence absolute. The runs share game and data,
    // while the configuration and map are copied so that writes to them stay in this run's
    // directory.
    fs::create_directory_symlink(fs::absolute(ws.dir / "game"), rd / "game");
    fs::create_directory_symlink(fs::absolute(ws.dir / "data"), rd / "data");
    for (const char* f : {"TARVO.CFG", "TARVO.PAL"}) fs::copy_file(ws.dir / f, rd / f, ec);
    fs::copy_file(ws.dir / fixture, rd / fixture);
    {
        std::ofstream s(rd / "script.txt");
        for (const auto& l : lines) s << l << "\n";
    }
    // start.env goes in unquoted for the shell to split, so it must be plain NAME=value words.
    const std::string cmd = "cd " + shellQuote(rd.string()) +
                            " && env -u COMSPEC TARVO_VIDEO=headless TARVO_SCRIPT=script.txt " + start.env + " "
                            "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 timeout -s KILL " +
                            std::to_string(timeoutSeconds) + " " + shellQuote((ws.binDir / "tarvo").string()) + " " +
                            shellQuote(fixture) + " > out.txt 2>&1 < /dev/null";
    const int status = std::system(cmd.c_str());
    Outcome o;
    o.output = slurp(rd / "out.txt");
    // A signal becomes 128 plus its number, as in shells, so SIGKILL (9) gives 137 either way.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.signature = signatureOf(o.output);
    // A hang replaces whatever signature the output gave. The exit code counts only when there is
    // none, yet a report in the output is a fault even with exit code 0.
    if (code == 137 || code == 124) o.signature = "hang: no end within " + std::to_string(timeoutSeconds) + " s";
    else if (o.signature.empty() && code != 0) o.signature = "exit code " + std::to_string(code);
    o.fault = !o.signature.empty();
    // A failing run keeps its directory, with script.txt and out.txt. remove_all deletes the links
    // themselves and does not follow them into the shared game and data.
    if (!o.fault) fs::remove_all(rd, ec);
    return o;
}

// Chunks halve from half the script down to one line: 9 lines are tried with 4, then 2, then 1
// removed. The input itself is not tested first, so the caller must already know that it fails.
std::vector<std::string> shrink(std::vector<std::string> lines,
                                const std::function<bool(const std::vector<std::string>&)>& stillFails,
                                int budget) {
    // The first line (the start-up wait) stays.
    for (std::size_t chunk = lines.size() / 2; chunk >= 1 && budget > 0; chunk /= 2) {
        for (std::size_t at = 1; at < lines.size() && budget > 0;) {
            std::vector<std::string> tryLines(lines.begin(), lines.begin() + static_cast<long>(at));
            const std::size_t end = std::min(lines.size(), at + chunk);
            tryLines.insert(tryLines.end(), lines.begin() + static_cast<long>(end), lines.end());
            --budget;
            // After a removal at stays, because the following lines have moved up to it; otherwise
            // the chunk is needed and at moves past it.
            if (stillFails(tryLines)) lines = std::move(tryLines);
            else at = end;
        }
    }
    return lines;
}

std::string keptScript(const Start& start, const std::vector<std::string>& lines, const std::string& note) {
    std::string out = "# fixture: " + start.fixture + "\n";
    if (!start.env.empty()) out += "# env: " + start.env + "\n";
    std::istringstream in(note);
    // Each line of the note gets its own mark, or its second line would be read back as script.
    for (std::string l; std::getline(in, l);) out += "# " + l + "\n";
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// A bad first line leaves start and lines untouched; an empty fixture name also gives false, but
// after both have been overwritten.
bool readKeptScript(const fs::path& file, Start& start, std::vector<std::string>& lines) {
    std::ifstream in(file);
    std::string l;
    if (!std::getline(in, l) || l.rfind("# fixture: ", 0) != 0) return false;
    start = Start{l.substr(11), ""};
    lines.clear();
    while (std::getline(in, l)) {
        if (l.rfind("# env: ", 0) == 0) start.env = l.substr(7);
        else if (!l.empty() && l[0] != '#') lines.push_back(l);
    }
    return !start.fixture.empty();
}

}  // namespace monkey
