/*
 * Writes the map in the store to a PWAD, either back into the file it came from, keeping that
 * file's other lumps, or into a new file holding this map alone. The WAD number in the map state
 * decides: 0 is the IWAD and is never written, 255 or a number without a list entry leads to
 * asking for a file name, and any other is saved in place. The save prompt and the timed save both
 * go through the same entry point. Each path compacts the store before building the image, and
 * clears the modified flag only once the file is written and in the list.
 */
#include "editor/map/map_save.h"

#include <cctype>

#include "common/dos_error_text.h"
#include "common/wad_output.h"
#include "editor/map/em_map.h"
#include "editor/map/map_host.h"
#include "editor/map/pwad_keep.h"
#include "editor/map/undo.h"
#include "platform/clock.h"
#include "platform/dosfs.h"

namespace em_map {
namespace {

// LineDefs left marked for deletion would name vertex -1, and deleted
// SideDefs would be looked up by the game: neither is written. The
// renumbering is no edit of its own; undo keeps matching it.
void compactForSaving(Store& s) {
    // Compaction moves records to new numbers in the store itself, so object numbers kept from
    // before a save may mean something else after it.
    ScopedEdit renumbering("Save", false);
    if (s.deferredLineDefs() > 0) s.compactLineDefs();
    s.compactSectors();
    s.compactSideDefs();
    renumbering.commit();
}

// With no dialog attached the answer is Cancel, so nothing that needs consent goes ahead.
Answer ask(SaveContext& ctx, const SaveBox& b) {
    return ctx.ui.box ? ctx.ui.box(b) : Answer::Cancel;
}

void putName(std::vector<std::byte>& out, const std::string& name) {
    const wad::LumpName n = wad::normaliseName(name);
    for (char c : n) out.push_back(static_cast<std::byte>(c));
}

}  // namespace

// Queues the error's text under the given title and hands the code back; code 0 is success and
// queues nothing.
int reportDosError(const std::string& title, int code) {
    if (code != 0) queueError(title + "\\" + dos_error::text(code));
    return code;
}

void restartAutosaveClock(int timedSaveMinutes, int minute) {
    // Only the minute of the hour is kept, so it wraps: 15 minutes from minute 50 is 65 % 60 = 5.
    mapState().autosaveMinute = (minute + timedSaveMinutes) % 60;
}

// Works out each lump's offset from the sizes first, then appends the lumps in that same order, so
// lumpBytes and appendLump must agree on every size. With two things of 10 bytes the LINEDEFS
// start at 12 + 20 = 32. The store should be compacted beforehand, as its records are written as
// they stand.
std::vector<std::byte> buildMapPwad(const std::string& label) {
    Store& s = store();
    const std::uint32_t t = 12;
    const std::uint32_t l = t + static_cast<std::uint32_t>(s.lumpBytes(Kind::Things));
    const std::uint32_t sd = l + static_cast<std::uint32_t>(s.lumpBytes(Kind::LineDefs));
    const std::uint32_t v = sd + static_cast<std::uint32_t>(s.lumpBytes(Kind::SideDefs));
    const std::uint32_t se = v + static_cast<std::uint32_t>(s.lumpBytes(Kind::Vertices));
    const std::uint32_t d = se + static_cast<std::uint32_t>(s.lumpBytes(Kind::Sectors));
    std::vector<std::byte> out;
    // The directory takes 11 entries of 16 bytes: offset, size and an eight-character name.
    out.reserve(d + 176);
    for (char c : std::string("PWAD")) out.push_back(static_cast<std::byte>(c));
    // Completes the 12-byte header: the number of lumps, then where the directory begins.
    wad::putI32(out, 11);
    wad::putI32(out, static_cast<std::int32_t>(d));
    s.appendLump(Kind::Things, out);
    s.appendLump(Kind::LineDefs, out);
    s.appendLump(Kind::SideDefs, out);
    s.appendLump(Kind::Vertices, out);
    s.appendLump(Kind::Sectors, out);
    struct Dir {
        const char* name;
        std::uint32_t offset, size;
    };
    // The first entry, without a name here, is the map's label. The lumps a node builder makes are
    // listed with size 0 in their usual places, so SECTORS data can follow VERTEXES directly
    // though three entries stand between them.
    const Dir dir[11] = {
        {nullptr, 12, 0},     {"THINGS", 12, l - t},   {"LINEDEFS", l, sd - l}, {"SIDEDEFS", sd, v - sd},
        {"VERTEXES", v, se - v}, {"SEGS", se, 0},       {"SSECTORS", se, 0},     {"NODES", se, 0},
        {"SECTORS", se, d - se}, {"REJECT", d, 0},      {"BLOCKMAP", d, 0},
    };
    for (const Dir& e : dir) {
        wad::putI32(out, static_cast<std::int32_t>(e.offset));
        wad::putI32(out, static_cast<std::int32_t>(e.size));
        putName(out, e.name ? std::string(e.name) : label);
    }
    return out;
}

// Saves to the map's own WAD where it has one. Anything but Saved means the modified flag is still
// set, so callers must not drop the map on that result.
SaveResult save(SaveContext& ctx, bool timed) {
    MapState& st = mapState();
    if (st.mapWad == 255) return saveAsPwad(ctx);
    if (st.mapWad == 0) {
        // The user has asked not to be questioned, so the warning is skipped and the file name is
        // asked for at once.
        if (ctx.alwaysSave) return saveAsPwad(ctx);
        SaveBox b;
        b.title = "Save warning";
        b.width = 300;
        b.height = 125;
        b.lines = {"", textString(105, ctx.gameName), textString(106, ctx.gameName)};
        b.buttons = timed ? SaveBox::Buttons::SaveAsCancel : SaveBox::Buttons::Ok;
        switch (ask(ctx, b)) {
            case Answer::SaveAs: return saveAsPwad(ctx);
            case Answer::Cancel:
                // Puts the next autosave a full interval away.
                restartAutosaveClock(ctx.timedSaveMinutes, platform::clock::minuteOfHour());
                return SaveResult::NotSaved;
            default: return SaveResult::NotSaved;
        }
    }
    // Tested before the list is indexed, as the number may be out of range or its entry null.
    if (st.mapWad < 0 || static_cast<std::size_t>(st.mapWad) >= ctx.wads.size() ||
        ctx.wads[static_cast<std::size_t>(st.mapWad)] == nullptr) {
        return saveAsPwad(ctx);
    }
    wad::WadFile& file = *ctx.wads[static_cast<std::size_t>(st.mapWad)];
    statusBox("Saving", "");
    // A file the list no longer holds open is read again: its lumps are kept
    // as well, and one that exists but cannot be read is not overwritten.
    if (!file.isOpen() && file.open(file.fileName()) != wad::OpenError::None &&
        platform::dosfs::exists(file.fileName())) {
        queueError("PWAD Save\\" + file.fileName() + " cannot be read: saving would lose what it holds.");
        statusBox("", "");
        return SaveResult::NotSaved;
    }
    // Every lump of the file that is not this map's is kept; one that cannot
    // be (its data lies outside the file) is named before anything is written.
    const std::string label = mapLabel(st.mapNumber, ctx.game);
    const MapEntries own = mapEntries(file, label, otherMapLabel(st.mapNumber, ctx.game));
    // The names are gathered before the store is touched, so a user who declines has lost nothing
    // and no object has been renumbered.
    const std::vector<std::string> lost = unkeptLumps(file, own);
    if (!lost.empty()) {
        std::string names;
        // At most eight names go into the message; with ten lost lumps it shows eight and then ",
        // ...".
        for (std::size_t i = 0; i < lost.size() && i < 8; ++i) names += (i ? ", " : "") + lost[i];
        if (lost.size() > 8) names += ", ...";
        SaveBox b;
        b.title = "Save warning";
        b.width = 300;
        b.height = 130;
        b.wrap = true;
        b.lines = {"",
                   file.fileName() + " holds lumps that cannot be kept, as their data lies outside the file: " +
                       names + ".  ",
                   "Saving to this file will lose them.",
                   "",
                   "Do you still want to save to this file?"};
        b.buttons = SaveBox::Buttons::OkCancel;
        if (ask(ctx, b) != Answer::Ok) {
            statusBox("", "");
            return SaveResult::NotSaved;
        }
    }
    // Compaction waits until the last question has been answered, so a cancelled save leaves the
    // numbering alone.
    Store& s = store();
    compactForSaving(s);
    statusBox("Saving", ".");
    std::vector<std::byte> image;
    std::string readError;
    // The whole image is made in memory, with the kept lumps read from the old file, before
    // anything is written. A lump that fails to read therefore ends the save with the file on disk
    // unchanged.
    if (!buildKeepingPwad(file, own, label, image, readError)) {
        queueError("PWAD Save\\" + readError);
        statusBox("", "");
        return SaveResult::NotSaved;
    }
    statusBox("Saving", "......");
    // The new file is written beside the old one and renamed over it only
    // when every write succeeded: a failed save leaves the old file intact.
    const std::string name = file.fileName();
    const int err = wad::writeWadImage(name, image);
    if (err != 0) {
        reportDosError("PWAD Save", err);
        statusBox("", "");
        return SaveResult::NotSaved;
    }
    // The list's handle still reads the replaced file: open the new one.
    file.open(name);
    // Runs once the new file has been opened again, so the hook can read the saved lumps from the
    // list.
    if (ctx.afterSave) ctx.afterSave(st.mapWad);
    // Reached only after a successful write; each failure above returns with the flag still set,
    // and savePrompt will ask again.
    st.modified = false;
    st.built = false;
    statusBox("", "");
    restartAutosaveClock(ctx.timedSaveMinutes, platform::clock::minuteOfHour());
    return SaveResult::Saved;
}

std::string savePathFor(const std::string& typed, const std::string& pwadDirectory) {
    // Upper-cased; ".WAD" added when the last six characters hold no ".".
    std::string name = typed;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // accented letters can have.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // For example "level1" becomes "LEVEL1.WAD", while "map.wad" already has a dot in its last six
    // characters, "AP.WAD", and is only upper-cased.
    const std::string tail = name.size() > 6 ? name.substr(name.size() - 6) : name;
    if (tail.find('.') == std::string::npos) name += ".WAD";
    return wad::joinPath(pwadDirectory, name);
}

// Asks for a name and writes the map there as a PWAD of its own. All checks come before the store
// is compacted, and the map is tied to the new file only once that file is in the WAD list.
SaveResult saveAsPwad(SaveContext& ctx) {
    MapState& st = mapState();
    // The IWAD at entry 0 is not counted. The size is made an int first, so an empty list gives -1
    // and doesn't wrap.
    const int pwads = static_cast<int>(ctx.wads.size()) - 1;
    if (pwads >= 10) {
        SaveBox b;
        b.title = "Save warning";
        b.width = 300;
        b.height = 100;
        b.lines = {"", textString(108, std::to_string(pwads))};
        ask(ctx, b);
        return SaveResult::NotSaved;
    }
    const std::string typed = ctx.ui.enterString ? ctx.ui.enterString("Save map to PWAD file...", 30) : "";
    // An empty entry and the dialog's cancel marker both end the save without a message.
    if (typed.empty() || typed == "**CANCEL") return SaveResult::NotSaved;
    const std::string path = savePathFor(typed, ctx.pwadDirectory);

    // Neither the IWAD nor a WAD the list holds open may be overwritten.
    for (wad::WadFile* w : ctx.wads) {
        if (w != nullptr && w->isOpen() && platform::dosfs::sameFile(w->fileName(), path)) {
            queueError("File\\" + platform::dosfs::shownPath(path) + " is open in the WAD list.  Choose another name.");
            return SaveResult::NotSaved;
        }
    }

    // Opened for reading only to learn whether the file exists, and closed again before it may be
    // replaced. The result is a DOS error code.
    platform::dosfs::File probe;
    const int openErr = probe.open(path, platform::dosfs::OpenMode::Read);
    probe.close();
    switch (openErr) {
        case 0: {
            SaveBox b;
            b.title = "Save warning";
            b.width = 250;
            b.height = 110;
            b.lines = {"", platform::dosfs::shownPath(path), "This file already exists.", "Do you wish to overwrite it?"};
            b.buttons = SaveBox::Buttons::OkCancel;
            if (ask(ctx, b) != Answer::Ok) return SaveResult::NotSaved;
            st.redraw = true;
            break;
        }
        // Code 2 is file not found, the normal case for a new name, so there is nothing to
        // confirm.
        case 2: break;
        case 3: queueError("File\\Invalid path."); return SaveResult::NotSaved;
        case 4:
        case 18: queueError("File\\\"FILES=20\" must be in the CONFIG.SYS."); return SaveResult::NotSaved;
        case 5: queueError("File\\Access denied."); return SaveResult::NotSaved;
        case 6: queueError("File\\Invalid handle."); return SaveResult::NotSaved;
        case 11: queueError("File\\Invalid format."); return SaveResult::NotSaved;
        default: queueError("File\\Error opening file."); return SaveResult::NotSaved;
    }

    Store& s = store();
    compactForSaving(s);
    statusBox("Saving", ".");
    // The image holds this map and nothing else: agreeing to overwrite replaces all the existing
    // file held, unlike save(), which keeps the other lumps.
    const std::vector<std::byte> image = buildMapPwad(mapLabel(st.mapNumber, ctx.game));
    if (wad::writeWadImage(path, image) != 0) {
        queueError("File creation\\Unable to create file: " + platform::dosfs::shownPath(path));
        statusBox("", "");
        return SaveResult::NotSaved;
    }
    // Gives the file's place in the WAD list; a negative number, or no hook at all, counts as
    // failure.
    const int index = ctx.addPwad ? ctx.addPwad(path) : -1;
    if (index < 0) {
        // The file is written; the map stays without a WAD of its own.
        queueError("File creation\\Unable to create file: " + platform::dosfs::shownPath(path));
        statusBox("", "");
        return SaveResult::NotSaved;
    }
    // From here on save() finds the file in the list and writes to it without asking for a name.
    st.mapWad = index;
    st.modified = false;
    st.built = false;
    statusBox("", "");
    restartAutosaveClock(ctx.timedSaveMinutes, platform::clock::minuteOfHour());
    if (ctx.reopenAll) ctx.reopenAll();
    return SaveResult::Saved;
}

// True means the caller may replace the map: it was unmodified, the user gave up the changes with
// No, or they were saved. A cancelled or failed save gives false, so the changes aren't lost.
bool savePrompt(SaveContext& ctx) {
    if (!mapState().modified) return true;
    if (!ctx.alwaysSave) {
        SaveBox b;
        b.title = "Save?";
        b.width = 230;
        b.height = 80;
        b.lines = {"This map has been modified.", "", "Do you want to save?"};
        b.buttons = SaveBox::Buttons::OkNoCancel;
        switch (ask(ctx, b)) {
            case Answer::No: return true;
            case Answer::Ok: break;
            default: return false;
        }
    }
    return save(ctx, false) == SaveResult::Saved;
}

void timedSaveCheck(SaveContext& ctx, int minute) {
    MapState& st = mapState();
    // A map of the IWAD is left out, since saving it would need a warning and a new name.
    if (!st.modified || ctx.timedSaveMinutes == 0 || st.mapWad == 0) return;
    // The minute has to match exactly, so this must be called at least once a minute; a missed one
    // comes round only an hour later. A successful save moves the autosave minute on.
    if (minute != st.autosaveMinute) return;
    journal("autosave..");
    save(ctx, true);
}

void renameMap(SaveContext& ctx) {
    int n = 0;
    if (ctx.game == Game::Doom || ctx.game == Game::Heretic) {
        if (!ctx.ui.numberBox || !ctx.ui.numberBox("Map...  (ex:``\"12\"=`E1`M2`)", n)) return;
        // The tens digit is the episode and the ones digit the mission: 23 gives (2 - 1) * 9 + 3 =
        // 12, E2M3. Numbers such as 20 or 41 name no map and change nothing.
        if (n / 10 >= 1 && n / 10 <= 3 && n % 10 >= 1 && n % 10 <= 9) mapState().mapNumber = (n / 10 - 1) * 9 + n % 10;
    } else if (ctx.game == Game::Doom2) {
        if (!ctx.ui.numberBox || !ctx.ui.numberBox("Map... (1..99)", n)) return;
        if (n >= 1 && n <= 32) mapState().mapNumber = n;
    }
}

}  // namespace em_map
