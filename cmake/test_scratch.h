// Included into every test source. CTest runs the cases of one test program
// as separate processes side by side, so each process gets its own scratch
// folder: fixtures of the same name in two tests never collide.
#pragma once
#include <filesystem>
#include <string>

#include "platform/process.h"

namespace tarvo_test {
inline const std::string& scratchDir() {
    static const std::string dir = [] {
        std::string d = std::string(TARVO_TEST_TMP_ROOT) + "/run-" +
                        std::to_string(platform::process::processId());
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}
}  // namespace tarvo_test

#define TARVO_TEST_TMP (::tarvo_test::scratchDir().c_str())
