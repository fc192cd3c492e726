// Runs one WAD file through every reader of WAD input: the container, the
// texture lumps, the directory listing, the WAD list's resource scan and
// commands, and the map loader. Returns a description of the first broken
// promise (a read past the directory, a lump read that disagrees with its
// entry, ...) or "" when all held. Crashes and out-of-range reads are left to
// the sanitizers.
#pragma once
#include <string>

#include "editor/messages/messages.h"
#include "common/wad.h"
#include "common/wad_listing.h"
#include "common/wad_textures.h"
#include "editor/wad/rescinfo.h"
#include "editor/wad/wadlist_commands.h"
#include "platform/memory.h"
#include "platform/xms.h"
#ifdef TARVO_FUZZ_MAP_LOADER
#include "editor/map/em_map.h"
#include "editor/map/map_host.h"
#include "editor/map/map_load.h"
#endif

namespace fuzz {

// Thrown by the fatal hooks below, so that a fatal exit unwinds to the check that caused it and
// the fuzzer can go on with the next input.
struct FatalEnd {
    std::string message;
};

// Opens the file and tests what the container reports against itself. A refused file is a pass,
// provided that nothing stays open.
inline std::string checkContainer(const std::string& path) {
    wad::WadFile w;
    if (w.open(path) != wad::OpenError::None) return w.isOpen() ? "failed open left the file open" : "";
    if (w.entryCount() > w.headerCount()) return "more entries than the header counts";
    // Widened to 64 bits before the product, so a huge entry count cannot overflow the test
    // itself.
    if (static_cast<std::int64_t>(w.entryCount()) * wad::kDirEntrySize + w.directoryOffset() > w.fileSize())
        return "directory entries past the end of the file";
    std::vector<std::byte> out;
    // Stops after 64 lumps, which bounds the time spent on one input.
    for (int i = 0; i < w.entryCount() && i < 64; ++i) {
        bool ok = w.readLump(i, out);
        // A read must succeed exactly when lumpInFile() says the lump lies in the file; either one
        // alone being true is a broken promise.
        if (ok != w.lumpInFile(i)) return "lump " + std::to_string(i) + " read disagrees with its bounds";
        // A negative size in the entry counts as 0, so such a lump must read as empty.
        if (ok && out.size() != static_cast<std::size_t>(std::max(w.entry(i).size, 0)))
            return "lump " + std::to_string(i) + " read the wrong size";
        if (!ok && !out.empty()) return "failed read left data";
    }
    std::string err;
    std::vector<wad::LumpName> names;
    std::vector<wad::TextureDef> defs;
    for (const char* lump : {"PNAMES", "TEXTURE1", "TEXTURE2"}) {
        int i = w.find(lump);
        if (i < 0 || !w.readLump(i, out)) continue;
        if (lump[0] == 'P') {
            // Four bytes of count and eight per name: three names need 28 bytes, and a shorter
            // lump cannot have held them.
            if (wad::parsePatchNames(out, names, err) && names.size() * 8 + 4 > out.size())
                return "PNAMES parsed more names than it holds";
        } else if (wad::parseTextures(out, defs, err)) {
            for (const auto& d : defs)
                if (d.recordOffset + wad::kTextureHeaderSize + d.patches.size() * wad::kTexturePatchSize > out.size())
                    return "texture parsed past its lump";
        }
    }
    return "";
}

inline std::string checkListing(const std::string& path) {
    std::string out, fatal;
    // Failing is allowed, but the message must then begin with "*** "; rfind() from position 0
    // tests the start alone.
    if (!wad::listOneWad(path, "", wad::parseListingLetters("NSPCV"), out, fatal) && fatal.rfind("*** ", 0) != 0)
        return "listing failed without its message";
    return "";
}

// Loads the IWAD, appends the file under test and runs the list's reports. A fatal exit passes as
// long as it carries a message.
inline std::string checkWadList(const std::string& iwadPath, const std::string& path) {
    std::string pending;
    rescinfo::Host h;
    h.game = rescinfo::Game::Doom2;
    h.fullPwadPatchScan = true;
    // The channel's hooks point at this frame: put back when it ends.
    struct ChannelBack {
        // Runs on every way out, exceptions included. It is declared after pending, so the hooks
        // are taken away while the string they refer to still exists.
        ~ChannelBack() { messages::reset(); }
    } channelBack;
    messages::channel().pending = [&pending] { return pending; };
    messages::channel().setPending = [&pending](const std::string& s) { pending = s; };
    messages::channel().fatal = [](const std::string& m) { throw FatalEnd{m}; };
    // Two message numbers get a text of bracketed names; the others come back empty.
    messages::channel().text = [](int n, const std::string&) -> std::string {
        if (n == 162) return "[WALL00_1]";
        if (n == 266) return "[THINGS][LINEDEFS][SIDEDEFS][VERTEXES][SEGS][SSECTORS][NODES][SECTORS][REJECT][BLOCKMAP]";
        return "";
    };
    rescinfo::WadList list(h);
    list.setIwadName(iwadPath);
    try {
        // A fault in the fuzzer's own setup, reported so that it does not pass for a clean run.
        if (!list.openAll(false)) return "the fuzzing IWAD did not open: " + pending;
        list.appendPwad(path);
        if (list.count() > 1) return "one append made more than one PWAD";
        for (int n = 1; n <= rescinfo::kMapCount; ++n)
            if (list.mapTable(n) > list.count()) return "map table names a WAD not in the list";
        rescinfo::listRows(list);
        for (int i = 0; i <= list.count(); ++i) rescinfo::wadInformation(list, i);
        list.resourceReport();
    } catch (const FatalEnd& e) {
        if (e.message.empty()) return "fatal exit without a message";
    }
    return "";
}

#ifdef TARVO_FUZZ_MAP_LOADER
// Loads map 1 with the IWAD and the file under test. The hooks set here capture nothing, so they
// can stay in place after the return.
inline std::string checkMapLoader(const std::string& iwadPath, const std::string& path) {
    messages::channel().fatal = [](const std::string& m) { throw FatalEnd{m}; };
    messages::channel().console = [](const std::string&) {};
    em_map::host().status = [](const std::string&, const std::string&) {};
    wad::WadFile iw, pw;
    if (iw.open(iwadPath) != wad::OpenError::None) return "the fuzzing IWAD did not open";
    // A file that does not open is no failure here; checkContainer() has already judged it.
    if (pw.open(path) != wad::OpenError::None) return "";
    wad::WadFile* files[] = {&iw, &pw};
    em_map::MapSource src;
    src.wads = files;
    src.game = em_map::Game::Doom2;
    src.mapTable[1] = 1;
    // A fresh state for each input, so that no result depends on the map loaded before. The map
    // number has to be set after it.
    em_map::mapState() = em_map::MapState{};
    em_map::mapState().mapNumber = 1;
    try {
        em_map::loadMap(src, 1);
        em_map::referenceProblems();
    } catch (const FatalEnd& e) {
        if (e.message.empty()) return "fatal exit without a message";
    }
    return "";
}
#endif

// Runs the checks in turn and returns the first failure, so later checks do not run once one has
// failed.
inline std::string exerciseAll(const std::string& iwadPath, const std::string& path) {
    // Set again for each input, so that all start alike. With an XMS capacity of 0, present() is
    // false and allocate() refuses every request.
    platform::memory::setBudget(600000);
    platform::xms::setCapacityKB(0);
    // These two need just the path, so one loop serves them; the checks below also need the IWAD.
    for (auto* check : {checkContainer, checkListing}) {
        std::string r = check(path);
        if (!r.empty()) return r;
    }
    std::string r = checkWadList(iwadPath, path);
#ifdef TARVO_FUZZ_MAP_LOADER
    if (r.empty()) r = checkMapLoader(iwadPath, path);
#endif
    return r;
}

}  // namespace fuzz
