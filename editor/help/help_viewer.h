// The help viewer: one topic of the help text at a time, page by page, with
// buttons to the linked topics, a history of two topics, a search by the
// start of a topic's name and the overview topic.
#pragma once
#include <string>

namespace help {

inline constexpr const char* kBasics = "Tarvo basics";

// Shows the viewer at `keyword` until the user closes it. With
// `saveBoxes` off the caller keeps the screen under the viewer.
void help(const std::string& keyword, bool saveBoxes = true);
// F1 and the menu: first makes room for the viewer; when there is none the
// pending message says so and no help is shown.
void helpFromF1(const std::string& keyword);
bool viewerOpen();

// The line added to NOTFOUND.TXT (in the current directory) for a keyword
// that has no topic; the file starts with a heading line.
void recordMissingKeyword(const std::string& keyword);

}  // namespace help
