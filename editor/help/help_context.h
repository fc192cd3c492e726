// What the help boxes take from the rest of the editor. Every member may be
// left empty: topics then come from the open data files.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "editor/wad/helpindex.h"

namespace help {

struct Context {
    std::function<datafiles::HelpTopic(const std::string& keyword)> topic;
    std::function<std::vector<std::string>(const std::string& prefix)> topicsStartingWith;
    // The configuration file's name, for the about box.
    std::function<std::string()> configName;
};
Context& context();

datafiles::HelpTopic findTopic(const std::string& keyword);
std::vector<std::string> topicsStartingWith(const std::string& prefix);

}  // namespace help
