#include "apply_command.h"

#include "cli/arguments.h"
#include "cli/operations.h"
#include "cli/picture_files.h"
#include "codecs/picture_save.h"

#include <iostream>
#include <utility>

namespace pixmerge::cli {

int RunApply(const std::vector<std::string>& args) {
    if (args.size() < 2) throw UsageError("apply needs INPUT and OUTPUT");
    std::vector<Operation> operations;
    for (std::size_t i = 2; i < args.size(); ++i)
        operations.push_back(ParseOperation(args[i]));

    TfcBitmap bitmap;
    LoadPicture(args[0], bitmap);
    for (const Operation& operation : operations)
        operation.run(bitmap);
    const int width = bitmap.Width(), height = bitmap.Height();
    SavePicture(args[1], std::move(bitmap));
    std::cout << "Applied " << operations.size() << " operation(s) to " << args[0] << "; wrote " << width
              << " x " << height << " pixels to " << args[1] << "\n";
    return 0;
}

}  // namespace pixmerge::cli
