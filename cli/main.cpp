// pixmerge: the engine's scriptable face.

#include "artwork/artwork.h"
#include "cli/blend_command.h"
#include "cli/convert_command.h"
#include "cli/operations.h"
#include "cli/picture_files.h"
#include "engine/errors.h"
#include "engine/stop_cleanup.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace pixmerge;

constexpr int kUsageStatus = 2;

void PrintHelp() {
    std::cout
        << "Usage:\n"
           "  pixmerge apply INPUT OUTPUT OP...   read INPUT, apply the operations in order, write OUTPUT\n"
           "  pixmerge blend MAIN OUTPUT [options]  the main window's effects on MAIN, written to OUTPUT\n"
           "  pixmerge convert INPUT... --to FORMAT [options]  convert picture files\n"
           "  pixmerge sample OUTPUT [W H]        write a generated sample picture (default 640 x 480)\n"
           "  pixmerge --help                     show this text\n"
           "\nOperations (OP):\n";
    for (const std::string& line : cli::OperationHelp())
        std::cout << "  " << line << "\n";
    std::cout << "\nOptions of blend:\n";
    for (const std::string& line : cli::BlendHelp())
        std::cout << "  " << line << "\n";
    std::cout << "\nOptions of convert:\n";
    for (const std::string& line : cli::ConvertHelp())
        std::cout << "  " << line << "\n";
    std::cout << "\nINPUT, MAIN and the overlay may be JPEG, BMP, PCX, PNG, TGA, TIFF or EPS files; OUTPUT is\n"
                 "written in the format its extension names (BMP at the input's depth; BMP for an unknown\n"
                 "extension). On any error of apply, blend or sample, one line goes to standard error, the\n"
                 "exit status is 2 and OUTPUT is not written (an existing OUTPUT is left as it was).\n"
                 "convert writes each INPUT beside it (or into --out) with the format's extension; a file\n"
                 "that fails is reported and the others go on; the exit status is then 1 (2 for bad usage).\n";
}

int Apply(const std::vector<std::string>& args) {
    if (args.size() < 2) throw cli::UsageError("apply needs INPUT and OUTPUT");
    std::vector<cli::Operation> operations;
    for (std::size_t i = 2; i < args.size(); ++i)
        operations.push_back(cli::ParseOperation(args[i]));

    TfcBitmap bitmap;
    cli::LoadPicture(args[0], bitmap);
    for (const cli::Operation& operation : operations)
        operation.run(bitmap);
    const int width = bitmap.Width(), height = bitmap.Height();
    cli::SavePicture(args[1], std::move(bitmap));
    std::cout << "Applied " << operations.size() << " operation(s) to " << args[0] << "; wrote " << width
              << " x " << height << " pixels to " << args[1] << "\n";
    return 0;
}

int Sample(const std::vector<std::string>& args) {
    if (args.size() != 1 && args.size() != 3) throw cli::UsageError("sample needs OUTPUT, or OUTPUT W H");
    int width = 640, height = 480;
    if (args.size() == 3) {
        try {
            width = std::stoi(args[1]);
            height = std::stoi(args[2]);
        } catch (const std::exception&) {
            throw cli::UsageError("sample: W and H must be whole numbers");
        }
        if (width < 1 || height < 1 || width > 20000 || height > 20000)
            throw cli::UsageError("sample: W and H must be 1..20000");
    }
    TfcBitmap bitmap;
    artwork::DrawSamplePicture(bitmap, width, height);
    cli::SavePicture(args[0], std::move(bitmap));
    std::cout << "Wrote a " << width << " x " << height << " sample picture to " << args[0] << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    InstallStopCleanup();
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.empty()) throw cli::UsageError("no command given (try pixmerge --help)");
        const std::string& command = args[0];
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (command == "--help" || command == "-h" || command == "help") {
            PrintHelp();
            return 0;
        }
        if (command == "apply") return Apply(rest);
        if (command == "sample") return Sample(rest);
        if (command == "blend") return cli::RunBlend(rest);
        if (command == "convert") return cli::RunConvert(rest);
        throw cli::UsageError("unknown command \"" + command + "\" (try pixmerge --help)");
    } catch (const std::bad_alloc&) {
        std::cerr << "pixmerge: there is not enough memory for this command.\n";
        return kUsageStatus;
    } catch (const std::exception& error) {
        std::cerr << "pixmerge: " << error.what() << "\n";
        return kUsageStatus;
    }
}
