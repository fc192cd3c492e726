// Child process for the platform tests: does one thing with the shared block,
// the BIOS record, the console or its arguments, and reports on stdout.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/sharedblock.h"
#include "platform/textscreen.h"

int main(int argc, char** argv) {
    if (argc < 2) return 99;
    std::string cmd = argv[1];
    if (cmd == "args") {  // each argument in brackets, one a line
        for (int i = 2; i < argc; ++i) std::printf("[%s]\n", argv[i]);
        return 0;
    }
    if (cmd == "exit" && argc == 3) return std::atoi(argv[2]);
    if (cmd == "run" && argc == 4) {  // run PROGRAM PARAMS: the DOS error and exit code
        auto r = platform::process::run(argv[2], argv[3]);
        std::printf("%d %d\n", r.dosError, r.exitCode);
        return 0;
    }
    if (cmd == "block" && argc == 6) {  // block SEG OFF INDEX VALUE
        platform::sharedblock::Block b;
        if (!b.open(argv[2], argv[3])) {
            std::printf("refused\n");
            return 3;
        }
        const std::uint8_t* d = b.data();
        std::printf("mark %.*s\n", d[0] <= 5 ? d[0] : 5, reinterpret_cast<const char*>(d + 1));
        b.data()[std::atoi(argv[4])] = static_cast<std::uint8_t>(std::atoi(argv[5]));
        return 0;
    }
    if (cmd == "push") {  // push TEXT: each character as a key
        for (const char* p = argc > 2 ? argv[2] : ""; *p; ++p)
            if (!platform::bios::pushKey(static_cast<unsigned char>(*p))) return 4;
        return 0;
    }
    if (cmd == "pop") {  // every waiting key word in hex
        while (auto k = platform::bios::popKey()) std::printf("%04x\n", *k);
        return 0;
    }
    if (cmd == "flags") {
        std::printf("%02x\n", platform::bios::keyboardFlags());
        return 0;
    }
    if (cmd == "readkeys" && argc == 3) {  // readkeys N: what readKey returns
        for (int i = 0, n = std::atoi(argv[2]); i < n; ++i) std::printf("%d\n", platform::console::readKey());
        return 0;
    }
    if (cmd == "say") {  // coloured console text with a code page 437 line
        platform::console::setColour(12);
        platform::console::write("ERROR:\xC4");
        platform::console::resetColour();
        platform::console::writeLine();
        platform::console::flush();
        return 0;
    }
    if (cmd == "screen") {  // a full-screen text form, shown and closed
        platform::textscreen::open(25);
        platform::textscreen::write(1, 1, "\xC9\xCD TARVOCFG", 0x1F);
        platform::textscreen::present();
        platform::textscreen::write(1, 2, "X", 0x4E);
        platform::textscreen::present();
        platform::textscreen::close();
        return 0;
    }
    if (cmd == "year") {
        std::printf("%d\n", platform::clock::now().year);
        return 0;
    }
    return 99;
}
