// Times KORVEX's builders level by level on a WAD file:
//   korvex_levels_bench WAD [threads]
// prints, per level, the time for the nodes, the blockmap, a zero-filled and
// a full REJECT, and the totals.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "nodebuilder/blockmap.h"
#include "nodebuilder/nodes.h"
#include "nodebuilder/nodes_testing.h"
#include "nodebuilder/reject.h"

namespace {

// Reads the steady clock, so a change of the system time during a long build cannot distort a
// measurement.
double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WAD [threads]\n", argv[0]);
        return 1;
    }
    // Two threads when none are given. atoi turns text that is not a number into 0, and that value
    // goes to the builders as it is.
    const int threads = argc > 2 ? std::atoi(argv[2]) : 2;
    auto levels = korvex::testing::readWadLevels(argv[1]);
    if (levels.empty()) {
        std::fprintf(stderr, "%s: no levels\n", argv[1]);
        return 1;
    }
    std::printf("%-6s %7s %7s %9s %9s %9s %9s %9s\n", "level", "lines", "segs", "nodes s", "bmap s",
                "zero s", "full s", "hidden");
    // In the order of the printed columns: nodes, blockmap, zero-filled REJECT, full REJECT.
    double total[4] = {0, 0, 0, 0};
    for (auto& [name, level] : levels) {
        std::string error;
        korvex::NodeOptions nodeOptions;
        nodeOptions.threads = threads;
        auto t = std::chrono::steady_clock::now();
        // A failed build prints its message and the level goes on, so its row still appears and
        // its time still counts in the totals.
        if (!korvex::buildNodes(level, nodeOptions, error)) std::printf("%s: %s\n", name.c_str(), error.c_str());
        const double nodes = seconds(t);
        t = std::chrono::steady_clock::now();
        if (!korvex::buildBlockmap(level, error)) std::printf("%s: %s\n", name.c_str(), error.c_str());
        const double blockmap = seconds(t);
        korvex::RejectOptions rejectOptions;
        rejectOptions.threads = threads;
        rejectOptions.zeroFill = true;
        t = std::chrono::steady_clock::now();
        korvex::buildReject(level, rejectOptions, error);
        const double zero = seconds(t);
        // The full build runs after the zero-filled one on the same level, so the table counted
        // below is the full one.
        rejectOptions.zeroFill = false;
        t = std::chrono::steady_clock::now();
        if (!korvex::buildReject(level, rejectOptions, error)) std::printf("%s: %s\n", name.c_str(), error.c_str());
        const double full = seconds(t);
        // Each set bit in REJECT marks one sector as hidden from another, so the sum of set bits
        // is the number of hidden ordered pairs. A byte of 0x05 adds 2.
        long hidden = 0;
        for (std::uint8_t b : level.reject) hidden += __builtin_popcount(b);
        std::printf("%-6s %7zu %7zu %9.3f %9.3f %9.3f %9.3f %9ld\n", name.c_str(), level.lineDefs.size(),
                    level.segs.size(), nodes, blockmap, zero, full, hidden);
        total[0] += nodes;
        total[1] += blockmap;
        total[2] += zero;
        total[3] += full;
    }
    // Empty strings fill the lines and segs columns, which keeps the sums under their own
    // headings.
    std::printf("%-6s %7s %7s %9.3f %9.3f %9.3f %9.3f\n", "total", "", "", total[0], total[1], total[2],
                total[3]);
    return 0;
}
