/*
 * Answers help lookups for the viewer: a function set in the shared context wins, otherwise the
 * open data files are asked, and with none open the result is empty.
 */
#include "editor/help/help_context.h"

namespace help {

Context& context() {
    static Context c;
    return c;
}

datafiles::HelpTopic findTopic(const std::string& keyword) {
    if (context().topic) return context().topic(keyword);
    if (!datafiles::dataFiles().isOpen()) return {};
    return datafiles::helpTopic(keyword);
}

std::vector<std::string> topicsStartingWith(const std::string& prefix) {
    if (context().topicsStartingWith) return context().topicsStartingWith(prefix);
    if (!datafiles::dataFiles().isOpen()) return {};
    return datafiles::helpTopicsStartingWith(prefix);
}

}  // namespace help
