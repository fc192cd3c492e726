// A test helper that stands in for the editor's side of the shared block:
//   blockprobe SEG OFF dump            one line per field (character 179 as '|')
//   blockprobe SEG OFF set FIELD TEXT  sets a text field
//   blockprobe SEG OFF path            the block's file
//   blockprobe keys                    the BIOS keyboard buffer: head, tail, keys
//   blockprobe kbflags N               sets the BIOS keyboard flags byte
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "launcher/shared_block.h"
#include "platform/bios.h"
#include "platform/sharedblock.h"

using tarvo::SharedBlock;

namespace {

std::string visible(std::string s) {
    for (char& c : s)
        if (c == tarvo::kArgSeparator) c = '|';
    return s;
}

struct Named { const char* name; SharedBlock::Text text; };
constexpr Named kTexts[] = {
    {"gameProgram", SharedBlock::GameProgram}, {"dataDir", SharedBlock::DataDir},
    {"gameDir", SharedBlock::GameDir},         {"pwadDir", SharedBlock::PwadDir},
    {"playParams", SharedBlock::PlayParams},   {"runProgram", SharedBlock::RunProgram},
    {"runParams", SharedBlock::RunParams},     {"editorArgs", SharedBlock::EditorArgs},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "keys") {
        const unsigned head = platform::bios::readWord(0x1A), tail = platform::bios::readWord(0x1C);
        std::printf("head=%04X tail=%04X keys=", head, tail);
        for (unsigned p = head; p != tail && p >= 0x1E && p < 0x3E; p = p + 2 >= 0x3E ? 0x1E : p + 2)
            std::printf("%04X ", platform::bios::readWord(static_cast<std::uint16_t>(p)));
        std::printf("\n");
        return 0;
    }
    if (argc >= 3 && std::string_view(argv[1]) == "kbflags") {
        platform::bios::setKeyboardFlags(static_cast<std::uint8_t>(std::atoi(argv[2])));
        return 0;
    }
    if (argc < 4) return 2;
    platform::sharedblock::Block storage;
    if (!storage.open(argv[1], argv[2])) {
        std::printf("cannot open\n");
        return 3;
    }
    SharedBlock block(storage);
    const std::string_view cmd = argv[3];
    if (cmd == "dump") {
        std::printf("mark=%s\n", block.markValid() ? "Tarvo" : "bad");
        std::printf("return=%d playmap=%d build=%d\n", block.flag(SharedBlock::Return),
                    block.flag(SharedBlock::PlayMap), block.flag(SharedBlock::Build));
        for (const auto& t : kTexts) std::printf("%s=%s\n", t.name, visible(block.text(t.text)).c_str());
        return 0;
    }
    if (cmd == "set" && argc >= 6) {
        for (const auto& t : kTexts)
            if (std::string_view(argv[4]) == t.name) {
                block.setText(t.text, argv[5]);
                return 0;
            }
        return 4;
    }
    if (cmd == "path") {
        std::printf("%s\n", storage.runtimeFile(".blk").c_str());
        return 0;
    }
    return 2;
}
