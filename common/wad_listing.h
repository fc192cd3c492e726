// The console directory listing of WAD files ("/D" with its letters).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace wad {

// The letters of "/D": N entry numbers, S sizes, P positions, C percentage
// of the file, L labels only, B no "Directory of" line, V verbose, I list the
// IWAD when no PWAD was given, M map headings only, H no column headings.
struct ListingLetters {
    bool n = false, s = false, p = false, c = false, l = false;
    bool b = false, v = false, i = false, m = false, h = false;
};
// Upper-cases the text and turns on each letter found in it; an empty text
// means "NSPC". Only the first 10 characters count.
ListingLetters parseListingLetters(std::string_view text);

// One WAD's listing appended to `out`. The file is opened as named, then as
// join(tryDirectory, name). False with `fatal` set ("*** NAME does not
// exist." or "*** NAME is not a WAD file.") when it cannot be listed.
bool listOneWad(std::string_view name, std::string_view tryDirectory, const ListingLetters& letters,
                std::string& out, std::string& fatal);

// The whole listing: " directory listing", then every PWAD (or, with I and
// no PWAD, the IWAD; without I the two hint lines). `out` gets the text in
// order; false with `fatal` set when a WAD cannot be listed.
bool directoryListing(const ListingLetters& letters, std::string_view iwadName, std::string_view gameDirectory,
                      const std::vector<std::string>& pwadNames, std::string_view pwadDirectory,
                      std::string& out, std::string& fatal);

}  // namespace wad
