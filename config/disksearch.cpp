/*
 * Walks a directory tree depth first and returns the n-th match. searchDisk sets up a Walk, whose
 * directory method calls itself for the subdirectories. The match count, the stop flag and the hit
 * are shared by all levels, so the count runs on through the tree and a hit or a stop unwinds the
 * recursion.
 */
#include "config/disksearch.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tarvocfg {
namespace {

namespace fs = std::filesystem;

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

bool endsWithWad(std::string_view name) {
    // More than four characters are required, so a file called just ".WAD" does not count.
    return name.size() > 4 && sameName(name.substr(name.size() - 4), ".WAD");
}

// Kernel and device trees: endless, or harmful to read.
bool neverEntered(const fs::path& p) {
    const std::string s = p.lexically_normal().string();
    return s == "/proc" || s == "/sys" || s == "/dev" || s == "/run";
}

struct Walk {
    const DiskSearch& search;
    std::string_view name;
    SearchKind kind;
    int wanted;
    int passed = 0;
    int step = 0;
    bool stopped = false;
    std::string hit;

    void directory(const fs::path& dir) {
        if (stopped || !hit.empty()) return;
        // The callback is asked before the directory is read, so a stop leaves its entries
        // unsearched.
        if (search.progress && search.progress(dir.string(), turningMark(step++))) {
            stopped = true;
            return;
        }
        std::vector<fs::directory_entry> entries;
        std::error_code ec;
        for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            entries.push_back(*it);
        // The iterator gives entries in no fixed order. Sorting keeps the n-th copy the same from
        // one search to the next.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
        std::vector<fs::path> subdirectories;
        bool wadHere = false;
        for (const auto& e : entries) {
            const std::string leaf = e.path().filename().string();
            if (leaf.empty() || leaf[0] == '.') continue;
            std::error_code sec;
            // symlink_status does not follow links, so a linked directory is not taken for a
            // subdirectory, which also prevents endless loops. The later status call does follow
            // them, so a link to a regular file counts as a file.
            const fs::file_status own = e.symlink_status(sec);
            if (sec) continue;
            if (fs::is_directory(own)) {
                subdirectories.push_back(e.path());
                continue;
            }
            if (!fs::is_regular_file(e.status(sec)) || sec) continue;
            if (kind == SearchKind::File && sameName(leaf, name) && ++passed == wanted) {
                hit = e.path().string();
                return;
            }
            wadHere = wadHere || endsWithWad(leaf);
        }
        // Here directories are counted, not files: several WADs in one place add one.
        if (kind == SearchKind::DirectoryWithWads && wadHere && ++passed == wanted) {
            hit = dir.string();
            return;
        }
        for (const auto& sub : subdirectories) {
            if (neverEntered(sub)) continue;
            directory(sub);
            if (stopped || !hit.empty()) return;
        }
    }
};

}  // namespace

char turningMark(int step) {
    static constexpr char kMarks[] = {' ', '\xDB', '\xB2', '\xB1', '\xB0'};
    return kMarks[static_cast<unsigned>(step) % sizeof kMarks];
}

std::string searchDisk(const DiskSearch& search, std::string_view name, int occurrence, SearchKind kind,
                       bool* stopped) {
    // An occurrence below 1 is taken as the first.
    Walk w{search, name, kind, occurrence < 1 ? 1 : occurrence, 0, 0, false, {}};
    w.directory(fs::path(search.root.empty() ? std::string("/") : search.root));
    if (stopped) *stopped = w.stopped;
    return w.stopped ? std::string() : w.hit;
}

}  // namespace tarvocfg
