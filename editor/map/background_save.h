// Saving the screen under a large window (the calculator, the help viewer)
// in memory or in BACKSWAP.$$$, swapping the LineDefs out first when memory
// is short. The drawing itself is the graphics layer's: it is reached through
// the hooks below so this logic can be tested without a screen.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dosfs.h"

namespace em_map {

struct BackgroundHooks {
    // The graphics layer's image size, get and put (copy mode).
    std::function<std::uint32_t(int x1, int y1, int x2, int y2)> imageSize;
    std::function<std::vector<std::uint8_t>(int x1, int y1, int x2, int y2)> getImage;
    std::function<void(int x, int y, const std::vector<std::uint8_t>& image)> putImage;
    // The dialog toolkit's state (text position, box bounds, buttons).
    std::function<void()> saveDialogState;
    std::function<void()> restoreDialogState;
};

class BackgroundSaver {
public:
    enum Kind { Calculator = 0, Help = 1 };
    enum class Place { None, Memory, File };

    static constexpr std::uint32_t kMinimumFree = 16384;
    static constexpr std::uint32_t kHelpInMemory = 65536;

    BackgroundHooks hooks;
    std::string fileName = "BACKSWAP.$$$";

    // False when memory stays short even with the LineDefs swapped out: the
    // caller shows its message and does not open its window.
    bool save(Kind kind, int mapCentreX);
    void restore();
    Place place() const { return place_; }
    bool saved() const { return saved_; }
    // Closes and deletes BACKSWAP.$$$ (hand-over and quit).
    void closeAndDelete();

private:
    struct Piece {
        int x = 0, y = 0;
        std::vector<std::uint8_t> image;  // empty when the piece is in the file
        std::uint32_t size = 0;
    };
    bool saved_ = false;
    Place place_ = Place::None;
    std::vector<Piece> pieces_;
    std::uint32_t reserved_ = 0;
    platform::dosfs::File file_;
};

BackgroundSaver& backgroundSaver();

}  // namespace em_map
