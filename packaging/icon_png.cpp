// Writes the application icon at a given size as a PNG file, for the icon theme.
// Usage: pixmerge-icon-png SIZE OUTPUT.png

#include "artwork/artwork.h"
#include "codecs/picture_save.h"

#include <exception>
#include <iostream>
#include <string>
#include <utility>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pixmerge-icon-png SIZE OUTPUT.png\n";
        return 2;
    }
    try {
        pixmerge::TfcBitmap icon;
        pixmerge::artwork::DrawAppIcon(icon, std::stoi(argv[1]));
        pixmerge::SavePicture(argv[2], std::move(icon));
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 2;
    }
    return 0;
}
