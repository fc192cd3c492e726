#include "launcher/launcher.h"

#include <cctype>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "platform/sharedblock.h"

namespace tarvo {

namespace {

constexpr std::string_view kEditorProgram = "TARVOSYS.EXE";

bool endsWithBatchLetter(std::string_view name) {
    return !name.empty() && std::toupper(static_cast<unsigned char>(name.back())) == 'T';
}

void reportError(std::string_view message) {
    platform::console::endLineIfNeeded();
    platform::console::writeLine("ERROR:");
    platform::console::writeLine(message.substr(0, 80));
    platform::console::flush();
}

// Reports a program that could not be run; false means the launcher stops.
bool runChecked(std::string_view program, std::string_view params, std::string_view checkName,
                int* exitCode = nullptr) {
    const platform::process::RunResult r = platform::process::run(program, params);
    const std::string message = runCheckMessage(r.dosError, checkName);
    if (exitCode) *exitCode = r.exitCode;
    if (message.empty()) return true;
    reportError(message);
    return false;
}

}  // namespace

LaunchStep gameStep(const SharedBlock& block) {
    const std::string program = block.text(SharedBlock::GameProgram);
    const std::string playParams = block.text(SharedBlock::PlayParams);
    LaunchStep step;
    if (endsWithBatchLetter(program)) {
        // The command processor runs this line; the program and the play
        // parameters (PWAD names among them) must stay single words to it.
        step.program = block.text(SharedBlock::RunProgram);
        step.params = "/C " + platform::process::shellQuote(program);
        for (const std::string& word : platform::process::splitParams(playParams))
            step.params += " " + platform::process::shellQuote(word);
        step.checkName = step.program;
    } else {
        step.program = program;
        step.params = playParams;
        step.checkName = block.text(SharedBlock::GameDir) + "\\" + program;
    }
    return step;
}

std::string runCheckMessage(int dosError, std::string_view name) {
    switch (dosError) {
    case 0: return {};
    case 2: return "File not found: " + std::string(name);
    case 3: return "Path not found: " + std::string(name);
    default: return "DOS error " + std::to_string(dosError);
    }
}

bool exitCombinationHeld(std::uint8_t keyboardFlags) { return (keyboardFlags & 0x1F) == 0x1F; }

int runLauncher(const std::vector<std::string>& params) {
    platform::sharedblock::Block storage;
    if (!storage.create()) {
        platform::console::writeLine("ERROR:");
        platform::console::writeLine("Cannot create the shared block in " +
                                     platform::sharedblock::runtimeDirectoryPlace() + ".");
        return 1;
    }
    SharedBlock block(storage);
    block.initialise();
    block.setText(SharedBlock::EditorArgs, joinEditorArgs(params));

    const std::string address =
        std::to_string(storage.segment()) + " " + std::to_string(storage.offset());
    int editorExit = 0;
    for (;;) {
        editorExit = 0;
        // A program that cannot be started ends the run as a failure: a
        // script or user waiting on TARVO must not read it as a good run.
        if (!runChecked(kEditorProgram, address, kEditorProgram, &editorExit)) return 1;
        // Every hand-over ends the editor with exit code 0 and its fatal exit
        // clears the flags; an editor that failed otherwise (a crash, a
        // run-time error) left RETURN as it found it, and starting it again
        // would only fail again.
        if (editorExit != 0 && block.flag(SharedBlock::Return)) {
            reportError(std::string(kEditorProgram) + " ended with exit code " + std::to_string(editorExit) + ".");
            return 1;
        }

        if (block.flag(SharedBlock::Build)) {
            const std::string program = block.text(SharedBlock::RunProgram);
            if (!runChecked(program, block.text(SharedBlock::RunParams), program)) return 1;
            platform::console::writeLine();
        }

        if (block.flag(SharedBlock::PlayMap)) {
            const std::string home = platform::dosfs::currentDirectory();
            const std::string gameDir = block.text(SharedBlock::GameDir);
            if (int err = gameDir.empty() ? 0 : platform::dosfs::changeDirectory(gameDir)) {
                // An input or output error: the run ends with the error number.
                platform::console::endLineIfNeeded();
                platform::console::writeLine("Runtime error " + std::to_string(err) + ": " +
                                             runCheckMessage(err, gameDir));
                return err;
            }
            platform::console::resetTextMode(25);  // the game starts on a plain 80 by 25 screen
            const LaunchStep step = gameStep(block);
            const bool ran = runChecked(step.program, step.params, step.checkName);
            platform::dosfs::changeDirectory(home);
            if (!ran) return 1;
            platform::console::writeLine();
        }

        if (!block.flag(SharedBlock::Return)) break;
        if (exitCombinationHeld(platform::bios::keyboardFlags())) break;
    }
    platform::console::flush();
    // An editor that ended through its fatal exit (exit code 1) stopped the
    // run: whoever started TARVO learns of it.
    return editorExit;
}

}  // namespace tarvo
