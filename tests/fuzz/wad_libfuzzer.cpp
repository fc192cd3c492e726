// libFuzzer entry point: each input is written as a PWAD and run through the
// same checks as the deterministic fuzz test.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/wad.h"
#include "tests/fuzz/wad_fuzz_exercise.h"

namespace {

std::string scratch(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// The IWAD is written on the first call and its path kept, so later inputs in the same process
// skip that work.
const std::string& iwadPath() {
    static const std::string path = [] {
        wad::WadWriter w("IWAD");
        std::vector<std::byte> demo{std::byte{109}};
        w.add("DEMO1", demo);
        std::string p = scratch("tarvo_fuzz_iwad.wad");
        auto b = w.bytes();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is handed out.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                  static_cast<std::streamsize>(b.size()));
        return p;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = scratch("tarvo_fuzz_case.wad");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A nonempty result means a failed check; aborting is how libFuzzer learns that this input
    // found something.
    if (!fuzz::exerciseAll(iwadPath(), path).empty()) std::abort();
    return 0;
}
