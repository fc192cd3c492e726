/*
 * Runs other programs as a DOS parent would, with DOS names and error codes mapped onto POSIX. run
 * takes a shell's /C command and either starts the named program directly or hands the text to the
 * shell with -c; other calls go on to runArgs. locate turns a name into a file or an error, and
 * spawnAndWait starts that file and blocks until it ends. A failure to start comes back in
 * dosError, the child's end in exitCode. findProgram shares locate, so it can be asked beforehand.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dosfs.h"

extern char** environ;

namespace platform::process {
namespace {

std::string upperCopy(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

std::string lowerCopy(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return u;
}

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
    // Only s is folded, so the suffix must be given in upper case.
    return s.size() >= suffix.size() && upperCopy(s.substr(s.size() - suffix.size())) == suffix;
}

std::string_view baseName(std::string_view p) {
    // The colon counts as a separator, so "C:TARVO.EXE" gives "TARVO.EXE".
    auto slash = p.find_last_of("/\\:");
    return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

// The programs of the suite, reached as NAME.EXE from batch files and the
// editor, and installed side by side.
bool isSuiteProgram(std::string_view name) {
    static const char* kNames[] = {"tarvo",   "tarvosys", "tarvocfg", "korvex",
                                   "mapconv", "tarvoflg", "keypush",  "vidreset"};
    std::string n = lowerCopy(name);
    for (const char* k : kNames)
        if (n == k) return true;
    return false;
}

bool isExecutableFile(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// DOS error of a program path that cannot be run.
int missingError(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return dosfs::kAccessDenied;  // there, but not runnable
    // DOS tells a missing directory from a missing file, so the parent is looked at: "/maps" for
    // "/maps/x", "/" for "/x", "." for "x".
    auto slash = path.find_last_of('/');
    std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dosfs::kPathNotFound;
    return dosfs::kFileNotFound;
}

// Where a program name leads: the suite's own programs beside this one, a
// path (found case-insensitively), or a bare name in the current directory
// and then on PATH.
struct Target {
    std::string path;
    bool script = false;  // a batch file: run by /bin/sh
    int error = 0;
};

// The first case that fits decides, even when it ends in an error: a suite name that is not
// installed is not looked for on PATH. The directory given with a suite name is dropped, so
// "C:\GAMES\TARVO.EXE" leads to tarvo beside this program.
Target locate(std::string_view program) {
    Target t;
    std::string_view base = baseName(program);
    if ((endsWithNoCase(base, ".EXE") || endsWithNoCase(base, ".COM")) &&
        isSuiteProgram(base.substr(0, base.size() - 4))) {
        t.path = selfDirectory() + "/" + lowerCopy(base.substr(0, base.size() - 4));
        if (!isExecutableFile(t.path)) t.error = missingError(t.path);
        return t;
    }
    if (endsWithNoCase(base, ".BAT")) {
        // /bin/sh reads the file, so it must exist as a regular file but needs no execute
        // permission.
        t.script = true;
        t.path = dosfs::resolve(program);
        struct stat st;
        if (::stat(t.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) t.error = missingError(t.path);
        return t;
    }
    const bool hasDir = program.find_first_of("/\\:") != std::string_view::npos;
    if (hasDir) {
        t.path = dosfs::resolve(program);
        if (!isExecutableFile(t.path)) t.error = missingError(t.path);
        return t;
    }
    std::string local = dosfs::resolve(program);
    if (local.find('/') == std::string::npos) local = "./" + local;
    if (isExecutableFile(local)) {
        t.path = local;
        return t;
    }
    const char* pathEnv = std::getenv("PATH");
    std::string paths = pathEnv ? pathEnv : "/usr/local/bin:/usr/bin:/bin:/usr/games";
    std::size_t pos = 0;
    // The <= lets an empty last entry count: for "/bin:" pos ends at 5, the size, and the current
    // directory is tried. An empty PATH likewise gives one try there.
    while (pos <= paths.size()) {
        std::size_t colon = paths.find(':', pos);
        if (colon == std::string::npos) colon = paths.size();
        std::string dir = paths.substr(pos, colon - pos);
        pos = colon + 1;
        if (dir.empty()) dir = ".";
        std::string cand = dir + "/" + std::string(program);
        if (isExecutableFile(cand)) {
            t.path = cand;
            return t;
        }
    }
    t.error = dosfs::kFileNotFound;
    return t;
}

bool isCommandProcessor(std::string_view program) {
    if (program.empty()) return false;
    if (program == comspec()) return true;
    // COMSPEC may differ between the program that wrote a command and the one
    // that runs it; any POSIX shell or DOS's own name is the command processor.
    std::string b = upperCopy(baseName(program));
    return b == "COMMAND.COM" || b == "CMD.EXE" || b == "SH" || b == "BASH" || b == "DASH" ||
           b == "ZSH" || b == "KSH";
}

// The first word of a command line as the shell would take it (quotes
// removed), and where the rest begins.
std::string firstWord(std::string_view line, std::size_t& rest) {
    std::string w;
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
        char q = line[i];
        if (q == '\'' || q == '"') {
            std::size_t end = line.find(q, i + 1);
            if (end == std::string_view::npos) end = line.size();
            // A quoted part joins the word around it, so "MY MAPS"\GO.BAT is one word; an unclosed
            // quote runs to the end.
            w.append(line.substr(i + 1, end - i - 1));
            // rest must not pass the end of the line, as substr in translateCommand would throw.
            i = end == line.size() ? end : end + 1;
        } else {
            w += q;
            ++i;
        }
    }
    rest = i;
    return w;
}

// A backslash alone is enough, since a shell would take it as an escape and lose the path.
bool isDosProgramName(std::string_view word) {
    std::string_view base = baseName(word);
    return endsWithNoCase(base, ".BAT") || endsWithNoCase(base, ".EXE") || endsWithNoCase(base, ".COM") ||
           word.find('\\') != std::string_view::npos;
}

// The words of a command line the way the command processor of DOS saw them:
// quotes group (single or double), a quote written the shell's way (\')
// stands for itself, and '$', '`' and other backslashes are plain characters.
// False when the line uses redirection or other shell syntax.
bool plainWords(std::string_view line, std::vector<std::string>& words) {
    // On false the list may hold the words read so far, so the result must be checked before it is
    // used.
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string w;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            char c = line[i];
            // Tested before the quotes, or the quote after the backslash would open a group.
            if (c == '\\' && i + 1 < line.size() && line[i + 1] == '\'') {
                w += '\'';
                i += 2;
            } else if (c == '\'' || c == '"') {
                std::size_t end = line.find(c, i + 1);
                if (end == std::string_view::npos) return false;
                w.append(line.substr(i + 1, end - i - 1));
                i = end + 1;
            } else if (std::strchr("|&;<>()\n", c)) {
                // strchr also matches the terminating NUL, so a NUL in the line is refused too.
                return false;
            } else {
                w += c;
                ++i;
            }
        }
        words.push_back(std::move(w));
    }
    return true;
}

// A command for the shell whose first word is a DOS program name: batch
// files and the suite's programs become what runs them here; the rest of the
// line is the shell's to read.
std::string translateCommand(std::string_view line) {
    std::size_t rest = 0;
    std::string word = firstWord(line, rest);
    if (word.empty()) return std::string(line);
    if (!isDosProgramName(word)) return std::string(line);
    Target t = locate(word);
    if (t.error != 0) return std::string(line);  // the shell reports it
    // Only the first word is replaced: TARVO.EXE a > out becomes the quoted path followed by " a >
    // out", and the shell does the redirection.
    std::string head = t.script ? "/bin/sh " + shellQuote(t.path) : shellQuote(t.path);
    return head + std::string(line.substr(rest));
}

RunResult spawnAndWait(const std::string& path, const std::vector<std::string>& args) {
    RunResult r;
    // argv borrows the characters of path and args, which live until the spawn is over. path
    // serves as argv[0] too, so args holds the arguments alone.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // Children find the suite's programs by name.
    std::string self = selfDirectory();
    std::vector<std::string> env;
    bool pathSet = false;
    for (char** e = environ; e && *e; ++e) {
        std::string_view v(*e);
        if (v.substr(0, 5) == "PATH=") {
            // Put in front so that the suite's programs win over others of the same name; this
            // process's own PATH stays as it is.
            env.push_back("PATH=" + self + ":" + std::string(v.substr(5)));
            pathSet = true;
        } else {
            env.emplace_back(v);
        }
    }
    if (!pathSet) env.push_back("PATH=" + self + ":/usr/local/bin:/usr/bin:/bin:/usr/games");
    std::vector<char*> envp;
    // Pointers are taken once env is complete, since growing the vector can move its strings.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Output still buffered here would otherwise appear after the child's.
    std::fflush(nullptr);
    // Like the DOS parent, the launcher waits through the child's Ctrl-C.
    struct sigaction ign{}, oldInt{}, oldQuit{};
    // Ignored before the spawn, so there is no moment in which Ctrl-C ends the parent and leaves
    // the child. The old handlers come back after a failed spawn or after the wait.
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGINT, &ign, &oldInt);
    ::sigaction(SIGQUIT, &ign, &oldQuit);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t def;
    sigemptyset(&def);
    // An ignored signal stays ignored across exec; without this reset the child would not react to
    // Ctrl-C.
    sigaddset(&def, SIGINT);
    sigaddset(&def, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &def);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int err = ::posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        ::sigaction(SIGINT, &oldInt, nullptr);
        ::sigaction(SIGQUIT, &oldQuit, nullptr);
        // ENOENT is looked into once more to tell directory from file. A script whose interpreter
        // is missing also gives it, and comes out as access denied because the file itself exists.
        r.dosError = err == ENOENT ? missingError(path) : dosfs::dosErrorFromErrno(err);
        return r;
    }
    int status = 0;
    pid_t w;
    do {
        w = ::waitpid(pid, &status, 0);
    } while (w < 0 && errno == EINTR);
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    if (w < 0) {
        r.dosError = dosfs::kGeneralFailure;
        return r;
    }
    // A signal is reported as shells do: SIGKILL, 9, gives 137.
    if (WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.exitCode = 128 + WTERMSIG(status);
    return r;
}

}  // namespace

// Only double quotes group, and they may sit inside a word: -f "MY MAP" a"b c" gives -f, MY MAP
// and ab c. An empty pair gives an empty argument, and an unclosed quote runs to the end.
std::vector<std::string> splitParams(std::string_view params) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < params.size()) {
        while (i < params.size() && (params[i] == ' ' || params[i] == '\t')) ++i;
        if (i >= params.size()) break;
        std::string arg;
        while (i < params.size() && params[i] != ' ' && params[i] != '\t') {
            if (params[i] == '"') {
                std::size_t end = params.find('"', i + 1);
                if (end == std::string_view::npos) end = params.size();
                arg.append(params.substr(i + 1, end - i - 1));
                i = end == params.size() ? end : end + 1;
            } else {
                arg += params[i++];
            }
        }
        out.push_back(std::move(arg));
    }
    return out;
}

RunResult run(std::string_view program, std::string_view params) {
    if (isCommandProcessor(program)) {
        // DOS's own name for it means whatever COMSPEC names here.
        std::string b = upperCopy(baseName(program));
        std::string shell = (b == "COMMAND.COM" || b == "CMD.EXE") ? comspec() : std::string(program);
        std::size_t i = 0;
        while (i < params.size() && params[i] == ' ') ++i;
        std::string_view p = params.substr(i);
        // /C must stand alone: "/C DIR" is a command, while "/CONFIG" is passed on as an ordinary
        // parameter.
        if (p.size() >= 2 && p[0] == '/' && (p[1] == 'C' || p[1] == 'c') &&
            (p.size() == 2 || p[2] == ' ')) {
            std::string_view cmd = p.substr(2);
            if (!cmd.empty() && cmd[0] == ' ') cmd.remove_prefix(1);
            Target sh = locate(shell);
            if (sh.error) return RunResult{sh.error, 0};
            // A DOS program with plain arguments runs directly, so that its
            // words ("$SHELL", "C:\\MAPS\\MY.WAD") reach it as written.
            std::vector<std::string> words;
            if (plainWords(cmd, words) && !words.empty() && isDosProgramName(words[0])) {
                Target t = locate(words[0]);
                // A program not found is left to the shell, which prints its message and sets the
                // exit code.
                if (t.error == 0) {
                    std::vector<std::string> args(words.begin() + 1, words.end());
                    if (!t.script) return spawnAndWait(t.path, args);
                    args.insert(args.begin(), t.path);
                    return spawnAndWait("/bin/sh", args);
                }
            }
            return spawnAndWait(sh.path, {"-c", translateCommand(cmd)});
        }
        return runArgs(shell, splitParams(params));
    }
    return runArgs(program, splitParams(params));
}

// args go into the argument vector unchanged, with no shell splitting them, so spaces and quotes
// need no escaping.
RunResult runArgs(std::string_view program, const std::vector<std::string>& args) {
    if (program.empty()) return RunResult{dosfs::kFileNotFound, 0};
    Target t = locate(program);
    if (t.error) return RunResult{t.error, 0};
    if (t.script) {
        std::vector<std::string> a;
        a.reserve(args.size() + 1);
        a.push_back(t.path);
        a.insert(a.end(), args.begin(), args.end());
        return spawnAndWait("/bin/sh", a);
    }
    return spawnAndWait(t.path, args);
}

int findProgram(std::string_view program) {
    if (program.empty()) return dosfs::kFileNotFound;
    return locate(program).error;
}

// Inside single quotes the shell reads no character specially except the quote itself, so that one
// is closed, escaped and reopened: it's becomes 'it'\''s'. An empty argument becomes '' so that it
// stays a word.
std::string shellQuote(std::string_view arg) {
    bool plain = !arg.empty();
    for (char c : arg) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  std::strchr("_./:=@%+,-", c) != nullptr;
        // The NUL test is needed because strchr matches the terminator.
        if (!ok || c == '\0') {
            plain = false;
            break;
        }
    }
    if (plain) return std::string(arg);
    std::string out = "'";
    for (char c : arg) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

std::string comspec() {
    std::string c = environment("COMSPEC");
    return c.empty() ? std::string("/bin/sh") : c;
}

std::string environment(const char* name) {
    // Unset, empty and a null name look the same to the caller, and comspec relies on it for its
    // default.
    const char* v = name ? std::getenv(name) : nullptr;
    return v ? std::string(v) : std::string();
}

std::string selfDirectory() {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    // Without a readable /proc link the current directory stands in.
    if (n <= 0) return ".";
    std::string p(buf.data(), static_cast<std::size_t>(n));
    auto slash = p.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
}

int processId() { return static_cast<int>(::getpid()); }

}  // namespace platform::process
