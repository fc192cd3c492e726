/*
 * Looks up help topics by name in an index and reads the text of the one that matches. Queries go
 * through cleanTopicName first and are then compared with the index names as they stand; both
 * searches pass over entry 0.
 */
#include "editor/wad/helpindex.h"

#include <algorithm>

#include "platform/memory.h"

namespace datafiles {

// Only the end is trimmed: "load_" gives "LOAD", while "a_b" gives "A_B".
std::string cleanTopicName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    while (!out.empty() && (out.back() < ' ' || out.back() > ']')) out.pop_back();
    return out;
}

HelpTopic helpTopic(DataFiles& files, std::string_view name) {
    HelpTopic t;
    const std::string key = cleanTopicName(name);
    const auto& index = files.helpIndex();
    for (std::size_t i = 1; i < index.size(); ++i) {
        if (index[i].name != key) continue;
        // Set before the checks below, so a topic can be found and still carry an error.
        t.found = true;
        const auto length = static_cast<std::uint32_t>(std::max<int>(0, index[i].length));
        if (length + 1 > platform::memory::largestFreeBlock()) {
            t.error = "Memory\\Insufficient memory to load help.";
            return t;
        }
        if (!files.readHelpText(index[i].position, index[i].length, t.text)) t.error = "Help file\\Error in help file.";
        return t;
    }
    return t;
}

// A prefix that is empty after cleaning matches every name.
std::vector<std::string> helpTopicsStartingWith(const DataFiles& files, std::string_view prefix) {
    const std::string key = cleanTopicName(prefix);
    std::vector<std::string> out;
    const auto& index = files.helpIndex();
    for (std::size_t i = 1; i < index.size() && out.size() < 10; ++i)
        if (index[i].name.compare(0, key.size(), key) == 0) out.push_back(index[i].name);
    return out;
}

}  // namespace datafiles
