// pixmerge: the engine's scriptable face. Hands the command line to the command
// it names and turns an error into one line on standard error and status 2.

#include "cli/apply_command.h"
#include "cli/arguments.h"
#include "cli/blend_command.h"
#include "cli/convert_command.h"
#include "cli/help.h"
#include "cli/sample_command.h"
#include "codecs/image_file.h"
#include "engine/stop_cleanup.h"

#include <exception>
#include <iostream>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace pixmerge;

constexpr int kErrorStatus = 2;

using Command = int (*)(const std::vector<std::string>& args);

const std::map<std::string, Command> kCommands = {
    {"apply", cli::RunApply},   {"blend", cli::RunBlend}, {"convert", cli::RunConvert},
    {"sample", cli::RunSample}, {"--help", cli::RunHelp}, {"-h", cli::RunHelp},
    {"help", cli::RunHelp},
};

}  // namespace

int main(int argc, char** argv) {
    InstallStopCleanup();
    RegisterPictureFileFormats();
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.empty()) throw cli::UsageError("no command given (try pixmerge --help)");
        const auto command = kCommands.find(args[0]);
        if (command == kCommands.end())
            throw cli::UsageError("unknown command \"" + args[0] + "\" (try pixmerge --help)");
        return command->second({args.begin() + 1, args.end()});
    } catch (const std::bad_alloc&) {
        std::cerr << "pixmerge: there is not enough memory for this command.\n";
        return kErrorStatus;
    } catch (const std::exception& error) {
        std::cerr << "pixmerge: " << error.what() << "\n";
        return kErrorStatus;
    }
}
