// The resource functions: directory listing, extracting named resources,
// substituting resources from other files and merging other files' levels
// and resources into the input.
#pragma once
#include <string>

#include "nodebuilder/wadio.h"

namespace korvex {

// The directory listing, as printed.
std::string directory(const WadFile& file);

// Keeps only the selected entries (a level marker with its ten entries);
// a list starting with "!" selects every entry not named. True when at least
// one entry was kept.
bool extract(WadFile& file, const std::string& list, std::string& error);

// Replaces entries of the input by the same-named entries of the listed files.
bool substitute(WadFile& file, const std::string& list, std::string& error);

// Joins the levels of the listed files with the input's level at markerIndex
// and appends the files' resources the input does not have.
bool merge(WadFile& file, int markerIndex, const std::string& list, std::string& error);

}  // namespace korvex
