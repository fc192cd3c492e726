/*
 * Turns the state of a WadList into the text its screens show, and carries out the commands that
 * change the list or its ADD file. Entry 0 is the IWAD and entries 1 up to count() are the PWADs,
 * so loops over the list run to count() inclusive. The commands return a bool and leave their
 * wording in the list's pending message. writeAddFile and readAddFile share a plain format of one
 * file name per line, and addFileBox reads the old file to show it beside the new names.
 */
#include "editor/wad/wadlist_commands.h"

#include <cstdio>

#include "common/dos_error_text.h"
#include "platform/dosfs.h"

namespace rescinfo {

namespace {

// Indexed by bit number in WadEntry::flags: bit 0 gives "Sprites ", bit 6 "Patch-list ".
// Reordering the labels mislabels resources, and the loop in listRows has the length 7 written
// out. The trailing space separates a label from whatever follows it.
const char* const kFlagLabels[] = {"Sprites ", "Flats ", "Sounds ", "Music ", "Patches ", "Textures ", "Patch-list "};

std::string twoDecimals(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

}  // namespace

std::vector<ListRow> listRows(const WadList& list) {
    std::vector<ListRow> rows;
    for (int i = 0; i <= list.count(); ++i) {
        ListRow r;
        const WadEntry& e = list.entry(i);
        r.shortName = e.shortName;
        if (i == 0) {
            r.description = "(`Internal-WAD data file)";
        } else {
            r.index = std::to_string(i);
            for (int b = 0; b < 7; ++b)
                if (e.flags & (1u << b)) r.description += kFlagLabels[b];
            const Game game = list.host().game;
            for (int n = 1; n <= kMapCount; ++n) {
                // mapTable(n) holds the number of the entry that supplies map n, so a map appears
                // on one row at most, even when several WADs contain it.
                if (list.mapTable(n) != i) continue;
                if (game == Game::Doom2) {
                    r.description += std::string("\x14\x15\x16") + "``" + std::to_string(n) + " ";
                } else if (n <= 27) {
                    // Map numbers run on across episodes of nine maps. For n = 12, ep = 11 / 9 + 1
                    // = 2 and mi = 11 % 9 + 1 = 3, shown as episode 2, map 3.
                    int ep = (n - 1) / 9 + 1, mi = (n - 1) % 9 + 1;
                    r.description += std::string("\x13") + std::to_string(ep) + "\x14" + std::to_string(mi) + " ";
                }
            }
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

std::string fitDescription(const std::string& description, const std::function<int(std::string_view)>& width) {
    if (width(description) <= 185) return description;
    // The cut goes below 175 rather than 185 to leave room for the dots, whose own width is not
    // measured. At 6 pixels a character, 31 characters measure 186 and are cut to 29, which
    // measure 174.
    std::string cut = description;
    while (!cut.empty() && width(cut) > 175) cut.pop_back();
    return cut + "...";
}

std::vector<InfoLine> wadInformation(WadList& list, int i) {
    std::vector<InfoLine> lines;
    // An index outside the list gives an empty result, so callers must not assume that the first
    // lines exist.
    if (i < 0 || i > list.count()) return lines;
    WadEntry& e = list.entry(i);
    long long size = e.file.fileSize();
    lines.push_back({"File", " " + e.fileName});
    std::string sz = "   " + std::to_string(size) + "``bytes = " + twoDecimals(static_cast<double>(size) / 1024.0) + "``kb";
    // Kilobytes divide by 1024 but megabytes by 1000000, so the two figures do not convert into
    // each other by 1024. Exactly 100000 bytes still shows no megabytes.
    if (size > 100000) sz += " = " + twoDecimals(static_cast<double>(size) / 1000000.0) + "``Mbytes";
    lines.push_back({"", sz});
    lines.push_back({"", ""});
    if (i == 0) {
        int v = list.iwadVersion();
        // The remainder is printed without padding: 109 becomes 1.9 and 110 becomes 1.10.
        lines.push_back({"IWAD " + std::to_string(v / 100) + "." + std::to_string(v % 100), ""});
        lines.push_back({"", "  (all maps and resources)"});
        return lines;
    }
    lines.push_back({"PWAD", ""});
    lines.push_back({"", "  " + std::to_string(e.lumpCount) + " resources"});
    int maps = list.mapsIn(i);
    if (maps > 0)
        lines.push_back({"", "  " + std::to_string(maps) + " map" + (maps == 1 ? "" : "s") + ", " +
                                 std::to_string(list.activeMaps(i)) + " active."});
    else
        lines.push_back({"", "  no maps"});
    if (e.demoDigit != '\0') {
        int v = list.demoVersion(i);
        lines.push_back({"", "  demo included for v" + std::to_string(v / 100) + "." + std::to_string(v % 100)});
    }
    return lines;
}

bool removeListedRow(WadList& list, int row) {
    // Row 0 is tested before the range check because it has a message of its own; other rows
    // outside the list are refused silently.
    if (row == 0) {
        list.pending("WAD List\\Cannot remove the IWAD.");
        return false;
    }
    if (row < 0 || row > list.count()) return false;
    list.removePwad(row);
    return true;
}

AddFileBox addFileBox(const WadList& list, std::string_view addName) {
    AddFileBox box;
    const std::string name(addName);
    std::vector<std::string> existing;
    const bool exists = readAddFile(addName, existing);
    // Twelve pixels per name, 120 for the fixed text, and 17 more for the second heading when an
    // old file is shown. Two PWADs over two old lines give 24 + 120 + 24 + 17 = 185.
    box.height = list.count() * 12 + 120 + (exists ? static_cast<int>(existing.size()) * 12 + 17 : 0);
    if (exists) {
        box.lines.push_back({"Existing " + name + ":", 6, 0});
        for (const std::string& l : existing) box.lines.push_back({l, 15, 0});
        box.lines.push_back({"New " + name + ":", 6, 5});
    } else {
        box.lines.push_back({"Create " + name + ":", 6, 0});
    }
    for (int i = 1; i <= list.count(); ++i) box.lines.push_back({list.entry(i).fileName, 15, 0});
    box.lines.push_back({"These PWADs will be added to the PWAD list at startup,", 15, 10});
    box.lines.push_back({"and run with DOOM during Play-map.", 15, 0});
    box.lines.push_back({"Are you sure you want to do this?", 15, 0});
    return box;
}

bool addPwadFile(WadList& list, std::string_view typed) {
    Host& h = list.host();
    auto setPending = [&list](const std::string& m) { list.pending(m); };
    // A full list is reported before the name is looked at, so even a cancelled entry gets this
    // message then.
    if (list.count() >= kMaxPwads) {
        setPending(list.text(145, std::to_string(kMaxPwads)));
        return false;
    }
    if (typed.empty() || typed == "**CANCEL") return false;
    std::string name = addDefaultExtension(typed, "WAD");
    auto exists = [&h](const std::string& f) { return h.fileExists ? h.fileExists(f) : platform::dosfs::exists(f); };
    // The name is tried as typed first and in the PWAD directory second. After a double miss the
    // message carries the joined name, because name has been overwritten by then.
    if (!exists(name)) {
        name = wad::joinPath(h.pwadDirectory, name);
        if (!exists(name)) {
            setPending("PWAD Load\\" + name + " does not exist.");
            return false;
        }
    }
    return list.appendPwad(name);
}

std::string addFileName(std::string_view configName) {
    std::string s(configName);
    // A name shorter than three characters is kept whole and simply gets "ADD" appended.
    if (s.size() >= 3) s.resize(s.size() - 3);
    return s + "ADD";
}

bool readAddFile(std::string_view addName, std::vector<std::string>& lines) {
    lines.clear();
    std::vector<std::byte> data;
    if (!platform::dosfs::exists(addName) || platform::dosfs::readFile(addName, data) != 0) return false;
    std::string line;
    auto flush = [&] {
        // Lines past kMaxPwads are read but dropped. An empty line ended by a newline counts as a
        // line and takes up a place.
        if (lines.size() < static_cast<std::size_t>(kMaxPwads)) lines.push_back(line);
        line.clear();
    };
    for (std::byte b : data) {
        char c = static_cast<char>(b);
        if (c == '\n')
            flush();
        else if (c != '\r')
            line += c;
    }
    // Keeps a last line that has no newline after it; after a final newline nothing is left to
    // flush.
    if (!line.empty()) flush();
    return true;
}

bool writeAddFile(WadList& list, std::string_view addName) {
    using namespace platform::dosfs;
    Host& h = list.host();
    auto errText = [&h](int code) { return h.dosErrorText ? h.dosErrorText(code) : dos_error::text(code); };
    std::string failure;
    auto fail = [&failure, &errText](const char* title, int code) {
        // Keeps the first failure, so a later step cannot hide the error that came before it.
        if (failure.empty()) failure = std::string(title) + "\\" + errText(code);
    };
    const std::string target(addName);
    const std::string temp = target.substr(0, target.size() >= 3 ? target.size() - 3 : 0) + "$$$";
    // The lines go to a scratch file first so that creation and write errors
    // are reported as such; the ADD file itself is then replaced in one step.
    std::string content;
    for (int i = 1; i <= list.count(); ++i) content += list.entry(i).fileName + "\n";
    // A view into content, not a copy: content must stay alive and unchanged until replaceFile has
    // used it.
    const auto bytes = std::as_bytes(std::span(content.data(), content.size()));
    File f;
    int rc = f.open(temp, OpenMode::Create);
    if (rc != 0) fail("File creation", rc);
    if (f.isOpen()) {
        rc = f.write(bytes);
        if (rc != 0) fail("File write", rc);
        f.close();
        if (failure.empty()) {
            rc = replaceFile(target, bytes);
            if (rc != 0) fail("File close", rc);
        }
    }
    removeFile(temp);
    if (!failure.empty()) {
        list.pending(failure);
        return false;
    }
    // The success notice gives way to a message already waiting, whereas a failure above replaces
    // it.
    if (list.pendingText().empty())
        list.pending("*ADD file\\" + target + " saved.  When Tarvo is loaded these files will be added to the PWAD list.");
    return true;
}

}  // namespace rescinfo
