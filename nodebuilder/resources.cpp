/*
 * Edits a WAD directory held in memory and lists it. The editing functions walk a directory by
 * groups: groupSize measures the group at an index, its first name decides what happens to it, and
 * loadRange reads its bytes before they are moved. Substituting and merging open the listed files
 * one after another through openListFile and apply each to the result of those before. A failure
 * returns false with the reason in error, or with error empty when the message has already been
 * printed; changes made from earlier files in the list then remain.
 */
#include "nodebuilder/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "nodebuilder/korvex.h"
#include "nodebuilder/level.h"

namespace korvex {

namespace {

// The items of a comma-separated list, up to the first empty one.
std::vector<std::string> listItems(const std::string& list) {
    // An empty item ends the list, so "a,,b" gives just "a".
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (item.empty()) break;
        items.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

bool isLevelMarker(const wad::LumpName& name) {
    int e = 0, m = 0;
    return levelNumbers(name, e, m);
}

// How many entries from `index` on belong together: a level marker and its
// ten lumps (as many of them as the directory holds), else one.
int groupSize(const WadFile& file, int index) {
    if (!isLevelMarker(file.entries[static_cast<std::size_t>(index)].name)) return 1;
    // A marker at entry 20 of 25 gives 5, so callers can index the whole group.
    return std::min(kLevelEntries, file.entryCount() - index);
}

// Loads `count` entries from `index` on.
bool loadRange(WadFile& file, int index, int count, std::string& error) {
    // Bit i stands for entry index + i, so a level's eleven entries give 0x7ff. The count must not
    // exceed 32, the mask's width.
    std::uint32_t mask = 0;
    for (int i = 0; i < count; ++i) mask |= 1u << i;
    return wad_read(file, index, mask, error);
}

// Opens one file of a list, announcing it.
bool openListFile(WadFile& file, const std::string& name, std::string& error) {
    printOut("%s...", name.c_str());
    std::string why;
    if (!wad_open(file, name, true, false, why)) {
        if (file.open)
            printErr("%s: %s\n", name.c_str(), why.c_str());
        else
            printErr("unable to open %s for reading\n", name.c_str());
        error.clear();  // reported
        return false;
    }
    if (file.kind == kNotRecognised) {
        printErr("%s is not a PWAD, IWAD, nor SALVU patch file\n", name.c_str());
        error.clear();  // reported
        return false;
    }
    // Unlike the failures above, this one is not printed: the reason goes back in error. The mask
    // has bits 1 to 8 set, so entry 0 is not asked for.
    if (file.kind == kPatch && !wad_read(file, 0, 0x1fe, error)) {
        error = name + ": " + error;
        return false;
    }
    return true;
}

int findName(const WadFile& file, const wad::LumpName& name) {
    // The lowest index wins when a name occurs twice.
    for (int i = 0; i < file.entryCount(); ++i)
        if (sameName(file.entries[static_cast<std::size_t>(i)].name, name)) return i;
    return -1;
}

template <typename T>
std::vector<T> lumpRecords(const WadFile& file, int index) {
    // The entry must be loaded by then; merge calls loadRange on both levels first.
    return recordsOf<T>(file.entries[static_cast<std::size_t>(index)]);
}

}  // namespace

std::string directory(const WadFile& file) {
    static const char kDots[] = "....................";
    std::string out;
    int indented = 0;
    char buf[128];
    for (const Entry& e : file.entries) {
        std::string name = entryName(e.name);
        if (indented > 0) {
            name = "  " + name;
            --indented;
        } else if (isLevelMarker(e.name)) {
            // The next ten entries are indented whatever their names, as isLevelMarker is not
            // asked again until the count is back at 0.
            indented = 10;
        }
        // Name and dots fill 20 columns: "  THINGS" has 8 characters and gets 12 dots. The lower
        // bound matters because a negative precision would print all of kDots.
        int dots = std::max(0, 20 - static_cast<int>(name.size()));
        int n = std::snprintf(buf, sizeof buf, "\t%s%.*s%ld bytes", name.c_str(), dots, kDots,
                              static_cast<long>(e.size));
        // snprintf returns the length the whole text would have had, so it is capped at what buf
        // holds.
        out.append(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
        std::int32_t count = resource_count(e);
        if (count < e.size) {
            n = std::snprintf(buf, sizeof buf, " (%ld)", static_cast<long>(count));
            out.append(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
        }
        out += '\n';
    }
    return out;
}

bool extract(WadFile& file, const std::string& list, std::string& error) {
    bool invert = !list.empty() && list[0] == '!';
    // Commas on both sides make a name match as a whole item: ",PLAYPA," does not occur in
    // ",PLAYPAL,".
    const std::string text = "," + (invert ? list.substr(1) : list) + ",";
    std::vector<Entry> kept;
    // Offsets follow the order kept: entries of 0, 20 and 98 bytes get 12, 12 and 32.
    std::int32_t offset = 12;
    int i = 0;
    while (i < file.entryCount()) {
        const Entry& e = file.entries[static_cast<std::size_t>(i)];
        const std::string name = entryName(e.name);
        // An empty list gives the text ",,", in which an entry without a name would be found;
        // hence the first test.
        bool named = !name.empty() && text.find("," + name + ",") != std::string::npos;
        int group = groupSize(file, i);
        // Skips what a plain list does not name and what an inverted list does. The group goes
        // with its first name, so THINGS inside a level cannot be selected by itself.
        if (named == invert) {
            i += group;
            continue;
        }
        printOut("%s...", name.c_str());
        if (!loadRange(file, i, group, error)) return false;
        for (int k = 0; k < group; ++k) {
            // Moving leaves emptied entries behind, so the walk's indexes stay valid until the
            // kept ones take over after the loop.
            Entry copy = std::move(file.entries[static_cast<std::size_t>(i + k)]);
            copy.replaced = true;
            copy.readOffset = offset;
            offset += copy.size;
            kept.push_back(std::move(copy));
        }
        i += group;
    }
    file.entries = std::move(kept);
    file.headerCount = file.entryCount();
    std::memcpy(file.identification, "PWAD", 4);
    if (file.entries.empty()) error = "nothing to extract";
    return !file.entries.empty();
}

bool substitute(WadFile& file, const std::string& list, std::string& error) {
    for (const std::string& name : listItems(list)) {
        WadFile other;
        if (!openListFile(other, name, error)) return false;
        int i = 0;
        while (i < other.entryCount()) {
            int group = groupSize(other, i);
            // Only the group's first name is looked up; the lumps after a level marker then pair
            // up by position.
            int target = findName(file, other.entries[static_cast<std::size_t>(i)].name);
            if (target >= 0) {
                // Only the entries both directories hold are exchanged.
                int count = std::min(group, file.entryCount() - target);
                if (!loadRange(other, i, count, error)) {
                    error = name + ": " + error;
                    return false;
                }
                for (int k = 0; k < count; ++k)
                    resource_update(file, target + k,
                                    std::move(other.entries[static_cast<std::size_t>(i + k)].data));
            }
            i += group;
        }
    }
    return true;
}

// Handles a listed file in two steps: its level of the same name is joined with the input's by
// renumbering its records, then groups whose first name the input lacks are appended. The joined
// lumps are stored in file, so the next listed file joins the result.
bool merge(WadFile& file, int markerIndex, const std::string& list, std::string& error) {
    // The level joining needs the input to begin with a level and its ten
    // lumps; without one only the other files' resources are added.
    const bool haveLevel = markerIndex >= 0 && markerIndex + kLevelEntries <= file.entryCount() &&
                           isLevelMarker(file.entries[static_cast<std::size_t>(markerIndex)].name);
    if (haveLevel && !loadRange(file, markerIndex, kLevelEntries, error)) return false;

    for (const std::string& name : listItems(list)) {
        WadFile other;
        if (!openListFile(other, name, error)) return false;
        int found = haveLevel ? findName(other, file.entries[static_cast<std::size_t>(markerIndex)].name) : -1;
        if (found >= 0 && found + kLevelEntries <= other.entryCount()) {
            if (!loadRange(other, found, kLevelEntries, error)) {
                error = name + ": " + error;
                return false;
            }
            auto things = lumpRecords<Thing>(file, markerIndex + kThings);
            auto lines = lumpRecords<LineDef>(file, markerIndex + kLineDefs);
            auto sides = lumpRecords<SideDef>(file, markerIndex + kSideDefs);
            auto vertices = lumpRecords<Vertex>(file, markerIndex + kVertexes);
            auto sectors = lumpRecords<Sector>(file, markerIndex + kSectors);
            auto oThings = lumpRecords<Thing>(other, found + kThings);
            auto oLines = lumpRecords<LineDef>(other, found + kLineDefs);
            auto oSides = lumpRecords<SideDef>(other, found + kSideDefs);
            auto oVertices = lumpRecords<Vertex>(other, found + kVertexes);
            auto oSectors = lumpRecords<Sector>(other, found + kSectors);

            // v and w are the highest vertex numbers the two levels' LineDefs use, t the input's
            // highest tag. Starting at -1 makes a level without LineDefs count v + 1 = 0 vertices.
            long v = -1, t = 0, w = -1;
            for (const LineDef& l : lines) {
                v = std::max<long>({v, l.start, l.end});
                t = std::max<long>(t, l.tag);
            }
            for (const LineDef& l : oLines) w = std::max<long>({w, l.start, l.end});
            // Without these two checks the resize below would invent the absent vertices and the
            // insert would read past the end of oVertices.
            if (v >= static_cast<long>(vertices.size())) {
                error = "a LineDef of the input refers to vertex " + std::to_string(v) + ", which does not exist";
                return false;
            }
            if (w >= static_cast<long>(oVertices.size())) {
                error = name + ": a LineDef refers to vertex " + std::to_string(w) + ", which does not exist";
                return false;
            }
            const long sideBase = static_cast<long>(sides.size());
            const long sectorBase = static_cast<long>(sectors.size());
            // References are signed 16-bit numbers, so the totals are checked before the casts
            // below add the bases.
            if (v + 1 + w + 1 > 32767 || sideBase + static_cast<long>(oSides.size()) > 32767 ||
                sectorBase + static_cast<long>(oSectors.size()) > 32767 ||
                lines.size() + oLines.size() > 32767 || things.size() + oThings.size() > 32767) {
                error = "the merged level would exceed the 16-bit record numbers";
                return false;
            }
            auto fits = [](long x) { return x >= -32768 && x <= 32767; };
            for (LineDef l : oLines) {
                // The shift keeps the other level's positive tags clear of those the input's
                // LineDefs use: with t = 5, tag 2 becomes 7. Tag 0 stays 0.
                long tag = l.tag != 0 ? long{l.tag} + t : 0;
                if (!fits(tag)) {
                    error = "a merged tag would exceed 16 bits";
                    return false;
                }
                l.start = static_cast<std::int16_t>(l.start + v + 1);
                l.end = static_cast<std::int16_t>(l.end + v + 1);
                l.tag = static_cast<std::int16_t>(tag);
                l.side1 = static_cast<std::int16_t>(l.side1 + sideBase);
                // -1 means no second side and must stay; with sideBase 8 it would turn into 7, a
                // side of the input.
                if (l.side2 != -1) l.side2 = static_cast<std::int16_t>(l.side2 + sideBase);
                lines.push_back(l);
            }
            for (SideDef s : oSides) {
                s.sector = static_cast<std::int16_t>(s.sector + sectorBase);
                sides.push_back(s);
            }
            // Cutting off the vertices above v puts the other level's first one at v + 1, where
            // its LineDefs now point.
            vertices.resize(static_cast<std::size_t>(v + 1));
            vertices.insert(vertices.end(), oVertices.begin(), oVertices.begin() + (w + 1));
            for (Sector s : oSectors) {
                // Sectors get the same shift as the LineDefs, so equal tags stay equal.
                if (s.tag != 0) {
                    if (!fits(long{s.tag} + t)) {
                        error = "a merged tag would exceed 16 bits";
                        return false;
                    }
                    s.tag = static_cast<std::int16_t>(s.tag + t);
                }
                sectors.push_back(s);
            }
            things.insert(things.end(), oThings.begin(), oThings.end());
            // Nothing is stored before the checks have passed, so a refused join leaves the
            // input's level as it was. The five lumps emptied last describe the geometry before
            // the join and no longer fit.
            resource_update(file, markerIndex + kThings, bytesOf(things));
            resource_update(file, markerIndex + kLineDefs, bytesOf(lines));
            resource_update(file, markerIndex + kSideDefs, bytesOf(sides));
            resource_update(file, markerIndex + kVertexes, bytesOf(vertices));
            resource_update(file, markerIndex + kSectors, bytesOf(sectors));
            for (int k : {kSegs, kSubSectors, kNodes, kReject, kBlockmap})
                resource_update(file, markerIndex + k, {});
        }

        // Runs with or without a joined level. Appended entries are found by the next lookups, so
        // of two loose entries with one name the first is added.
        int i = 0;
        while (i < other.entryCount()) {
            int group = groupSize(other, i);
            if (findName(file, other.entries[static_cast<std::size_t>(i)].name) < 0) {
                if (!loadRange(other, i, group, error)) {
                    error = name + ": " + error;
                    return false;
                }
                for (int k = 0; k < group; ++k) {
                    Entry e = std::move(other.entries[static_cast<std::size_t>(i + k)]);
                    e.replaced = true;
                    e.loaded = true;
                    file.entries.push_back(std::move(e));
                }
            }
            i += group;
        }
        file.headerCount = file.entryCount();
    }
    return true;
}

}  // namespace korvex
