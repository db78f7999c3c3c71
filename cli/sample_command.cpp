#include "sample_command.h"

#include "artwork/artwork.h"
#include "cli/arguments.h"
#include "codecs/picture_save.h"

#include <iostream>
#include <optional>
#include <utility>

namespace pixmerge::cli {

int RunSample(const std::vector<std::string>& args) {
    if (args.size() != 1 && args.size() != 3) throw UsageError("sample needs OUTPUT, or OUTPUT W H");
    int width = 640, height = 480;
    if (args.size() == 3) {
        const std::optional<int> givenWidth = WholeNumber(args[1]), givenHeight = WholeNumber(args[2]);
        if (!givenWidth || !givenHeight) throw UsageError("sample: W and H must be whole numbers");
        width = *givenWidth;
        height = *givenHeight;
        if (width < 1 || height < 1 || width > 20000 || height > 20000)
            throw UsageError("sample: W and H must be 1..20000");
    }
    TfcBitmap bitmap;
    artwork::DrawSamplePicture(bitmap, width, height);
    SavePicture(args[0], std::move(bitmap));
    std::cout << "Wrote a " << width << " x " << height << " sample picture to " << args[0] << "\n";
    return 0;
}

}  // namespace pixmerge::cli
