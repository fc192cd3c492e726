// Help topics through the help index (HELPINDX.DAT) into HELP.TXT.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "editor/wad/datafiles.h"

namespace datafiles {

// Upper case, without the trailing characters outside " " to "]".
std::string cleanTopicName(std::string_view name);

struct HelpTopic {
    bool found = false;
    std::string text;   // the topic's text, when found
    std::string error;  // "Help file\Error in help file." and the like
};
HelpTopic helpTopic(DataFiles& files, std::string_view name);
inline HelpTopic helpTopic(std::string_view name) { return helpTopic(dataFiles(), name); }
// Up to 10 topic names, in index order, that begin with the cleaned prefix.
std::vector<std::string> helpTopicsStartingWith(const DataFiles& files, std::string_view prefix);
inline std::vector<std::string> helpTopicsStartingWith(std::string_view prefix) {
    return helpTopicsStartingWith(dataFiles(), prefix);
}

}  // namespace datafiles
