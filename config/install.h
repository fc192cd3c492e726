// Unattended installation from an installation file (the configuration's
// base name with ".INS"). The file is not trusted: every line is checked and
// every search done before anything is written, and what it creates stays
// inside the directory the installation runs in.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "config/session.h"

namespace tarvocfg {

struct InstallOutput {
    std::function<void(std::string_view)> line;  // one line of progress
};

// Performs the installation file `insName` into the session's record and
// ADD list, writes the ADD file, the configuration, the directories and the
// files it names. False with `error` (the text after "ERROR:") when it
// stops; then nothing has been written.
bool install(Session& s, std::string_view insName, const InstallOutput& out, std::string& error);

// Whether a path named by an installation file stays inside the current
// directory: relative, no "..", no drive, no symbolic link on the way.
bool staysInside(std::string_view path);

// The ADD list read from and written to the ADD file (one name a line; an
// empty list removes the file). 0 or a DOS error code.
void readAddList(std::string_view addFile, std::vector<std::string>& list);
int writeAddList(std::string_view addFile, const std::vector<std::string>& list);

}  // namespace tarvocfg
