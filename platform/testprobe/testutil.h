// Helpers for the platform tests: a scratch directory per test and the probe
// child program.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/process.h"

namespace platform::testutil {

// A fresh directory under the build's test area, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string root = TARVO_TEST_TMP;
        ::mkdir(root.c_str(), 0755);
        std::string tmpl = root + "/platform-XXXXXX";
        path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        if (!path_.empty()) std::system(("chmod -R u+rwx " + process::shellQuote(path_) + "; rm -rf " +
                                         process::shellQuote(path_)).c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline std::string probe() { return process::selfDirectory() + "/platform_probe"; }

// Runs the probe through the shell with `args` (already shell text) and
// returns what it printed; `code` gets its exit code.
inline std::string runProbe(const TempDir& dir, const std::string& args, int* code = nullptr) {
    std::string out = dir / "probe.out";
    auto r = process::run(process::comspec(),
                          "/C " + process::shellQuote(probe()) + " " + args + " > " + process::shellQuote(out));
    if (code) *code = r.dosError ? -1 : r.exitCode;
    return readText(out);
}

}  // namespace platform::testutil
