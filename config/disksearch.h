// The disk search: the n-th file of a name in a depth-first walk of the
// directory tree, shown on the status line as it goes.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace tarvocfg {

struct DiskSearch {
    std::string root = "/";
    // Called with each directory entered and the turning mark; true stops.
    std::function<bool(std::string_view directory, char mark)> progress;
};

// What the walk looks for in each directory.
enum class SearchKind { File, DirectoryWithWads };

// The path of the `occurrence`-th (1-based) match below the root, or "" when
// there is none or the walk was stopped. Names are compared without regard
// to case; names beginning with "." are passed by; /proc, /sys, /dev and /run
// are never entered, nor is a symbolic link to a directory.
std::string searchDisk(const DiskSearch& search, std::string_view name, int occurrence,
                       SearchKind kind = SearchKind::File, bool* stopped = nullptr);

// The turning mark's next character: a blank, then blocks of decreasing density.
char turningMark(int step);

}  // namespace tarvocfg
