// TARVOCFG: the configuration editor (the full-screen form), installation
// from an installation file, and the editor's data set: REBUILD,
// MAKETEXTURE and MAKEPATCH.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "config/dataset.h"
#include "config/detect.h"
#include "config/form.h"
#include "config/install.h"
#include "config/session.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "platform/textscreen.h"

namespace {

namespace con = platform::console;
namespace ts = platform::textscreen;
using tarvocfg::Session;

bool gShell = false;

void waitWhenShelled() {
    if (!gShell) return;
    con::write("Press any key to return...");
    con::flush();
    con::readKey();
    con::writeLine();
}

int fatal(const std::string& message) {
    if (ts::isOpen()) ts::close();
    con::endLineIfNeeded();
    con::writeLine("ERROR:");
    con::writeLine(message);
    waitWhenShelled();
    con::flush();
    return 1;
}

void usage() {
    con::writeLine("TARVOCFG [rebuild] [<file>]");
    con::writeLine(">TARVOCFG          : configures Tarvo and builds data files if needed.");
    con::writeLine(">TARVOCFG MYCONFIG : writes to MYCONFIG.CFG.  Use with TARVO /C:MYCONFIG");
    con::writeLine(">TARVOCFG REBUILD  : (skips configuration) builds data files.");
}

// Reads the configuration for a command mode; false (with the message
// printed) when it is missing, damaged or of another version.
bool readConfiguration(const std::string& name, tarvo::ConfigRecord& record, std::string& error) {
    tarvo::loadDefaults(record);
    tarvo::ConfigRecord read;
    tarvo::loadDefaults(read);
    if (tarvo::readConfig(name, read, true) != 0) {
        error = name == tarvo::kDefaultConfigName ? std::string("Error opening default file.")
                                                  : "Error opening file: " + name;
        return false;
    }
    if (!tarvo::versionMatches(read)) {
        error = "Incorrect version.";
        return false;
    }
    record = read;
    if (record.textureAlignAxes == 0) record.textureAlignAxes = 3;
    return true;
}

int commandMode(const std::string& mode, const std::vector<std::string>& args) {
    if ((mode == "MAKETEXTURE" || mode == "MAKEPATCH") && args.size() < 3) {
        usage();
        return fatal(mode + " needs a configuration file and an output file.");
    }
    const std::string configName = tarvo::addDefaultExtension(
        args.size() > 1 ? args[1] : std::string(tarvo::kDefaultConfigName), "CFG");
    tarvo::ConfigRecord config;
    std::string error;
    if (!readConfiguration(configName, config, error)) return fatal(error);

    tarvocfg::Builder builder(config, tarvocfg::Io::console());
    bool ok = true;
    if (mode == "REBUILD") {
        builder.setDebug(args.size() > 2 && tarvocfg::upperCase(args[2]) == "DEBUG");
        bool aborted = false;
        ok = builder.buildDataSet(true, aborted);
    } else if (mode == "MAKETEXTURE") {
        ok = builder.makeTexture(args[2]);
    } else {
        ok = builder.makePatch(args[2]);
    }
    if (!ok) return fatal(builder.error());
    con::flush();
    return 0;
}

// The data set after the form or an installation; false ends the program.
int buildDataSet(const Session& s) {
    if (!s.rebuild) return 0;
    const int engine = s.config.engine();
    if (engine == tarvo::kEngineNone) {
        con::writeLine("Unsupported game engine.");
        return 1;
    }
    tarvocfg::Builder builder(s.config, tarvocfg::Io::console());
    bool aborted = false;
    if (!builder.buildDataSet(false, aborted)) return fatal(builder.error());
    return 0;
}

int runInstall(Session& s) {
    // Progress of a disk search on the console: a dot now and then.
    int directories = 0;
    s.status = [&directories](std::string_view text) {
        if (text.rfind("Found: ", 0) == 0) {
            con::endLineIfNeeded();
            con::writeLine(text);
        } else if (++directories % 64 == 0) {
            con::write(".");
            con::flush();
        }
    };
    // Escape stops a disk search; the keys typed meanwhile are not kept.
    s.stopRequested = [] { return con::pollKeyWord() == tarvocfg::keys::kEscape; };
    tarvocfg::InstallOutput out{[](std::string_view line) {
        con::endLineIfNeeded();
        con::writeLine(line);
    }};
    std::string error;
    if (!tarvocfg::install(s, tarvo::installName(s.configName), out, error)) return fatal(error);
    if (tarvo::writeConfig(s.configName, s.config) != 0)
        return fatal("Unable to create file: " + s.configName);
    tarvo::createPaletteFile(s.configName);
    if (const int r = buildDataSet(s)) return r;
    con::writeLine("Installation complete.");
    waitWhenShelled();
    return 0;
}

// "Abort, Create? ": true for C; A, or no answer at all, is false.
bool askCreate() {
    con::write("Abort, Create? ");
    con::flush();
    for (;;) {
        const int k = con::readKey();
        if (k < 0) return false;
        if (k == 0) {
            con::readKey();
            continue;
        }
        const char c = static_cast<char>(k >= 'a' && k <= 'z' ? k - 32 : k);
        if (c == 'A' || c == 'C') {
            con::writeLine(std::string(1, c));
            return c == 'C';
        }
    }
}

enum class ReadOutcome { Good, Unreadable, ReadError };

// The record as the form takes it: Good, Unreadable (not there, or not one
// whole record), or ReadError when the file opened but reading it failed.
ReadOutcome readRecord(const std::string& name, tarvo::ConfigRecord& record) {
    platform::dosfs::File f;
    if (f.open(name, platform::dosfs::OpenMode::Read) != 0) return ReadOutcome::Unreadable;
    tarvo::ConfigRecord fresh = tarvo::defaultConfig();
    std::size_t got = 0;
    if (f.read(std::as_writable_bytes(std::span(&fresh, 1)), got) != 0) return ReadOutcome::ReadError;
    if (got != tarvo::kConfigRecordSize || f.size() != static_cast<std::int64_t>(tarvo::kConfigRecordSize))
        return ReadOutcome::Unreadable;
    record = fresh;
    return ReadOutcome::Good;
}

int configure(Session& s, bool installRequested, const std::string& searchList) {
    tarvo::ConfigRecord read = tarvo::defaultConfig();
    const ReadOutcome outcome = readRecord(s.configName, read);
    bool good = outcome == ReadOutcome::Good;
    if (good) s.config = read;
    // An installation starts from the configuration there is, if any.
    if (installRequested) {
        if (!good || !tarvo::versionMatches(read)) s.config = tarvo::defaultConfig();
        return runInstall(s);
    }
    if (good && !tarvo::versionMatches(read)) {
        con::writeLine("Incorrect version.");
        good = false;
    }
    // A file that opens but cannot be read is not replaced: the form opens
    // on the defaults and says so; only Escape writes over it.
    if (outcome == ReadOutcome::ReadError) {
        s.readFailed = true;
        s.rebuild = true;
    } else if (!good) {
        s.rebuild = true;
        const bool exists = platform::dosfs::exists(s.configName);
        const bool isDefault = s.configName == tarvo::kDefaultConfigName;
        if (!isDefault && platform::dosfs::exists(tarvo::installName(s.configName))) return runInstall(s);
        con::writeLine(isDefault ? std::string("Error opening default file.") : "Error opening file: " + s.configName);
        // A file that is there is only replaced when the person says so.
        if ((exists || !isDefault) && !askCreate()) return 0;
        con::writeLine("Creating: " + s.configName);
        platform::dosfs::File probe;
        if (exists ? probe.open(s.configName, platform::dosfs::OpenMode::ReadWrite) != 0
                   : tarvo::writeConfig(s.configName, s.config) != 0) {
            con::writeLine("File creation failed!");
            return 1;
        }
        if (!exists) s.config.dataDirectory.assign(tarvocfg::storedPath(platform::dosfs::currentDirectory()));
        if (s.config.gameDirectory.str().empty()) {
            // What the search finds is told once the form is drawn.
            s.status = [&s](std::string_view text) { s.notice = text; };
            const tarvocfg::Entry e = tarvocfg::findGameOnPath(s, searchList);
            if (!e.message.empty()) s.notice = e.message;
            s.status = [](std::string_view) {};
        }
    }
    tarvo::createPaletteFile(s.configName);
    tarvocfg::readAddList(tarvo::addFileName(s.configName), s.addList);
    if (s.config.textureAlignAxes == 0) s.config.textureAlignAxes = 3;

    tarvocfg::Form form(s, [] { return ts::readKey(); });
    s.stopRequested = [] { return ts::pollKey() == tarvocfg::keys::kEscape; };
    const tarvocfg::Form::Leave leave = form.run();
    ts::clear();
    ts::close();
    if (leave != tarvocfg::Form::Leave::Saved) return 0;
    if (const int r = buildDataSet(s)) return r;
    // The form's screen is gone with the terminal's own; the words go below.
    if (s.shell) con::writeLine("Returning to Tarvo...");
    // The text files may have been edited meanwhile: their indexes once more.
    tarvocfg::Builder builder(s.config, tarvocfg::Io::console());
    if (!builder.updateTextIndexes()) return fatal(builder.error());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.back() == "$SHELL") {
        gShell = true;
        args.pop_back();
    }
    con::writeLine("Tarvo v1.40");
    if (platform::bios::keyboardFlags() & platform::bios::kScrollLock)
        for (const std::string& a : args) con::writeLine(a);

    if (!args.empty() && tarvocfg::upperCase(args[0]) == "/DEBUG?") {
        con::writeLine("REBUILD                    recreates data files");
        con::writeLine("<file> INSTALL             installs; reads <file.INS>, creates <file.CFG>");
        con::writeLine("MAKEPATCH <CFG> <#> <WAD>  creates patch-index file for <WAD>");
        con::writeLine("MAKEPATCH LIST             lists patch-index file records");
        con::writeLine("/DEBUG?                    lists these commands");
        return 0;
    }
    if (!args.empty() && !args[0].empty() && args[0][0] == '/') {
        usage();
        return 0;
    }
    const std::string mode = args.empty() ? std::string() : tarvocfg::upperCase(args[0]);
    if (mode == "REBUILD" || mode == "MAKETEXTURE" || mode == "MAKEPATCH") return commandMode(mode, args);

    Session s;
    s.shell = gShell;
    s.configName = tarvo::addDefaultExtension(args.empty() ? std::string(tarvo::kDefaultConfigName) : args[0], "CFG");
    const std::string root = platform::process::environment("TARVO_SEARCH_ROOT");
    if (!root.empty()) s.searchRoot = root;
    const int code = configure(s, args.size() > 1 && tarvocfg::upperCase(args[1]) == "INSTALL",
                               platform::process::environment("PATH"));
    con::flush();
    return code;
}
