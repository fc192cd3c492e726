/*
 * Carries out an installation file made of KEY=value lines. Reader goes through the lines in
 * order, changes the session's record and add list at once, and collects directories and files in
 * a Plan. install() touches the disk only after the last line was accepted: directories first,
 * then files, then the add list. A failure returns false with a message in `error`, and the
 * session keeps the changes made up to that line. The configuration record itself is not written
 * here.
 */
#include "config/install.h"

#include <filesystem>
#include <vector>

#include "config/detect.h"
#include "platform/dosfs.h"
#include "platform/process.h"

namespace tarvocfg {
namespace {

namespace dosfs = platform::dosfs;
namespace fs = std::filesystem;

// Drops every '\r', so DOS and Unix line ends read alike. Blank lines are kept, since they may
// belong to a MAKEFILE= body, and a last line without '\n' still counts.
std::vector<std::string> linesOf(const std::vector<std::byte>& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (std::byte b : bytes) {
        const char c = static_cast<char>(b);
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Accepts both slashes and skips empty parts: "a//b\c/" gives a, b, c. A leading slash is lost, so
// a caller that cares about absolute paths must test for them first.
std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// Everything the file asks for, gathered before anything is written.
struct Plan {
    struct File {
        std::string name;
        std::string text;
    };
    std::vector<File> files;
    // The message is composed while reading, because data and PWAD directories word it
    // differently.
    std::vector<std::pair<std::string, std::string>> directories;  // path, message on failure
};

// Looks by relative name first, then beside the running program, so either place is enough.
bool tarvoDirectory() {
    if (dosfs::exists("TARVOSYS.EXE") || dosfs::exists("tarvosys")) return true;
    // An installed suite keeps its programs together: the editor beside us.
    return fs::exists(fs::path(platform::process::selfDirectory()) / "tarvosys");
}

// Creates each part of the path in turn, entering none of them.
bool createDirectories(const std::string& path) {
    // For "a/b/c" this grows to "a", "a/b" and "a/b/c". Parts that exist are passed over; those
    // made before a failure stay.
    std::string sofar;
    for (const std::string& part : components(path)) {
        sofar = sofar.empty() ? part : sofar + "/" + part;
        if (dosfs::isDirectory(sofar)) continue;
        if (dosfs::makeDirectory(sofar) != 0) return false;
    }
    return true;
}

// Holds references and a view into install()'s arguments, so it must not outlive that call.
class Reader {
public:
    Reader(Session& s, std::string_view insName, const InstallOutput& out)
        : s_(s), insName_(insName), out_(out) {}

    bool read(const std::vector<std::string>& lines, Plan& plan, std::string& error) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const std::size_t eq = line.find('=');
            // The blank test comes first: it stops an empty line before line[0] is looked at. A
            // comment needs its ';' in the first column.
            if (line.find_first_not_of(' ') == std::string::npos || line[0] == ';') continue;
            if (eq == std::string::npos) return fail(error, "Bad line in installation file: " + line);
            // The key keeps its '=' and is upper-cased; the split is at the first '=', so the
            // value may contain more. "gamever=2" gives "GAMEVER=" and "2". Blanks are not
            // trimmed.
            const std::string key = upperCase(line.substr(0, eq + 1));
            const std::string value = line.substr(eq + 1);
            if (key == "MAKEFILE=") {
                if (!makeFile(lines, i, value, plan, error)) return false;
            } else if (!step(key, value, line, plan, error)) {
                return false;
            }
        }
        return true;
    }

private:
    // Always returns false, so a caller can set the message and leave in one statement.
    static bool fail(std::string& error, std::string message) {
        error = std::move(message);
        return false;
    }

    bool fits(const std::string& value, const std::string& line, std::string& error) {
        return value.size() <= kMaxPath || fail(error, "Value too long in installation file: " + line);
    }

    // `i` is the loop index of read(). It enters on the MAKEFILE= line and leaves on the ENDFILE
    // line, so the body is never taken for keys.
    bool makeFile(const std::vector<std::string>& lines, std::size_t& i, const std::string& value, Plan& plan,
                  std::string& error) {
        if (!staysInside(value)) return fail(error, "Unable to create file: " + value);
        Plan::File f{value, {}};
        for (++i; i < lines.size(); ++i) {
            // The word ends the body wherever it stands in a line, in capitals only.
            if (lines[i].find("ENDFILE") != std::string::npos) {
                plan.files.push_back(std::move(f));
                return true;
            }
            f.text += lines[i] + "\n";
        }
        return fail(error, "Incomplete installation file: " + std::string(insName_));
    }

    // The hit, or "" with `error` set: not on the disk, or the person stopped the search.
    std::string search(const std::string& what, const std::string& value, std::string& error) {
        out_.line(what + value + "...");
        bool stopped = false;
        const std::string hit = searchWithStatus(s_, value, 1, SearchKind::File, &stopped);
        if (hit.empty()) error = (stopped ? "Search stopped: " : "File not found on disk: ") + value;
        return hit;
    }

    // The order of lines in the file matters: GAMEEXE= is looked up in the game directory set so
    // far, so SGAMEDIR= has to come before it.
    bool step(const std::string& key, const std::string& value, const std::string& line, Plan& plan,
              std::string& error) {
        tarvo::ConfigRecord& c = s_.config;
        if (key == "SADDFILE=") {
            const std::string hit = search("Searching for ADD PWAD:", value, error);
            if (hit.empty()) return false;
            if (static_cast<int>(s_.addList.size()) >= kMaxAddWads) return fail(error, "Exceeded maximum ADD WADs.");
            const std::string stored = storedPath(hit);
            if (stored.empty()) return fail(error, "Value too long in installation file: " + hit);
            s_.addList.push_back(stored);
        } else if (key == "SGAMEDIR=") {
            const std::string hit = search("Searching for game:", value, error);
            if (hit.empty()) return false;
            const std::string dir = storedPath(parentDirectory(hit));
            if (dir.empty()) return fail(error, "Value too long in installation file: " + hit);
            c.gameDirectory.assign(dir);
            // Only fills an empty field: an earlier PWADDIR= is kept and a later one replaces
            // this.
            if (c.pwadDirectory.str().empty()) c.pwadDirectory.assign(dir);
        } else if (key == "GAMEVER=") {
            // Only the first character counts, so "heretic" gives 'H'. An empty value becomes ' ',
            // which matches no engine and is refused.
            const char v = value.empty() ? ' ' : static_cast<char>(upperCase(value.substr(0, 1))[0]);
            const int engine = v == '1' ? tarvo::kEngineDoom : v == '2' ? tarvo::kEngineDoom2
                             : v == 'H' ? tarvo::kEngineHeretic : -1;
            if (engine < 0) return fail(error, "Unsupported game engine: \"" + value + "\"");
            c.gameEngine = static_cast<std::uint8_t>(engine);
            tarvo::setGameTextures(c, engine);
        } else if (key == "GAMEEXE=") {
            // The joined path serves for the check only; the record gets the value as written.
            const std::string path = value.empty() || value[0] == '/' ? value : joinPath(c.gameDirectory.str(), value);
            if (value.empty() || !dosfs::exists(path) || dosfs::isDirectory(path))
                return fail(error, "Missing game executable: " + path);
            if (!fits(value, line, error)) return false;
            c.gameExecutable.assign(value);
        } else if (key == "SGAMEEXE=") {
            const std::string hit = search("Searching for game executable:", value, error);
            if (hit.empty()) return false;
            const std::string stored = storedPath(hit);
            if (stored.empty()) return fail(error, "Value too long in installation file: " + hit);
            c.gameExecutable.assign(stored);
        } else if (key == "IDATADIR=" || key == "PWADDIR=") {
            const bool data = key == "IDATADIR=";
            const std::string failure =
                (data ? "Unable to create data directory: " : "Unable to create PWAD directory: ") + value;
            // Checked before the path enters the plan, so a refused one fails while nothing has
            // been created yet.
            if (!staysInside(value)) return fail(error, failure);
            if (!fits(value, line, error)) return false;
            plan.directories.emplace_back(value, failure);
            (data ? c.dataDirectory : c.pwadDirectory).assign(value);
        } else {
            return fail(error, "Bad line in installation file: " + line);
        }
        return true;
    }

    Session& s_;
    std::string_view insName_;
    const InstallOutput& out_;
};

}  // namespace

// Accepts relative paths without a colon, a ".." part or a symbolic link on the way. Each prefix
// is tested: "a/b" looks at "a" and then "a/b". Parts that do not exist yet pass, since the caller
// is about to create them.
bool staysInside(std::string_view path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string_view::npos) return false;
    std::string sofar;
    for (const std::string& part : components(path)) {
        if (part == "..") return false;
        sofar = sofar.empty() ? part : sofar + "/" + part;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(dosfs::resolve(sofar), ec))) return false;
    }
    return !sofar.empty();
}

// The list is cleared first, so an unreadable file leaves it empty. Names beyond kMaxAddWads are
// dropped without a message.
void readAddList(std::string_view addFile, std::vector<std::string>& list) {
    list.clear();
    std::vector<std::byte> bytes;
    if (dosfs::readFile(addFile, bytes) != 0) return;
    for (const std::string& line : linesOf(bytes))
        if (!line.empty() && static_cast<int>(list.size()) < kMaxAddWads) list.push_back(line);
}

// An empty list is stored as no file at all: an existing one is removed, and having none counts as
// success (0).
int writeAddList(std::string_view addFile, const std::vector<std::string>& list) {
    if (list.empty()) return dosfs::exists(addFile) ? dosfs::removeFile(addFile) : 0;
    std::string text;
    for (const std::string& name : list) text += name + "\n";
    return dosfs::replaceFile(addFile, std::as_bytes(std::span(text.data(), text.size())));
}

bool install(Session& s, std::string_view insName, const InstallOutput& out, std::string& error) {
    if (!tarvoDirectory()) {
        error = "Must install from the Tarvo directory.";
        return false;
    }
    // Set before the lines are read, so that an IDATADIR= line can replace it.
    s.config.dataDirectory.assign(storedPath(dosfs::currentDirectory()));
    std::vector<std::byte> bytes;
    if (dosfs::readFile(insName, bytes) != 0) {
        error = "Installation file not found: " + std::string(insName);
        return false;
    }
    Plan plan;
    Reader reader(s, insName, out);
    if (!reader.read(linesOf(bytes), plan, error)) return false;

    // Directories come before files because a MAKEFILE= name may lie in one of them.
    for (const auto& [path, failure] : plan.directories)
        if (!createDirectories(path)) {
            error = failure;
            return false;
        }
    for (const Plan::File& f : plan.files) {
        out.line("Creating " + f.name + "...");
        if (dosfs::replaceFile(f.name, std::as_bytes(std::span(f.text.data(), f.text.size()))) != 0) {
            error = "Unable to create file: " + f.name;
            return false;
        }
        out.line("Done.");
    }
    // The empty case is skipped here because writeAddList() would then remove an add file already
    // on disk.
    if (!s.addList.empty() && writeAddList(tarvo::addFileName(s.configName), s.addList) != 0) {
        error = "Unable to create file: " + tarvo::addFileName(s.configName);
        return false;
    }
    s.rebuild = true;
    return true;
}

}  // namespace tarvocfg
