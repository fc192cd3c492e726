/*
 * Keeps an ordered list of open WADs, the IWAD at index 0 and PWADs from 1 to count_, and works
 * out which of them supplies each map, the textures and the patches. Names are recorded first,
 * then openAll opens them one by one through appendPwad, which ends in reMapPWADs. That pass drops
 * duplicates, scans new entries once into flags and a map set, and drops PWADs that later ones
 * have made useless. Later entries win over earlier ones. Providers, the map table and the loaded
 * map all refer to WADs by list index, so a removal has to be followed by renumbering and a new
 * recompute.
 */
#include "editor/wad/rescinfo.h"

#include "editor/messages/messages.h"

#include <algorithm>
#include <cstdio>

#include "common/dos_error_text.h"
#include "common/wad_textures.h"
#include "platform/dosfs.h"
#include "platform/memory.h"

namespace rescinfo {

// Twelve characters of the name fit after "../": "C:\WADS\LONGLEVELNAME.WAD" becomes
// "../LONGLEVELNAM". A name without a separator is used whole.
std::string shortDisplayName(std::string_view fileName) {
    // Shown with this platform's separator, like every path.
    std::size_t slash = fileName.find_last_of("\\/");
    std::string_view tail = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    std::string out = "../" + std::string(tail);
    if (out.size() > 15) out.resize(15);
    return out;
}

std::string addDefaultExtension(std::string_view name, std::string_view extension) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // The dot is looked for near the end only, so one in a directory name further left does not
    // count as an extension. "C:\MY.DIR\LEVELS" ends in "LEVELS" and gets ".WAD"; "LEVELS.WAD"
    // ends in "LS.WAD" and stays as it is.
    std::string_view last6 = std::string_view(out).substr(out.size() > 6 ? out.size() - 6 : 0);
    if (last6.find('.') == std::string_view::npos) {
        out += '.';
        for (char c : extension) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    return out;
}

std::string mapLabel(Game game, int n) {
    if (game == Game::Doom2) return "MAP" + std::to_string(n);
    // Nine maps make an episode: n = 9 gives 8 / 9 + 1 = 1 and 8 % 9 + 1 = 9, so E1M9, and n = 10
    // gives E2M1.
    int e = (n - 1) / 9 + 1, m = (n - 1) % 9 + 1;
    return "E" + std::to_string(e) + "M" + std::to_string(m);
}

WadList::WadList(Host host) : host_(std::move(host)) {}

// --- host access -----------------------------------------------------------

std::string WadList::text(int n, const std::string& insert) const { return messages::text(n, insert); }
void WadList::pending(const std::string& m) { messages::setPending(m); }
std::string WadList::pendingText() const { return messages::pending(); }
void WadList::con(const std::string& s) const { messages::console(s); }
void WadList::journal(const std::string& s) const { messages::journal(s); }
// The flag lets appendPwad and openAll stop early should messages::fatal return.
void WadList::fatal(const std::string& s) {
    fatalSeen_ = true;
    messages::fatal(s);
}

// --- building the list -----------------------------------------------------

void WadList::setUpEntry(int i, std::string_view name) {
    // The whole entry is replaced, so flags, map set and the scanned mark start empty and the next
    // reMapPWADs scans it.
    WadEntry& e = entry(i);
    e = WadEntry{};
    e.fileName = std::string(name);
    e.shortName = shortDisplayName(name);
}

// Changes the names only; the file, flags and other fields of entry 0 stay as they were.
void WadList::setIwadName(std::string_view name) {
    entries_[0].fileName = std::string(name);
    entries_[0].shortName = shortDisplayName(name);
}

void WadList::addNamedWad(std::string_view raw, bool* iwadGiven) {
    std::string name = addDefaultExtension(raw, "WAD");
    // The name is upper case by now, so a plain comparison is enough. A separator is required
    // before the IWAD name: "C:\DOOM.WAD" matches, "MYDOOM.WAD" does not and is listed as a PWAD.
    for (std::string_view iwad : {"DOOM.WAD", "DOOM2.WAD", "HERETIC.WAD"}) {
        bool match = name == iwad;
        for (char sep : {'\\', '/', ':'})
            if (name.find(std::string(1, sep) + std::string(iwad)) != std::string::npos) match = true;
        if (match) {
            setIwadName(name);
            if (iwadGiven) *iwadGiven = true;
            return;
        }
    }
    // A full list or a name already listed is passed over without a message, unlike in appendPwad,
    // which reports a full list.
    if (count_ >= kMaxPwads) return;
    for (int i = 1; i <= count_; ++i)
        if (entry(i).fileName == name) return;
    ++count_;
    setUpEntry(count_, name);
}

std::vector<std::string> WadList::pwadFileNames() const {
    std::vector<std::string> out;
    for (int i = 1; i <= count_; ++i) out.push_back(entry(i).fileName);
    return out;
}

bool WadList::openEntry(int i) {
    WadEntry& e = entry(i);
    // The IWAD is looked for with the game directory, PWADs with their own.
    const std::string& dir = i == 0 ? host_.gameDirectory : host_.pwadDirectory;
    wad::OpenError err = e.file.open(e.fileName, dir);
    if (err != wad::OpenError::None) {
        // The last name tried: joined with the directory when that was tried.
        e.fileName = e.file.fileName();
        pending("PWAD file\\" + std::string(wad::openErrorText(err)) + platform::dosfs::shownPath(e.fileName));
        return false;
    }
    // The file may have been opened under another name than the one asked for, so both names are
    // taken again from it. Duplicate detection compares these names.
    e.fileName = e.file.fileName();
    e.shortName = shortDisplayName(e.fileName);
    e.lumpCount = e.file.headerCount();
    e.directoryOffset = e.file.directoryOffset();
    return true;
}

bool WadList::appendPwad(std::string_view name) {
    // The first WAD opened into an empty list becomes the IWAD. openAll relies on this by clearing
    // the entries and count_ before it appends the IWAD name.
    bool first = count_ == 0 && !entries_[0].file.isOpen();
    if (!first && count_ >= kMaxPwads) {
        pending(text(145, std::to_string(kMaxPwads)));
        return false;
    }
    // The slot lies just past the counted entries until count_ is raised below, so a failed open
    // only has to blank it and the list is unchanged.
    int i = first ? 0 : count_ + 1;
    setUpEntry(i, name);
    if (!openEntry(i)) {
        entry(i) = WadEntry{};
        return false;
    }
    if (i == 0) {
        // Sets every resource flag. The IWAD is not scanned, since reMapPWADs starts at 1.
        entry(0).flags = 255;
        detectIwadVersion();
        if (fatalSeen_) return false;
    } else {
        count_ = i;
    }
    // The new entry is not yet scanned, so this call classifies it. It may also remove it again or
    // shift it to a lower index, so callers should not assume that it still sits at i.
    reMapPWADs();
    return true;
}

bool WadList::openAll(bool progress) {
    // Both the IWAD name and the PWAD names are copied before the entries are wiped, since the
    // entries are the only place that holds them.
    std::string iwad = entries_[0].fileName;
    std::vector<std::string> names = pwadFileNames();
    for (auto& e : entries_) e = WadEntry{};
    count_ = 0;
    fatalSeen_ = false;
    mapTable_.fill(0);
    if (!appendPwad(iwad)) {
        // Keep the names so that a later attempt can open them again.
        setIwadName(iwad);
        for (const std::string& name : names) setUpEntry(++count_, name);
        return false;
    }
    entry(0).flags = 255;
    if (host_.createSwapFiles) host_.createSwapFiles();
    int n = static_cast<int>(names.size());
    if (progress) con(" 0/" + std::to_string(n) + "  " + platform::dosfs::shownPath(entry(0).fileName) + "\n");
    // Each round has to switch notices off again, because the reMapPWADs inside appendPwad
    // switches them on as it finishes. A PWAD that cannot be opened is left out and the loop goes
    // on with the next; only a fatal error stops it.
    for (int i = 1; i <= n; ++i) {
        if (progress) {
            char num[16];
            std::snprintf(num, sizeof num, "%2d", i);
            con(std::string(num) + "/" + std::to_string(n) + "  " + platform::dosfs::shownPath(names[static_cast<std::size_t>(i - 1)]));
        }
        // The list is being rebuilt, not updated: while part of it is back,
        // the loaded map's WAD may not be there yet, which is no news.
        noticesEnabled_ = false;
        appendPwad(names[static_cast<std::size_t>(i - 1)]);
        if (fatalSeen_) return false;
        if (progress) con("\n");
    }
    noticesEnabled_ = true;
    return true;
}

void WadList::detectIwadVersion() {
    WadEntry& iw = entry(0);
    // The version is read from the first byte of the IWAD's own DEMO1 lump. A lump that is absent,
    // empty or not fully readable in the file ends in a fatal error.
    int demo = iw.file.find("DEMO1");
    std::vector<std::byte> first;
    if (demo < 0 || !iw.file.lumpInFile(demo) || iw.file.entry(demo).size < 1 ||
        !iw.file.readAt(iw.file.entry(demo).offset, 1, first)) {
        fatal("Error in IWAD: " + iw.fileName);
        return;
    }
    // Values below 100 are not taken as versions and are replaced by a default: 102 for the Doom
    // games, 100 for Heretic. The number is split at the hundreds for display, so 109 reads "1.9",
    // and 106 with the suffix "66" reads "1.666".
    int v = static_cast<int>(first[0]);
    versionSuffix_.clear();
    if (host_.game != Game::Heretic) {
        if (v < 100)
            v = 102;
        else if (v == 106)
            versionSuffix_ = "66";
    } else if (v < 100) {
        v = 100;
    }
    iwadVersion_ = static_cast<std::uint8_t>(v);
    if (host_.versionReport)
        con(host_.gameName + " version " + std::to_string(v / 100) + "." + std::to_string(v % 100) + versionSuffix_ +
            " detected.\n");
}

// The digit comes from the last five-letter DEMO lump that scan met in entry i. The lump itself
// may be found in a lower WAD, so the checks go by ref.wad and not by i. An index outside the list
// gives 0 quietly; a lump that cannot be found or read is fatal.
std::uint8_t WadList::demoVersion(int i) {
    if (i < 0 || i > count_) return 0;
    std::string lump = std::string("DEMO") + entry(i).demoDigit;
    wad::LumpRef ref;
    std::vector<std::byte> first;
    if (entry(i).demoDigit == '\0' || !findLump(lump, i, ref) ||
        entry(ref.wad).file.entry(ref.index).size < 1 ||
        !entry(ref.wad).file.lumpInFile(ref.index) ||
        !entry(ref.wad).file.readAt(entry(ref.wad).file.entry(ref.index).offset, 1, first)) {
        fatal("Error in PWAD: " + entry(i).fileName);
        return 0;
    }
    return static_cast<std::uint8_t>(first[0]);
}

// --- removal ---------------------------------------------------------------

void WadList::removeOnly(int i) {
    // Closes the gap and renumbers the texture and patch providers and the loaded map. mapTable_
    // still holds the old indexes afterwards, so the caller has to run recompute before relying on
    // it.
    if (i < 1 || i > count_) return;
    // The open files move down with their entries; nothing is reopened.
    for (int k = i; k < count_; ++k) entry(k) = std::move(entry(k + 1));
    entry(count_) = WadEntry{};
    --count_;
    // If the provider itself goes, the host is told to fall back to index 0. If it merely moves
    // down, say from 3 to 2 when PWAD 1 goes, its data is the same and the host is not called.
    if (textureProvider_ == i) {
        textureProvider_ = 0;
        if (host_.switchTextureProvider) host_.switchTextureProvider(0);
    } else if (textureProvider_ > i) {
        --textureProvider_;
    }
    if (patchProvider_ == i) {
        patchProvider_ = 0;
        if (host_.switchPatchProvider) host_.switchPatchProvider(0);
    } else if (patchProvider_ > i) {
        --patchProvider_;
    }
    // A loaded map whose PWAD is removed is from then on counted as the IWAD's. The value 255
    // means no WAD and must not be counted down like an index.
    const CurrentMap cm = currentMap();
    if (cm.wad == i)
        setCurrentMapWad(0);
    else if (cm.wad > i && cm.wad != kNoMapWad)
        setCurrentMapWad(cm.wad - 1);
}

void WadList::setCurrentMapWad(int wad) {
    if (host_.setCurrentMapWad)
        host_.setCurrentMapWad(wad);
    else
        ownMap_.wad = wad;
}

void WadList::removePwad(int i) {
    if (i < 1 || i > count_) return;
    removeOnly(i);
    reMapPWADs();
}

// --- the resource pass -----------------------------------------------------

bool WadList::hasMap(int w, int n) const {
    // Maps are stored as bits, 16 to a word, counted from map 1. Map 20 is 19 / 16 = word 1, 19 %
    // 16 = bit 3; map 32 is the top bit of word 1.
    if (w < 0 || w > count_ || n < 1 || n > kMapCount) return false;
    const auto& set = entry(w).mapSet;
    return (set[static_cast<std::size_t>((n - 1) / 16)] >> ((n - 1) % 16)) & 1;
}

// A number outside 1 to 32 gives 0, the same answer as for a map that no PWAD replaces.
int WadList::mapTable(int n) const { return n >= 1 && n <= kMapCount ? mapTable_[static_cast<std::size_t>(n)] : 0; }

// Counts the maps that this PWAD supplies at present. mapsIn also counts those that a later PWAD
// overrides, so it can be larger. The IWAD gives 0 here.
int WadList::activeMaps(int i) const {
    if (i < 1) return 0;
    int k = 0;
    for (int n = 1; n <= kMapCount; ++n)
        if (mapTable_[static_cast<std::size_t>(n)] == i) ++k;
    return k;
}

int WadList::mapsIn(int i) const {
    int k = 0;
    for (int n = 1; n <= kMapCount; ++n)
        if (hasMap(i, n)) ++k;
    return k;
}

// Derives the map table and providers from the map sets and flags, so it must run again after a
// scan or a removal. For each map the highest PWAD that has it wins; 0 leaves it to the IWAD.
void WadList::recompute() {
    for (int n = 1; n <= kMapCount; ++n) {
        int w = 0;
        for (int i = count_; i >= 1; --i)
            if (hasMap(i, n)) {
                w = i;
                break;
            }
        mapTable_[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(w);
    }
    // A PWAD with textures takes the patches as well. With textures in PWAD 1 and only patches in
    // PWAD 2, both providers become 1. Patches on their own are considered only when no PWAD has
    // textures.
    int textures = 0, patches = 0;
    for (int i = count_; i >= 1 && !textures; --i)
        if (entry(i).flags & kTextures) textures = i;
    if (textures) {
        if (textureProvider_ != textures) {
            textureProvider_ = textures;
            if (host_.switchTextureProvider) host_.switchTextureProvider(textures);
        }
    } else {
        for (int i = count_; i >= 1 && !patches; --i)
            if (entry(i).flags & kPatches) patches = i;
    }
    int want = textures ? textures : patches;
    // The host is called on a change only, so repeated passes do not make it switch to the same
    // data again.
    if (patchProvider_ != want) {
        patchProvider_ = want;
        if (host_.switchPatchProvider) host_.switchPatchProvider(want);
    }
}

// The names are loaded at most once per pass and shared by the scans in it; reMapPWADs frees them
// at the end. After a failure the loaded mark stays false, so the next scan tries again and the
// full patch check is skipped.
void WadList::loadIwadPatchNames() {
    if (iwadPatchNamesLoaded_) return;
    WadEntry& iw = entry(0);
    int at = iw.file.find("PNAMES");
    if (at < 0) return;
    std::vector<std::byte> lump;
    std::string err;
    if (!iw.file.readLump(at, lump, &err)) return;
    if (lump.size() < 4) return;
    std::int32_t count = wad::getI32(lump, 0);
    // Each name takes 8 bytes, so 350 names need 2800. The product is formed in 64 bits so that a
    // large count cannot wrap round before the memory test.
    std::uint64_t need = count > 0 ? static_cast<std::uint64_t>(count) * 8 : 0;
    if (need > platform::memory::largestFreeBlock() || !platform::memory::reserve(static_cast<std::uint32_t>(need))) {
        pending(text(163, ""));
        return;
    }
    if (!wad::parsePatchNames(lump, iwadPatchNames_, err)) {
        // The reservation is only bookkeeping beside the vector, so each way out after it must
        // either give it back or record its size for later release.
        platform::memory::release(static_cast<std::uint32_t>(need));
        return;
    }
    iwadPatchNamesReserved_ = static_cast<std::uint32_t>(need);
    iwadPatchNamesLoaded_ = true;
}

void WadList::scan(int i) {
    WadEntry& e = entry(i);
    if (host_.debugConsole) con(" [");
    if (host_.fullPwadPatchScan) loadIwadPatchNames();
    // Marked before the work starts, so an entry is classified once and later passes skip it.
    e.scanned = true;
    e.flags = 0;
    e.mapSet = {0, 0};
    auto exists = [this](const std::string& f) {
        return host_.fileExists ? host_.fileExists(f) : platform::dosfs::exists(f);
    };
    // Cuts the three-letter extension but keeps the dot: "LEVELS.WAD" looks for "LEVELS.TIX" and
    // "LEVELS.PIX" beside it. Either file counts as the resource itself.
    std::string base = e.fileName.size() >= 3 ? e.fileName.substr(0, e.fileName.size() - 3) : std::string();
    if (exists(base + "TIX")) e.flags |= kTextures;
    if (exists(base + "PIX")) e.flags |= kPatches;
    if (host_.quietConsole) con(".");

    const std::string mapLumps = text(266);
    const std::string wallPatches = text(162);
    // The brackets make the search match whole names: "AB" looks for "[AB]" and so does not match
    // "[ABC]".
    auto listed = [](const std::string& list, const std::string& name) {
        return !name.empty() && list.find("[" + name + "]") != std::string::npos;
    };
    // Used only with assumeCorrectPwads: after S_START everything up to S_END is skipped, after
    // F_START everything up to F_END. If the end marker never comes, the rest of the directory is
    // skipped too.
    std::string awaitedEnd;  // skip mode while not empty
    const int n = e.file.entryCount();
    for (int k = 0; k < n; ++k) {
        const wad::LumpName& ln = e.file.entry(k).name;
        std::string name = wad::nameText(ln);
        if (!awaitedEnd.empty()) {
            if (name == awaitedEnd) awaitedEnd.clear();
            continue;
        }
        // The tests run from the most specific kinds to the wall patches, and the first that fits
        // decides. A name starting with "DS" is therefore counted as a sound even if it is also in
        // a patch list.
        if (name.rfind("DS", 0) == 0 || name.rfind("DP", 0) == 0) {
            e.flags |= kSounds;
        } else if (name.rfind("D_", 0) == 0) {
            e.flags |= kMusic;
        } else if (name.size() == 5 && name.rfind("DEMO", 0) == 0) {
            e.demoDigit = name[4];
            if (host_.debugConsole) con("d");
        } else if (name == "PNAMES") {
            e.flags |= kPatchList;
            if (host_.debugConsole) con("P");
        } else if (wad::isMapLabel(ln)) {
            if (host_.debugConsole) con("m");
            int m = wad::mapNumberOf(ln);
            // The range check keeps the word index within the two words of mapSet. A label outside
            // it still sets kMaps below, but has no bit.
            if (m >= 1 && m <= kMapCount)
                e.mapSet[static_cast<std::size_t>((m - 1) / 16)] |= static_cast<std::uint16_t>(1u << ((m - 1) % 16));
            e.flags |= kMaps;
            // The map's data lumps are passed over; the first other lump is
            // classified in its turn.
            while (k + 1 < n && listed(mapLumps, wad::nameText(e.file.entry(k + 1).name))) ++k;
        } else if (name == "PLAYPAL") {
            paletteProvider_ = i;
            if (host_.debugConsole) con("p");
        } else if ((name == "TEXTURE1" || name == "TEXTURE2") && !(e.flags & kTextures)) {
            e.flags |= kTextures;
            if (host_.debugConsole) con("T");
        } else if (name == "S_START" || name == "F_START") {
            e.flags |= name[0] == 'S' ? kSprites : kFlats;
            if (host_.assumeCorrectPwads) awaitedEnd = name.substr(0, 2) + "END";
        } else if (!(e.flags & kPatches)) {
            // Reached only until a first patch is found, as one is enough for the flag. The fixed
            // list is tried before the longer search through the IWAD's patch names.
            if (listed(wallPatches, name)) {
                e.flags |= kPatches;
            } else if (host_.fullPwadPatchScan && iwadPatchNamesLoaded_ &&
                       std::find(iwadPatchNames_.begin(), iwadPatchNames_.end(), ln) != iwadPatchNames_.end()) {
                e.flags |= kPatches;
            }
        }
    }
    if (e.flags == 0) {
        pending("WAD\\This WAD file does not contain any maps or external graphics resources.");
        journal("R:no stuff");
        // After this e refers to whatever moved into place i, so it must not be used again. The
        // caller notices the removal by the lower count.
        removeOnly(i);
    }
    if (host_.debugConsole) con("]");
}

void WadList::reMapPWADs() {
    // 1. Duplicates: the earlier of two entries with the same file name goes.
    bool again = true;
    // A removal shifts the indexes, so the search starts afresh each time. With A, B, A the pair 3
    // and 1 is found, entry 1 goes and B, A remains. Doing this before the scan saves scanning an
    // entry that is about to go.
    while (again && count_ >= 2) {
        again = false;
        for (int p = count_; p >= 2 && !again; --p)
            for (int q = p - 1; q >= 1 && !again; --q)
                if (entry(p).fileName == entry(q).fileName) {
                    journal("R:rpt" + std::to_string(p) + "," + std::to_string(q));
                    removeOnly(q);
                    again = true;
                }
    }
    // 2. and 3.
    recompute();
    for (int i = 1; i <= count_; ++i) {
        if (entry(i).scanned) continue;
        int before = count_;
        scan(i);
        if (count_ < before) --i;  // an empty PWAD was dropped; the next moved into place i
    }
    // The names are needed only while scanning. The reserved size must be given back exactly once,
    // hence the reset of both the size and the loaded mark.
    if (iwadPatchNamesLoaded_) {
        iwadPatchNames_.clear();
        iwadPatchNames_.shrink_to_fit();
        platform::memory::release(iwadPatchNamesReserved_);
        iwadPatchNamesReserved_ = 0;
        iwadPatchNamesLoaded_ = false;
    }
    // 4.
    if (count_ > 1) {
        // The scans above may have added flags and maps or removed entries, and the checks below
        // depend on the table and providers.
        recompute();
        // This copy is not updated by removeOnly. Its WAD index is used for the notice here and
        // for the first drop, both before anything in this step is removed.
        const CurrentMap cm = currentMap();
        if (cm.number != 0 && mapTable(cm.number) != cm.wad && noticesEnabled_) {
            int by = mapTable(cm.number);
            pending("*PWAD Notice\\This map (" + mapLabel(host_.game, cm.number) + ") has been updated by " +
                    entry(by).fileName + ". Some information may be incorrect.");
        }
        bool first = true;
        for (int i = 1; i <= count_;) {
            // Maps, textures and patches count only while this PWAD supplies them; sprites, flats,
            // sounds and music always keep it. Flags 224 (maps, textures, patch list) shrink to
            // 96, then 64, then 0 when it is neither provider, and it goes unless it has an active
            // map. Flags 132 (maps, sounds) leave 4, so it stays.
            std::uint8_t useful = entry(i).flags & static_cast<std::uint8_t>(~kMaps);
            if (i != textureProvider_) useful &= static_cast<std::uint8_t>(~kTextures);
            if (i != patchProvider_) useful &= static_cast<std::uint8_t>(~(kPatches | kPatchList));
            if (useful != 0 || activeMaps(i) > 0) {
                ++i;
                continue;
            }
            // The first drop names the PWAD, later ones use a general text. Neither overwrites a
            // message that is still waiting, such as the notice about the loaded map.
            if (first) {
                first = false;
                if (cm.number != 0 && pendingText().empty() && mapTable(cm.number) == cm.wad)
                    pending("*PWAD Notice\\" + entry(i).shortName + " has been outdated and dropped from the list.");
            } else if (pendingText().empty()) {
                pending("*PWAD Notice\\PWAD files have been outdated and dropped from the list.");
            }
            journal("R:outd(" + std::to_string(i) + ")");
            // i is not advanced, because the next entry has moved into this place. The recompute
            // renumbers the map table, without which activeMaps would count by the old indexes.
            removeOnly(i);
            recompute();
        }
    }
    // 5.
    noticesEnabled_ = true;
    // Needed when one PWAD or none is left: step 4 was skipped then, and the flags found by the
    // scan have not yet reached the table and providers.
    recompute();
}

// --- lookups ---------------------------------------------------------------

bool WadList::findLump(std::string_view name, int highest, wad::LumpRef& out) const {
    std::vector<wad::WadFile*> files;
    // The cast is there because the search takes a list of non-const files while this method is
    // const.
    for (int i = 0; i <= count_; ++i) files.push_back(const_cast<wad::WadFile*>(&entry(i).file));
    return wad::findInList(files, name, highest, out);
}

// A LumpRef names its WAD by list position, so one kept across a removal may point at another WAD
// or past the end; only the latter is caught here.
bool WadList::readLump(const wad::LumpRef& ref, std::vector<std::byte>& out, std::string* error) {
    if (ref.wad < 0 || ref.wad > count_) {
        out.clear();
        if (error) *error = "No WAD number " + std::to_string(ref.wad) + " in the list";
        return false;
    }
    return entry(ref.wad).file.readLump(ref.index, out, error);
}

int WadList::lastMapPwad() const {
    for (int i = count_; i >= 1; --i)
        if (entry(i).flags & kMaps) return i;
    return 0;
}

// With index 0 this gives the lowest map that no PWAD replaces.
int WadList::lowestMapOf(int wadIndex) const {
    for (int n = 1; n <= kMapCount; ++n)
        if (mapTable(n) == wadIndex) return n;
    return 0;
}

// The entries live in a fixed array, so the pointers last as long as the list does. After a
// removal, though, the same pointer stands for the WAD that moved into that slot.
std::vector<wad::WadFile*> WadList::files() {
    std::vector<wad::WadFile*> out;
    for (int i = 0; i <= count_; ++i) out.push_back(&entry(i).file);
    return out;
}

std::array<int, kMapCount + 1> WadList::mapTableArray() const {
    std::array<int, kMapCount + 1> out{};
    for (int n = 1; n <= kMapCount; ++n) out[static_cast<std::size_t>(n)] = mapTable(n);
    return out;
}

std::vector<std::string> WadList::resourceReport() const {
    std::vector<std::string> lines;
    // Flags are printed as their sum: "2:132" is PWAD 2 with sounds (4) and maps (128).
    for (int i = 0; i <= count_; ++i) lines.push_back(std::to_string(i) + ":" + std::to_string(entry(i).flags));
    lines.push_back("playpal:" + std::to_string(paletteProvider_));
    lines.push_back("T:" + std::to_string(textureProvider_));
    lines.push_back("P:" + std::to_string(patchProvider_));
    return lines;
}

}  // namespace rescinfo
