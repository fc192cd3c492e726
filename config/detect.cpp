/*
 * Checks the directories, program, parameters and PWAD that a user types, and looks for an
 * installed game by disk search or along a search list. Results go into the Session's config, and
 * the returned Entry says whether the input was accepted or carries a message. detectGame is the
 * shared step: it reads config.gameDirectory, so callers store the directory first and put back a
 * saved config when no IWAD is there. Paths found by searching pass through storedPath, which
 * shortens them where it can and enforces kMaxPath.
 */
#include "config/detect.h"

#include <filesystem>
#include <vector>

#include "platform/dosfs.h"

namespace tarvocfg {
namespace {

namespace dosfs = platform::dosfs;
namespace fs = std::filesystem;

std::string trimmed(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return std::string(t);
}

// A dot counts only after the last separator, so "../doom" has no extension and ".EXE" or ".WAD"
// may still be added to it.
bool hasExtension(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

// Just the name is converted to capitals, so the tail has to be passed in capitals.
bool endsWith(std::string_view name, std::string_view tail) {
    return name.size() >= tail.size() && upperCase(name.substr(name.size() - tail.size())) == tail;
}

bool isExecutableFile(std::string_view dosPath) {
    std::error_code ec;
    const fs::path p = dosfs::resolve(dosPath);
    if (!fs::is_regular_file(p, ec)) return false;
    // One execute bit of any class is enough; whether the current user may run the file is not
    // tested.
    const fs::perms x = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    return (fs::status(p, ec).permissions() & x) != fs::perms::none;
}

Entry rejected(std::string message) { return Entry{false, std::move(message)}; }
Entry accepted(std::string message = {}) { return Entry{true, std::move(message)}; }

Entry fitted(std::string_view path, std::string& out) {
    out = storedPath(path);
    // storedPath turns an empty path into ".", so an empty result can mean nothing but a path over
    // the limit.
    if (out.empty()) return rejected("Path too long: " + std::string(path));
    return accepted();
}

}  // namespace

// Changes ASCII letters and leaves all other bytes alone, so the result does not depend on the
// locale and positions match those in the original text.
std::string upperCase(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

std::string labelGameName(int engine) {
    switch (engine) {
    case tarvo::kEngineDoom: return "DOOM";
    case tarvo::kEngineDoom2: return "DOOM2";
    case tarvo::kEngineHeretic: return "HERETIC";
    default: return "Game";
    }
}

std::string joinPath(std::string_view directory, std::string_view name) {
    // No prefix for the current directory, so "." and "DOOM.WAD" give plain "DOOM.WAD".
    if (directory.empty() || directory == ".") return std::string(name);
    std::string p(directory);
    if (p.back() != '/' && p.back() != '\\') p += '/';
    return p + std::string(name);
}

std::string parentDirectory(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    // A bare name lies in the current directory, and "/DOOM.WAD" has to give "/" rather than an
    // empty string.
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

// Makes an absolute path relative when it lies in or below the current directory: from /home/g,
// /home/g/wads becomes "wads". Returns an empty string if the result is longer than kMaxPath.
std::string storedPath(std::string_view path) {
    std::string p(path);
    if (!p.empty() && p[0] == '/') {
        const fs::path here = fs::path(dosfs::currentDirectory()).lexically_normal();
        const fs::path rel = fs::path(p).lexically_normal().lexically_relative(here);
        // A first component of ".." means the path lies outside the current directory, and the
        // absolute form is kept.
        if (!rel.empty() && *rel.begin() != "..") p = rel.string();
    }
    if (p.empty()) p = ".";
    return p.size() <= kMaxPath ? p : std::string();
}

Entry normaliseDirectory(std::string_view typed, bool emptyIsCurrent, std::string& out) {
    std::string d = trimmed(typed);
    // Brings the text to one spelling before it is checked, so that "wads\\doom\" ends up as
    // "wads/doom". A lone "/" survives the trimming of trailing slashes.
    for (char& c : d)
        if (c == '\\') c = '/';
    // Removes one slash at a time and searches again, so longer runs shrink to a single slash too.
    for (std::size_t at; (at = d.find("//")) != std::string::npos;) d.erase(at, 1);
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    if (d.empty()) {
        if (!emptyIsCurrent) return rejected("Invalid directory");
        const std::string here = dosfs::currentDirectory();
        // A current directory too long to store is written as ".", which names the same place.
        d = here.size() <= kMaxPath ? here : std::string(".");
    }
    if (!dosfs::isDirectory(d)) return rejected("Invalid directory");
    // Written on success alone; after a rejection the caller's string is unchanged.
    out = d;
    return accepted();
}

int detectGame(Session& s) {
    struct Iwad {
        const char* name;
        int engine;
        const char* status;
    };
    // The order decides when a directory holds several IWADs: DOOM2.WAD wins over DOOM.WAD, and
    // that over HERETIC.WAD.
    static constexpr Iwad kIwads[] = {{"DOOM2.WAD", tarvo::kEngineDoom2, "Using DOOM II data set."},
                                      {"DOOM.WAD", tarvo::kEngineDoom, "Using DOOM I data set."},
                                      {"HERETIC.WAD", tarvo::kEngineHeretic, "Using HERETIC data set."}};
    s.rebuild = true;
    const std::string dir = s.config.gameDirectory.str();
    for (const Iwad& i : kIwads) {
        const std::string path = joinPath(dir, i.name);
        // A directory that happens to bear an IWAD's name is passed over.
        if (!dosfs::exists(path) || dosfs::isDirectory(path)) continue;
        s.config.gameEngine = static_cast<std::uint8_t>(i.engine);
        tarvo::setGameTextures(s.config, i.engine);
        s.config.gameExecutable.assign(labelGameName(i.engine) + ".EXE");
        s.status(i.status);
        return i.engine;
    }
    s.config.gameEngine = tarvo::kEngineNone;
    return tarvo::kEngineNone;
}

Entry enterGameDirectory(Session& s, std::string_view typed) {
    std::string dir;
    Entry e = normaliseDirectory(typed, true, dir);
    if (!e.accepted) return e;
    // detectGame takes the directory from the config, so the new one has to be stored before it is
    // known to be good. This copy undoes that.
    const tarvo::ConfigRecord before = s.config;
    s.config.gameDirectory.assign(dir);
    if (detectGame(s) == tarvo::kEngineNone) {
        s.config = before;
        return rejected("DOOM/DOOM-II/HERETIC not found in " + dir);
    }
    return accepted();
}

Entry enterDataDirectory(Session& s, std::string_view typed) {
    std::string dir;
    Entry e = normaliseDirectory(typed, true, dir);
    if (!e.accepted) return e;
    // Has to come before the assignment, which would make both sides equal. Entering the same
    // directory again asks for no rebuild.
    if (s.config.dataDirectory.str() != dir) s.rebuild = true;
    s.config.dataDirectory.assign(dir);
    return e;
}

Entry enterPwadDirectory(Session& s, std::string_view typed) {
    std::string dir;
    // Unlike the game and data directories, an empty entry is refused here instead of meaning the
    // current directory.
    Entry e = normaliseDirectory(typed, false, dir);
    if (e.accepted) s.config.pwadDirectory.assign(dir);
    return e;
}

std::string searchWithStatus(Session& s, std::string_view name, int occurrence, SearchKind kind,
                             bool* stopped) {
    DiskSearch search;
    search.root = s.searchRoot;
    // Called during the search with the directory and a mark; the returned stop request lets the
    // user break off a long search.
    search.progress = [&s, name](std::string_view dir, char mark) {
        std::string line = "Seaching for " + std::string(name) + " " + std::string(1, mark) + " " + std::string(dir);
        // Keeps a deep directory from making the status line longer than 79 characters.
        if (line.size() > 79) line = line.substr(0, 79);
        s.status(line);
        return s.stopRequested();
    };
    const std::string hit = searchDisk(search, name, occurrence, kind, stopped);
    if (!hit.empty()) s.status("Found: " + hit);
    return hit;
}

Entry enterGameProgram(Session& s, std::string_view typed) {
    std::string name = trimmed(typed);
    if (name.empty()) return rejected("Not found: ");
    // A leading '@' asks for a disk search. "@doom" looks for "doom" first and then for
    // "doom.EXE"; a name with an extension is searched once.
    if (name[0] == '@') {
        std::string wanted = name.substr(1);
        std::string hit = searchWithStatus(s, wanted, 1);
        if (hit.empty() && !hasExtension(wanted)) hit = searchWithStatus(s, wanted + ".EXE", 1);
        if (hit.empty()) return rejected("Not found: " + wanted);
        std::string stored;
        Entry e = fitted(hit, stored);
        if (e.accepted) s.config.gameExecutable.assign(stored);
        return e;
    }
    const std::string gameDir = s.config.gameDirectory.str();
    std::vector<std::string> candidates = {name};
    if (!hasExtension(name)) candidates.push_back(name + ".EXE");
    // For "doom" with game directory "game" the order is doom, game/doom, doom.EXE, game/doom.EXE.
    // The first existing file decides, even if that means a rejection.
    for (const std::string& c : candidates) {
        for (const std::string& where : {c, joinPath(gameDir, c)}) {
            if (!dosfs::exists(where) || dosfs::isDirectory(where)) continue;
            // Any executable file runs as the game; a DOS-named one keeps its meaning.
            if (!isExecutableFile(where) && !endsWith(c, ".EXE") && !endsWith(c, ".BAT"))
                return rejected("Game name must be *.EXE or *.BAT");
            // Stores the name without the game directory, even when the file was found there.
            s.config.gameExecutable.assign(c);
            return accepted();
        }
    }
    return rejected("Not found: " + candidates.back());
}

Entry enterGameParameters(Session& s, std::string_view typed) {
    const std::string text(typed);
    const std::string up = upperCase(text);
    const std::size_t file = up.find("-FILE");
    // Looks for another option after the five characters of "-FILE". So "-file a.wad -warp 1" is
    // refused and "-warp 1 -file a.wad" is accepted; the text is stored in the case it was typed.
    if (file != std::string::npos && up.find(" -", file + 5) != std::string::npos)
        return rejected("-FILE <filename[s]> must be the last parameter");
    s.config.gameParameters.assign(text);
    return accepted();
}

Entry enterPwad(Session& s, std::string_view typed, std::string& out) {
    std::string name = trimmed(typed);
    if (name.empty()) return rejected(" not found.");
    if (name[0] == '@') {
        std::string wanted = name.substr(1);
        // The extension is added before the search, so unlike the game program a PWAD is looked
        // for under one name.
        if (!hasExtension(wanted)) wanted += ".WAD";
        const std::string hit = searchWithStatus(s, wanted, 1);
        if (hit.empty()) return rejected(wanted + " not found.");
        return fitted(hit, out);
    }
    if (!hasExtension(name)) name += ".WAD";
    if (!dosfs::exists(name) || dosfs::isDirectory(name)) return rejected(name + " not found.");
    out = name;
    return accepted();
}

Entry findGame(Session& s) {
    static constexpr const char* kDoomFirst[] = {"DOOM.WAD", "DOOM2.WAD", "HERETIC.WAD"};
    static constexpr const char* kDoom2First[] = {"DOOM2.WAD", "DOOM.WAD", "HERETIC.WAD"};
    static constexpr const char* kHeretic[] = {"HERETIC.WAD"};
    std::vector<const char*> names;
    if (s.searchPreference == tarvo::kEngineDoom2) names.assign(std::begin(kDoom2First), std::end(kDoom2First));
    else if (s.searchPreference == tarvo::kEngineHeretic) names.assign(std::begin(kHeretic), std::end(kHeretic));
    else names.assign(std::begin(kDoomFirst), std::end(kDoomFirst));
    // Moves on with each call, so repeating the command asks for the next hit. One number serves
    // all names: the second call wants the second DOOM.WAD, then the second DOOM2.WAD.
    ++s.searchOccurrence;
    const tarvo::ConfigRecord before = s.config;
    for (const char* name : names) {
        const std::string hit = searchWithStatus(s, name, s.searchOccurrence);
        if (hit.empty()) continue;
        const std::string dir = storedPath(parentDirectory(hit));
        if (dir.empty()) return rejected("Path too long: " + parentDirectory(hit));
        s.config.gameDirectory.assign(dir);
        if (detectGame(s) != tarvo::kEngineNone) return accepted();
        // The hit's directory did not pass detectGame, so its traces are removed before the next
        // name is tried.
        s.config = before;
    }
    return rejected("DOOM/DOOM-II/HERETIC not found in PATH.");
}

Entry findGameOnPath(Session& s, std::string_view searchList) {
    struct Program {
        const char* name;
        int engine;
    };
    // chocolate-doom is listed for both DOOM games so that either preference moves it to the
    // front. The engine here affects just the order; the one stored comes from the IWAD that
    // detectGame finds.
    static constexpr Program kPrograms[] = {{"DOOM.EXE", tarvo::kEngineDoom},
                                            {"DOOM2.EXE", tarvo::kEngineDoom2},
                                            {"HERETIC.EXE", tarvo::kEngineHeretic},
                                            {"chocolate-doom", tarvo::kEngineDoom},
                                            {"chocolate-doom", tarvo::kEngineDoom2},
                                            {"chocolate-heretic", tarvo::kEngineHeretic}};
    // The preferred game's programs first, the order otherwise kept.
    std::vector<Program> order;
    for (const Program& p : kPrograms)
        if (p.engine == s.searchPreference) order.push_back(p);
    // A preference for HERETIC leaves the other games out altogether instead of putting them last.
    for (const Program& p : kPrograms)
        if (p.engine != s.searchPreference && s.searchPreference != tarvo::kEngineHeretic) order.push_back(p);
    std::vector<std::string> directories;
    // The bound includes the size so that a trailing ':' yields a last empty entry: "a:" gives "a"
    // and ".", and an empty list gives ".".
    for (std::size_t at = 0; at <= searchList.size();) {
        std::size_t end = searchList.find(':', at);
        if (end == std::string_view::npos) end = searchList.size();
        // An empty entry is the current directory, as the shell takes it.
        directories.emplace_back(end == at ? "." : searchList.substr(at, end - at));
        at = end + 1;
    }
    const tarvo::ConfigRecord before = s.config;
    const bool rebuildBefore = s.rebuild;
    // Programs are the outer loop, so a preferred program late in the list wins over another one
    // in an earlier directory.
    for (const Program& p : order) {
        for (const std::string& dir : directories) {
            const std::string path = joinPath(dir, p.name);
            if (!dosfs::exists(path) || dosfs::isDirectory(path) || !isExecutableFile(path)) continue;
            const std::string stored = storedPath(dir);
            if (stored.empty()) continue;
            s.config.gameDirectory.assign(stored);
            if (detectGame(s) != tarvo::kEngineNone) {
                // Replaces the name ending in .EXE that detectGame stored with the name of the
                // program actually found.
                s.config.gameExecutable.assign(fs::path(dosfs::resolve(path)).filename().string());
                return accepted();
            }
            s.config = before;
            // detectGame sets rebuild even when it finds nothing, and the flag is not part of the
            // config, so it needs its own restoring.
            s.rebuild = rebuildBefore;
        }
    }
    return rejected("DOOM/DOOM-II/HERETIC not found in PATH.");
}

Entry findPwadDirectory(Session& s) {
    // Uses the same counter as findGame. This kind of search returns the directory itself, so no
    // parent is taken from the hit.
    const std::string hit = searchWithStatus(s, "*.WAD", ++s.searchOccurrence, SearchKind::DirectoryWithWads);
    if (hit.empty()) return rejected("*.WAD not found.");
    std::string stored;
    Entry e = fitted(hit, stored);
    if (e.accepted) s.config.pwadDirectory.assign(stored);
    return e;
}

}  // namespace tarvocfg
