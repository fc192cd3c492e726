// The SDL2 window: the 640x480 image scaled by whole pixels with its aspect
// kept, keys into the BIOS keyboard, the pointer and buttons into the mouse.
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/display_backend.h"
#include "platform/display_keys.h"
#include "platform/mouse.h"

namespace platform::display::detail {
namespace {

// Holds the SDL objects of the one window. The pointers are owned here but have no destructor to
// free them; sdlStop does that. texW and texH tell sdlPresent whether the texture still fits the
// picture.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    int buttons = 0;
    // Kept between frames so that its memory is reused.
    std::vector<std::uint32_t> pixels;
};

Window& win() {
    static Window w;
    return w;
}

// The PC scan code of an SDL key position; 0 for keys the PC keyboard of the
// suite does not have.
int pcScan(SDL_Scancode sc, bool numLock) {
    // SDL numbers letters alphabetically, the PC by their place on the keyboard, so a table is
    // needed: A is entry 0 and gives 30, Q is entry 16 and gives 16.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        static const int letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        return letters[sc - SDL_SCANCODE_A];
    }
    // SDL puts 0 after 9, as the PC does, so 1 gives 2 and 0 gives 2 + 9 = 11.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return 2 + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return 59 + (sc - SDL_SCANCODE_F1);
    switch (sc) {
        case SDL_SCANCODE_ESCAPE: return 1;
        case SDL_SCANCODE_MINUS: return 12;
        case SDL_SCANCODE_EQUALS: return 13;
        case SDL_SCANCODE_BACKSPACE: return 14;
        case SDL_SCANCODE_TAB: return 15;
        case SDL_SCANCODE_LEFTBRACKET: return 26;
        case SDL_SCANCODE_RIGHTBRACKET: return 27;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return 28;
        case SDL_SCANCODE_SEMICOLON: return 39;
        case SDL_SCANCODE_APOSTROPHE: return 40;
        case SDL_SCANCODE_GRAVE: return 41;
        case SDL_SCANCODE_BACKSLASH: return 43;
        case SDL_SCANCODE_COMMA: return 51;
        case SDL_SCANCODE_PERIOD: return 52;
        case SDL_SCANCODE_SLASH: return 53;
        case SDL_SCANCODE_SPACE: return 57;
        case SDL_SCANCODE_F11: return 87;
        case SDL_SCANCODE_F12: return 88;
        case SDL_SCANCODE_HOME: return 71;
        case SDL_SCANCODE_UP: return 72;
        case SDL_SCANCODE_PAGEUP: return 73;
        case SDL_SCANCODE_LEFT: return 75;
        case SDL_SCANCODE_RIGHT: return 77;
        case SDL_SCANCODE_END: return 79;
        case SDL_SCANCODE_DOWN: return 80;
        case SDL_SCANCODE_PAGEDOWN: return 81;
        case SDL_SCANCODE_INSERT: return 82;
        case SDL_SCANCODE_DELETE: return 83;
        case SDL_SCANCODE_KP_MINUS: return 12;
        case SDL_SCANCODE_KP_PLUS: return 13;  // typed as '+' below
        default: break;
    }
    // The keypad: digits with Num Lock, the movement keys without.
    struct Pad {
        SDL_Scancode sc;
        int digit, move;
    };
    // The digit column holds the scan codes of the main digit row, not the digits: keypad 7 gives
    // 8, or 71 for Home without Num Lock. A 0 means no key.
    static const Pad pad[] = {
        {SDL_SCANCODE_KP_7, 8, 71}, {SDL_SCANCODE_KP_8, 9, 72}, {SDL_SCANCODE_KP_9, 10, 73},
        {SDL_SCANCODE_KP_4, 5, 75}, {SDL_SCANCODE_KP_5, 6, 0},  {SDL_SCANCODE_KP_6, 7, 77},
        {SDL_SCANCODE_KP_1, 2, 79}, {SDL_SCANCODE_KP_2, 3, 80}, {SDL_SCANCODE_KP_3, 4, 81},
        {SDL_SCANCODE_KP_0, 11, 82}, {SDL_SCANCODE_KP_PERIOD, 52, 83},
    };
    for (const Pad& p : pad)
        if (p.sc == sc) return numLock ? p.digit : p.move;
    return 0;
}

void updateFlags() {
    const SDL_Keymod m = SDL_GetModState();
    // Insert is carried over because SDL has no modifier state for it; keyDown toggles it. The
    // other flags are rebuilt from SDL on each call.
    std::uint8_t f = static_cast<std::uint8_t>(bios::keyboardFlags() & bios::kInsert);
    if (m & KMOD_RSHIFT) f |= bios::kRightShift;
    if (m & KMOD_LSHIFT) f |= bios::kLeftShift;
    if (m & KMOD_CTRL) f |= bios::kCtrl;
    if (m & KMOD_ALT) f |= bios::kAlt;
    if (m & KMOD_SCROLL) f |= bios::kScrollLock;
    if (m & KMOD_NUM) f |= bios::kNumLock;
    if (m & KMOD_CAPS) f |= bios::kCapsLock;
    bios::setKeyboardFlags(f);
}

// Turns a key press into one BIOS key word. The flags are refreshed first, so they already agree
// with the key when the program reads it.
void keyDown(const SDL_KeyboardEvent& e) {
    updateFlags();
    const SDL_Keymod m = SDL_GetModState();
    const bool numLock = (m & KMOD_NUM) != 0;
    int mods = 0;
    if (m & KMOD_SHIFT) mods |= kModShift;
    if (m & KMOD_CTRL) mods |= kModCtrl;
    if (m & KMOD_ALT) mods |= kModAlt;
    const SDL_Scancode sc = e.keysym.scancode;
    std::uint16_t word = 0;
    // The keypad operators get fixed words, with their own scan codes and the character in the low
    // byte, whatever modifiers are held.
    if (sc == SDL_SCANCODE_KP_PLUS) word = 0x4E2B;
    else if (sc == SDL_SCANCODE_KP_MINUS) word = 0x4A2D;
    else if (sc == SDL_SCANCODE_KP_MULTIPLY) word = 0x372A;
    else if (sc == SDL_SCANCODE_KP_DIVIDE) word = 0x352F;
    else if (sc == SDL_SCANCODE_KP_5 && !numLock) word = 0;
    else {
        int scan = pcScan(sc, numLock);
        // Letters follow the user's keyboard layout: the key that types "a"
        // sends the PC code of "A".
        const SDL_Keycode sym = e.keysym.sym;
        // On a layout where the Q position types "a", pcScan gives 16; the word for 'a' is 0x1E61,
        // and its high byte replaces that with 30.
        if (sym >= 'a' && sym <= 'z') scan = keyWordForChar(static_cast<char>(sym)) >> 8;
        if (scan) word = keyWord(scan, mods, (m & KMOD_CAPS) != 0);
        if (sc == SDL_SCANCODE_INSERT && !(mods & (kModCtrl | kModAlt)))
            bios::setKeyboardFlags(static_cast<std::uint8_t>(bios::keyboardFlags() ^ bios::kInsert));
    }
    if (word) bios::pushKey(word);
}

// Middle is left out because handle sends it as a key and not as a button.
int sdlButtons(std::uint32_t state) {
    int b = 0;
    if (state & SDL_BUTTON(SDL_BUTTON_LEFT)) b |= mouse::kPrimary;
    if (state & SDL_BUTTON(SDL_BUTTON_RIGHT)) b |= mouse::kSecondary;
    return b;
}

// Returns whether the event counts as input, which sdlEvents passes on to its caller.
bool handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            markClosing();
            bios::pushKey(0x2D00);  // closing the window is Alt-X
            return true;
        case SDL_KEYDOWN: keyDown(e.key); return true;
        case SDL_KEYUP: updateFlags(); return true;
        case SDL_MOUSEMOTION:
            // With a logical size set, the SDL renderer has already converted event positions to
            // picture units, so they need no scaling here.
            mouse::hostMove(e.motion.x, e.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The position goes first so that the button change is seen at the place of the click.
            mouse::hostMove(e.button.x, e.button.y);
            if (e.button.button == SDL_BUTTON_MIDDLE) {
                // The middle button is the Enter key.
                if (e.type == SDL_MOUSEBUTTONDOWN) bios::pushKey(0x1C0D);
                return true;
            }
            // Reading the full button state, not just the button of this event, keeps the other
            // one right when both are held.
            mouse::hostButtons(sdlButtons(SDL_GetMouseState(nullptr, nullptr)));
            return true;
        case SDL_MOUSEWHEEL:
            // A flipped wheel reports the opposite sign; negating it keeps positive notches
            // pointing away from the user.
            addWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
            return e.wheel.y != 0;
        case SDL_WINDOWEVENT:
            // A resize or exposure repaints from the last texture.
            if (win().renderer && win().texture) {
                SDL_RenderClear(win().renderer);
                SDL_RenderCopy(win().renderer, win().texture, nullptr, nullptr);
                SDL_RenderPresent(win().renderer);
            }
            // Repainting is not input from the user.
            return false;
        default: return false;
    }
}

}  // namespace

bool sdlStart(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // SDL reads this hint when a texture is created, so it must be set before sdlPresent makes
    // one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    int scale = 1;
    SDL_DisplayMode dm;
    // Finds the largest whole scale within 90% of the desktop's width and 85% of its height. At
    // 2560x1440 the limits are 2304 and 1224: scale 2 needs 1280x960 and fits, scale 3 needs 1440
    // lines and does not. If the query fails, scale stays 1.
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
        while (640 * (scale + 1) <= dm.w * 9 / 10 && 480 * (scale + 1) <= dm.h * 85 / 100) ++scale;
    }
    Window& w = win();
    w.window = SDL_CreateWindow("Tarvo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale, 480 * scale,
                                SDL_WINDOW_RESIZABLE);
    if (!w.window) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_SetWindowMinimumSize(w.window, 640, 480);
    w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) {
        // The message is copied before the clean-up, whose own SDL calls could replace it.
        error = SDL_GetError();
        sdlStop();
        return false;
    }
    SDL_RenderSetLogicalSize(w.renderer, 640, 480);
    SDL_RenderSetIntegerScale(w.renderer, SDL_TRUE);
    // The host cursor is hidden because the presented picture contains its own pointer.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_RenderPresent(w.renderer);
    // Picks up locks that were already on before the window opened.
    updateFlags();
    return true;
}

// Also cleans up after a start that failed halfway, hence the null checks. The texture goes before
// its renderer and the renderer before its window. Clearing the struct afterwards makes a later
// sdlPresent return at once.
void sdlStop() {
    Window& w = win();
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    w = Window{};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool sdlEvents(unsigned waitMs) {
    bool input = false;
    SDL_Event e;
    int x = 0, y = 0;
    if (mouse::takeWarp(x, y) && win().window) {
        // Logical to window coordinates through the renderer's scale.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(win().window, &ww, &wh);
        // Repeats the renderer's whole-number scaling and centring. In a 1500x1000 window s is 2
        // and the borders are 110 and 20, so point 100, 50 lands at 310, 120.
        const int s = std::max(1, std::min(ww / 640, wh / 480));
        SDL_WarpMouseInWindow(win().window, (ww - 640 * s) / 2 + x * s, (wh - 480 * s) / 2 + y * s);
    }
    // Waits for the first event at most; the loop below then drains the queue without blocking.
    // With waitMs 0 there is no wait at all.
    if (waitMs > 0) {
        if (!SDL_WaitEventTimeout(&e, static_cast<int>(waitMs))) return false;
        input |= handle(e);
    }
    while (SDL_PollEvent(&e)) input |= handle(e);
    return input;
}

// Expects three bytes a pixel in red, green, blue order, row after row without padding, so rgb
// must hold at least width * height * 3 bytes.
void sdlPresent(const std::vector<std::uint8_t>& rgb, int width, int height) {
    Window& w = win();
    if (!w.renderer) return;
    if (!w.texture || w.texW != width || w.texH != height) {
        if (w.texture) SDL_DestroyTexture(w.texture);
        w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        w.texW = width;
        w.texH = height;
        // The 256-colour mode fills the same 4:3 screen as the 640x480 one.
        SDL_RenderSetLogicalSize(w.renderer, width == 320 ? 320 : 640, width == 320 ? 240 : 480);
    }
    // If the texture could not be made, this frame is dropped and the next call tries again.
    if (!w.texture) return;
    // Four bytes a pixel: the format every renderer takes without conversion.
    w.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < w.pixels.size(); ++i)
        w.pixels[i] = (std::uint32_t{rgb[i * 3]} << 16) | (std::uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
    // The last argument is the length of a row in bytes, not in pixels.
    SDL_UpdateTexture(w.texture, nullptr, w.pixels.data(), width * 4);
    SDL_RenderClear(w.renderer);
    if (width == 320) {
        // The 200 lines sit in the middle of the 240 logical ones: (240 - 200) / 2 = 20 black
        // lines above and below.
        SDL_Rect dst{0, 20, 320, 200};
        SDL_RenderCopy(w.renderer, w.texture, nullptr, &dst);
    } else {
        SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
    }
    SDL_RenderPresent(w.renderer);
}

}  // namespace platform::display::detail
