// KORVEX, the node builder's driver: the command line, the level loop and
// the order in which the requested functions run on each level.
#pragma once
#include <string>
#include <vector>

namespace korvex {

// Progress and reports go to the standard output, errors to the error output.
void printOut(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void printErr(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The run settings the command line gives.
struct Settings {
    std::string inputName;
    std::string outputName;  // empty: the input is rewritten
    int episode = 0, map = 0;  // 0, 0: every level
    bool zeroReject = false;
    std::string rejectExceptions;
    std::string functions;  // "nodes,blockmap,..." as the options were seen
    int dmitVersion = 1;
    long seed = 0;
    int dx = 0, dy = 0, dz = 0;
    std::string extractList, substituteList, mergeList;
    int outputKind = 0;  // 0: the input's kind
    bool usage = false;  // no input file, or an option not recognised

    bool wants(const char* function) const { return functions.find(function) != std::string::npos; }
};

// Parses the arguments after the program name.
Settings parseCommandLine(const std::vector<std::string>& args);

// The program name for the usage text: the first command-line word without
// its directory and extension.
std::string programName(const std::string& argv0);

// Runs KORVEX; returns the exit status (0 after processing, 1 after the usage
// text or any error).
int run(const std::vector<std::string>& argv);

}  // namespace korvex
