// One opening of the viewer: its lists, positions and the current image,
// the keys, and the drawing of the 320x200 screen. The caller (view())
// switches the screen mode and runs the key loop.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/wad_textures.h"
#include "editor/viewer/game_graphics.h"
#include "editor/viewer/image_lists.h"
#include "editor/viewer/viewer.h"
#include "editor/viewer/viewer_hooks.h"
#include "editor/viewer/viewer_screen.h"

namespace viewer {

// Palette indices of the viewer's texts and lines for the game.
struct Colours {
    std::uint8_t normal, highlight, currentBackground, dim, line, line2;
};
Colours coloursFor(rescinfo::Game game);

struct Request {
    int mode = 10;          // 0 pick wall, 1 pick flat, 10..13 browse
    std::string name = "?"; // the caller's name
    int xOffset = 0, yOffset = 0;
    int wallWidth = 0, spaceHeight = 0;
};

class Session {
public:
    enum class Outcome { Continue, Picked, Left, Failed };

    Session(const Request& request, std::uint8_t* screen, const ViewerFont& font, bool debug);
    // Builds the first list and draws; Failed when there is no room for it
    // or the first image could not be loaded for lack of memory.
    Outcome start();
    // One key (code as typed upper-cased, or 0 and a scan code).
    Outcome key(std::uint8_t code, std::uint8_t scan);

    const std::string& picked() const { return picked_; }
    int xOffset() const { return x_; }
    int yOffset() const { return y_; }
    Mode mode() const { return mode_; }
    const ImageEntry* current() const;
    // Problems met on the way (bad lumps, missing PNAMES): the first becomes
    // the pending notice when the viewer closes.
    const std::vector<std::string>& notices() const { return notices_; }
    // A problem that ended the viewer (the pending message).
    const std::string& endMessage() const { return endMessage_; }

private:
    bool aligning() const { return request_.mode == kPickWall && mode_ == kWall; }
    int listIndex() const;
    std::vector<ImageEntry>& list();
    bool buildList(Mode m, int which);
    bool ensureList();
    int& position() { return positions_[mode_][listIndex()]; }
    void move(int delta);
    void setMode(Mode m);
    void toggleList();
    void draw();
    void drawImage();
    void drawWall(const ImageEntry& e);
    void drawFlatImage(const ImageEntry& e);
    void drawSprite(const ImageEntry& e);
    void drawPatch(const ImageEntry& e);
    void drawNames();
    void drawTabs();
    void drawInfo();
    void drawDebugCount();
    void drawDebugPalette();
    bool loadLump(int wad, int index, std::vector<std::byte>& out);
    bool loadPatch(const std::string& name, std::vector<std::byte>& out, int* wad = nullptr);
    const std::vector<wad::LumpName>& patchNamesOf(int wad);
    void note(const std::string& text);
    void text(int x, int y, const std::string& s, std::uint8_t fg);

    Request request_;
    Screen320 screen_;
    const ViewerFont& font_;
    bool debug_;
    Colours colours_;
    std::string gameName_;
    Canvas canvas_;
    Mode mode_ = kWall;
    int x_ = 0, y_ = 0;
    // Lists: wall (game, PWAD), floor, sprite (all, frames), patch.
    std::array<std::array<std::vector<ImageEntry>, 2>, 4> lists_{};
    std::array<std::array<bool, 2>, 4> built_{};
    std::array<std::array<int, 2>, 4> positions_{};
    int wallList_ = 0;
    bool frames_ = false;
    bool pwadTextures_ = false;
    // What the current image showed, for the information lines.
    wad::TextureDef texture_;
    bool textureShown_ = false;
    bool insufficientMemory_ = false;
    bool patchExternal_ = false;
    std::array<std::vector<wad::LumpName>, rescinfo::kMaxPwads + 1> patchNames_{};
    std::array<bool, rescinfo::kMaxPwads + 1> patchNamesRead_{};
    std::string picked_;
    std::vector<std::string> notices_;
    std::string endMessage_;
};

}  // namespace viewer
