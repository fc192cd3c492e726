// monkey: the long random-input run of the editor (see scripts/monkey.sh).
//   monkey [--runs N] [--steps N] [--seed FIRST] [--keep DIR] [--work DIR] [--shrink N]
// Runs N seeded scripts, round the maps, each against the real launcher and
// editor; a script that finds a fault is shrunk and written into DIR as
// found-SEED.txt, ready to be kept under tests/monkey/regressions/.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "tests/monkey/monkey.h"

int main(int argc, char** argv) {
    using namespace monkey;
    int runs = 100, steps = 300, shrinkBudget = 200;
    std::uint32_t seed = 1000;
    fs::path keep = "monkey-found", work = "monkey-work";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i], val = argv[i + 1];
        if (opt == "--runs") runs = std::atoi(val.c_str());
        else if (opt == "--steps") steps = std::atoi(val.c_str());
        else if (opt == "--seed") seed = static_cast<std::uint32_t>(std::strtoul(val.c_str(), nullptr, 10));
        else if (opt == "--keep") keep = val;
        else if (opt == "--work") work = val;
        else if (opt == "--shrink") shrinkBudget = std::atoi(val.c_str());
        else {
            std::fprintf(stderr, "ERROR: unknown option %s\n", opt.c_str());
            return 1;
        }
    }
    Workspace ws;
    ws.dir = fs::absolute(work);
    std::string error;
    if (!ws.prepare(TARVO_BIN_DIR, TARVO_DATA_DIR, error)) {
        std::fprintf(stderr, "ERROR: %s\n", error.c_str());
        return 1;
    }
    fs::create_directories(keep);
    long stepsRun = 0;
    int findings = 0;
    std::map<std::string, int> bySignature;
    for (int r = 0; r < runs; ++r, ++seed) {
        const Start start = startFor(seed);
        const std::vector<std::string> lines = generateScript(seed, steps);
        const Outcome o = runScript(ws, start, lines);
        stepsRun += steps;
        if (!o.fault) {
            std::printf(".");
            std::fflush(stdout);
            continue;
        }
        ++findings;
        std::printf("\nseed %u on %s %s: %s\n", seed, start.fixture.c_str(), start.env.c_str(), o.signature.c_str());
        if (bySignature[o.signature]++ > 0) continue;  // the same fault again: not shrunk twice
        std::printf("shrinking %zu lines", lines.size());
        std::fflush(stdout);
        const std::vector<std::string> small = shrink(
            lines,
            [&](const std::vector<std::string>& l) {
                std::printf(".");
                std::fflush(stdout);
                return runScript(ws, start, l).signature == o.signature;
            },
            shrinkBudget);
        const fs::path out = keep / ("found-" + std::to_string(seed) + ".txt");
        std::ofstream(out) << keptScript(start, small, "seed " + std::to_string(seed) + ": " + o.signature);
        std::printf(" %zu lines: %s\n", small.size(), out.c_str());
    }
    std::printf("\nruns %d, steps %ld, findings %d, distinct faults %zu\n", runs, stepsRun, findings,
                bySignature.size());
    for (const auto& [sig, n] : bySignature) std::printf("  %dx %s\n", n, sig.c_str());
    return findings == 0 ? 0 : 2;
}
