// pixmerge: the engine's scriptable face. Hands the command line to the command
// it names and turns an error into one line on standard error and status 2.

#include "cli/apply_command.h"
#include "cli/arguments.h"
#include "cli/blend_command.h"
#include "cli/convert_command.h"
#include "cli/help.h"
#include "cli/printed_names.h"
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

int PrintVersion(const std::vector<std::string>&) {
    std::cout << "pixmerge " PIXMERGE_VERSION "\n";
    return 0;
}

const std::map<std::string, Command> kCommands = {
    {"apply", cli::RunApply},   {"blend", cli::RunBlend},    {"convert", cli::RunConvert},
    {"sample", cli::RunSample}, {"--help", cli::RunHelp},    {"-h", cli::RunHelp},
    {"help", cli::RunHelp},     {"--version", PrintVersion},
};

// "--help" or "-h" among a command's words, before any "--".
bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") return false;
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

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
        const std::vector<std::string> commandArgs(args.begin() + 1, args.end());
        if (AsksForHelp(commandArgs) && cli::RunCommandHelp(args[0])) return 0;
        return command->second(commandArgs);
    } catch (const std::bad_alloc&) {
        std::cerr << "pixmerge: there is not enough memory for this command.\n";
        return kErrorStatus;
    } catch (const std::exception& error) {
        std::cerr << "pixmerge: " << cli::WithNamesQuoted(error.what(), args) << "\n";
        return kErrorStatus;
    }
}
