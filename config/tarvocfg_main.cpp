// TARVOCFG: builds the editor's data set (REBUILD), the texture list of a
// PWAD (MAKETEXTURE) and the patch index of a PWAD or the IWAD (MAKEPATCH).
#include <string>
#include <vector>

#include "common/config_record.h"
#include "config/dataset.h"
#include "platform/bios.h"
#include "platform/console.h"

namespace {

namespace con = platform::console;

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

bool gShell = false;

int fatal(const std::string& message) {
    con::endLineIfNeeded();
    con::writeLine("ERROR:" + message);
    if (gShell) {
        con::write("Press any key to return...");
        con::flush();
        con::readKey();
        con::writeLine();
    }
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

    if (!args.empty() && upper(args[0]) == "/DEBUG?") {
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

    const std::string mode = args.empty() ? std::string() : upper(args[0]);
    if (mode != "REBUILD" && mode != "MAKETEXTURE" && mode != "MAKEPATCH") {
        con::writeLine("The full-screen configuration editor is not part of this build.");
        con::writeLine("Use TARVOCFG REBUILD [<file>] to build the data files.");
        if (gShell) {
            con::write("Press any key to return...");
            con::flush();
            con::readKey();
            con::writeLine();
        }
        return 0;
    }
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
        builder.setDebug(args.size() > 2 && upper(args[2]) == "DEBUG");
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
