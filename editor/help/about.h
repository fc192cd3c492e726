// The about box: the version, the games the editor serves and the
// configuration file in use.
#pragma once
#include <string>

namespace help {

inline constexpr const char* kVersion = "1.40";

// The base name of a configuration path ("C:\TARVO\MY.CFG" gives "MY").
std::string configBaseName(const std::string& path);
void about(const std::string& configName);

}  // namespace help
