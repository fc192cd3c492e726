// The map utilities and the information windows as the user meets them:
// a dialog of number entries per change, the texture replacement with its
// list file, Map Information and System Information.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "common/config_record.h"

namespace utilities {

// What the utilities need from the editor around them; each may be empty.
struct Hooks {
    std::function<tarvo::ConfigRecord*()> config;
    std::function<std::string()> configName;
    // "run INFO": the save question, then INFO.BAT through the launcher.
    std::function<void()> runInfo;
};
Hooks& hooks();

void shiftDialog();
void expandDialog();
void lightDialog();
void textureReplaceDialog();
void mapInformation();
void systemInformation();

// Runs every replacement of a list file found in the data directory or the
// current directory. A bad line replaces nothing: a notice names it.
// Returns the number of textures replaced, -1 when nothing ran.
int replaceFromList(const std::string& fileName, const std::string& dataDirectory);

// The window texts.
std::string mapSizeLine();
std::string clockText(int hour, int minute);

}  // namespace utilities
