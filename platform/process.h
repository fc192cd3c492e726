// Program execution as DOS did it: a program name and a parameter string.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform::process {

struct RunResult {
    int dosError = 0;  // 0 ran; 2 not found; 3 path not found; other DOS codes
    int exitCode = 0;  // valid when dosError is 0
};

// Splits a DOS parameter string into arguments (spaces separate, double
// quotes group); no shell is involved.
std::vector<std::string> splitParams(std::string_view params);

// Runs `program` with `params`. COMSPEC (or /bin/sh when unset) with
// "/C cmd args" runs sh -c 'cmd args'; a *.BAT runs under /bin/sh; one of the
// suite's NAME.EXE runs the executable `name` beside the running program.
RunResult run(std::string_view program, std::string_view params);
// Runs a program with ready-made arguments (no splitting, no shell).
RunResult runArgs(std::string_view program, const std::vector<std::string>& args);

// Whether `program` would be found by run(): the suite's NAME.EXE where the
// suite lives, a batch file or program path (any case), or a bare name in the
// current directory or on PATH. The DOS error (2, 3, 5) otherwise.
int findProgram(std::string_view program);

// Quotes one argument for the POSIX shell.
std::string shellQuote(std::string_view arg);

std::string comspec();                  // COMSPEC, or /bin/sh
std::string environment(const char* name);  // empty when unset
std::string selfDirectory();            // where the running program lives
int processId();

}  // namespace platform::process
