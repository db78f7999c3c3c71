#pragma once
// The names of the codecs' load and save options, one table per option: the
// items the converter window offers and the words `pixmerge convert` takes.
// Each table is in the order the window lists its items.

#include "codecs/image_file.h"

#include <array>
#include <string_view>

namespace pixmerge {

template <typename T>
struct TOptionName {
    T value;
    std::string_view caption;  // the window's item; empty where the window does not offer the value
    std::string_view word;     // the command line's word
};

inline constexpr std::array<TOptionName<TTiffCompression>, 6> kTiffCompressionNames{{
    {TTiffCompression::sNONE, "NONE", "NONE"},
    {TTiffCompression::sCCITT, "CCITT", "CCITT"},
    {TTiffCompression::sFAXCCITT3, "FAXCCITT3", "FAXCCITT3"},
    {TTiffCompression::sFAXCCITT4, "FAXCCITT4", "FAXCCITT4"},
    {TTiffCompression::sLZW, "", "LZW"},
    {TTiffCompression::sPACKBITS, "PACKBITS", "PACKBITS"},
}};

inline constexpr std::array<TOptionName<TLoadResolution>, 6> kLoadResolutionNames{{
    {TLoadResolution::lMonoChrome, "1 bit (MonoChrom)", "mono"},
    {TLoadResolution::lColorVga, "4 bit (16 System colors)", "vga"},
    {TLoadResolution::lColor16, "4 bit (16 colors)", "16"},
    {TLoadResolution::lColor256, "8 bit (256 colors)", "256"},
    {TLoadResolution::lColorTrue, "24 bit (true color)", "true"},
    {TLoadResolution::lAutoMatic, "Automatic", "auto"},
}};

inline constexpr std::array<TOptionName<TSaveResolution>, 7> kSaveResolutionNames{{
    {TSaveResolution::sColorVga, "4 bit (16 System colors)", "vga"},
    {TSaveResolution::sMonoChrome, "", "mono"},
    {TSaveResolution::sColor16, "4 bit (16 colors)", "16"},
    {TSaveResolution::sColor256, "8 bit (256 colors)", "256"},
    {TSaveResolution::sColorTrue, "24 bit (true color)", "true"},
    {TSaveResolution::sJpegGray, "Jpeg Grayscale", "gray"},
    {TSaveResolution::sAutoMatic, "Automatic", "auto"},
}};

}  // namespace pixmerge
