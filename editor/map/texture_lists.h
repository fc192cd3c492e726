// WALLSWAP.$$$ and EXTRSWAP.$$$: the IWAD's wall texture names (sorted) and
// the extra names a PWAD's texture list adds, as files of 8-byte records.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/lump_name.h"
#include "platform/dosfs.h"

namespace em_map {

class TextureLists {
public:
    enum List { Wall = 0, Extra = 1 };

    // Creates both files in `directory` (the current directory when empty):
    // the wall list with `iwadWallTextures` upper-cased in their order (the
    // wall texture list is sorted), the extra list empty. Returns a DOS error.
    int create(const std::vector<std::string>& iwadWallTextures, const std::string& directory = "");
    // Writes every name of a PWAD's texture list that is not an IWAD texture
    // to the extra list (replacing what it held); returns how many.
    int fillExtra(const std::vector<std::string>& pwadTextures);
    int count(List l) const { return counts_[l]; }

    // Bisection over the wall list for a normalised name.
    bool isIwadTexture(const std::string& name);
    // A search series keeps the wall list in memory when the largest free
    // block exceeds its size by more than 10240 bytes; otherwise every probe
    // reads one record from the file.
    void beginSearchSeries();
    void endSearchSeries();
    bool listInMemory() const { return inMemory_; }
    // Number of records read from the file by probes (for the tests).
    std::uint64_t fileProbes() const { return fileProbes_; }

    // Reading a list from its start.
    void rewind(List l);
    bool nextName(List l, std::string& out);

    // Closes both files and deletes them (hand-over and quit).
    void closeAndDelete();

private:
    bool record(int i, wad::LumpName& out);
    platform::dosfs::File files_[2];
    std::string names_[2];
    int counts_[2] = {0, 0};
    int cursor_[2] = {0, 0};
    bool inMemory_ = false;
    std::vector<wad::LumpName> memory_;
    std::uint64_t fileProbes_ = 0;
};

// The editor's lists.
TextureLists& textureLists();

}  // namespace em_map
