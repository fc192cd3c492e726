// What TARVOCFG holds while it runs: the configuration record, its file name,
// the ADD list, the search state and the rebuild mark, handed to the form,
// the game detection and the installation alike.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_record.h"

namespace tarvocfg {

inline constexpr int kMaxAddWads = 7;
inline constexpr std::size_t kMaxPath = 50;  // the record's directory and program strings

struct Session {
    tarvo::ConfigRecord config = tarvo::defaultConfig();
    std::string configName = std::string(tarvo::kDefaultConfigName);
    std::vector<std::string> addList;
    bool rebuild = false;      // the data set must be made at the end
    bool shell = false;        // started by the editor ("$SHELL")
    bool readFailed = false;   // the record could not be read; defaults in use
    std::string notice;        // for the status line once the form is drawn
    int searchPreference = 1;  // 1 DOOM, 2 DOOM II, 10 HERETIC
    int searchOccurrence = 0;
    // Where the disk search starts ("/", or TARVO_SEARCH_ROOT).
    std::string searchRoot = "/";
    // The status line (the form's row 25, or the console during installation).
    std::function<void(std::string_view)> status = [](std::string_view) {};
    // Asked now and then during a disk search: true stops it (Escape).
    std::function<bool()> stopRequested = [] { return false; };
};

}  // namespace tarvocfg
