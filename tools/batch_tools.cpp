/*
 * Turns the words of a batch command line into state that outlasts the small program: flags and a
 * result text in the shared block, keys in the BIOS buffer, the mode of the text screen. The flag
 * path opens the block from its segment and offset first, and looks at the keyword only once that
 * has succeeded. The keyboard path builds its text, then writes it over the ring, so the limit of
 * 255 characters applies before that of 15 keys.
 */
#include "tools/batch_tools.h"

#include <algorithm>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/sharedblock.h"

namespace tarvo {

namespace {

int fail(std::string_view message) {
    platform::console::writeLine("ERROR:");
    platform::console::writeLine(message);
    platform::console::writeLine();
    platform::console::flush();
    return 1;
}

}  // namespace

void applyFlagKeyword(SharedBlock& block, std::string_view keyword, std::string_view value) {
    if (keyword.find('=') != std::string_view::npos) {
        struct { std::string_view word; SharedBlock::Flag flag; bool on; } const table[] = {
            {"BUILD=FALSE", SharedBlock::Build, false},   {"BUILD=TRUE", SharedBlock::Build, true},
            {"PLAYMAP=FALSE", SharedBlock::PlayMap, false}, {"PLAYMAP=TRUE", SharedBlock::PlayMap, true},
            {"RETURN=FALSE", SharedBlock::Return, false}, {"RETURN=TRUE", SharedBlock::Return, true},
        };
        for (const auto& t : table)
            if (keyword == t.word) block.setFlag(t.flag, t.on);
    }
    // Both keywords overwrite the same text, and an empty value still leaves the prefix: "BUILT"
    // alone stores "BUILT " with its space.
    if (keyword == "ERROR") block.setText(SharedBlock::RunParams, "ERROR:" + std::string(value));
    if (keyword == "BUILT") block.setText(SharedBlock::RunParams, "BUILT " + std::string(value));
}

int runTarvoflg(const std::vector<std::string>& params) {
    platform::sharedblock::Block storage;
    // The count is tested first, so params[0] and params[1] exist when they are read.
    if (params.size() < 2 || !openLauncherBlock(storage, params[0], params[1]))
        return fail(kRequiresLauncher);
    if (params.size() < 3) return fail("Missing parameter");
    SharedBlock block(storage);
    applyFlagKeyword(block, params[2], params.size() > 3 ? std::string_view(params[3]) : "");
    return 0;
}

std::string keypushText(const std::vector<std::string>& params) {
    std::string text;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (i) text += ' ';
        text += params[i];
    }
    if (text.size() > 255) text.resize(255);
    for (char& c : text)
        if (c == '!') c = '\r';
    return text;
}

void stuffKeyboard(std::string_view text) {
    const std::size_t n = std::min(text.size(), kKeyBufferKeys);
    // Each key is a word. The cast to unsigned char keeps a character above 127 from spilling into
    // the high byte, where the scan code goes.
    for (std::size_t i = 0; i < n; ++i)
        platform::bios::writeWord(static_cast<std::uint16_t>(platform::bios::kBufferStart + 2 * i),
                                  static_cast<unsigned char>(text[i]));
    // Head is the first slot, tail one past the last key; equal values mean an empty ring, which
    // is what an empty text gives.
    platform::bios::writeWord(0x1A, platform::bios::kBufferStart);
    platform::bios::writeWord(0x1C, static_cast<std::uint16_t>(platform::bios::kBufferStart + 2 * n));
}

void resetVideo() { platform::console::resetTextMode(50); }

}  // namespace tarvo
