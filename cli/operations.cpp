/*
 * Turns one operation word from the command line into a closure that edits a TfcBitmap.
 * ParseOperation splits the text at its first colon and looks the name up in the static Kinds
 * table. The rest is split on commas into an Arguments object, and the kind's parse function
 * checks the count and every value, throwing UsageError on the first problem. It then returns a
 * lambda that holds the parsed values, so running it later needs no more checks. Plain, OneInteger
 * and ThreeChannels build the common table entries from TfcBitmap member pointers, and
 * OperationHelp reads the same table for --help.
 */
#include "operations.h"

#include "cli/arguments.h"
#include "cli/picture_files.h"
#include "engine/random.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string_view>

namespace pixmerge::cli {

namespace {

// The arguments of one operation, read in order with their checks.
class Arguments {
public:
    Arguments(std::string operation, std::vector<std::string> values)
        : operation_(std::move(operation)), values_(std::move(values)) {}

    std::size_t Count() const { return values_.size(); }
    const std::string& At(std::size_t index) const { return values_[index]; }

    // Equal bounds give "takes 1 argument(s)"; unequal ones give a range, such as "takes 2 to 3
    // arguments" for resize.
    void ExpectCount(std::size_t least, std::size_t most) const {
        if (values_.size() < least || values_.size() > most)
            Fail(least == most
                     ? "takes " + std::to_string(least) + " argument(s)"
                     : "takes " + std::to_string(least) + " to " + std::to_string(most) + " arguments");
    }

    // Callers first fix the count with ExpectCount, so at() does not go past the end. The range is
    // inclusive, and a failing value is named in the message, such as "blur: argument 9 is outside
    // 0..N".
    int Integer(std::size_t index, int low, int high) const {
        const std::string& text = values_.at(index);
        const std::optional<int> value = WholeNumber(text);
        if (!value) Fail("argument \"" + text + "\" is not a whole number");
        if (*value < low || *value > high)
            Fail("argument " + text + " is outside " + std::to_string(low) + ".." + std::to_string(high));
        return *value;
    }

    long double Real(std::size_t index) const {
        const std::string& text = values_.at(index);
        char* end = nullptr;
        // Cleared first so that an ERANGE left by an earlier call is not taken as this value's
        // overflow.
        errno = 0;
        const long double value = text.empty() ? 0 : std::strtold(text.c_str(), &end);
        // The whole text must be consumed and the result finite. For example, "1.5x" stops early,
        // "1e99999" sets ERANGE, and "nan" or "inf" parse but fail isfinite.
        if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value))
            Fail("argument \"" + text + "\" is not a number");
        return value;
    }

    // An optional trailing word: true when present, Fail on any other text.
    bool Flag(std::size_t index, std::string_view word) const {
        // A missing trailing word is simply false; only a word that is present but different
        // fails.
        if (index >= values_.size()) return false;
        if (values_[index] != word)
            Fail("argument \"" + values_[index] + "\" should be \"" + std::string(word) + "\"");
        return true;
    }

    // Every message starts with the operation's name, such as "flip: takes h or v", so the user
    // can tell which of several operations was refused.
    [[noreturn]] void Fail(const std::string& what) const { throw UsageError(operation_ + ": " + what); }

private:
    std::string operation_;
    std::vector<std::string> values_;
};

struct OperationKind {
    std::string usage;
    // Runs once per operation on the command line; what it returns runs later, once per picture
    // the command applies it to.
    std::function<std::function<void(TfcBitmap&)>(const Arguments&)> parse;
};

// Upper bound for sizes, centre coordinates and the magnitude of RATIO: 1 << 20, which is 1048576.
constexpr int kMaxSide = 1 << 20;

// An operation without arguments.
OperationKind Plain(std::string usage, void (TfcBitmap::*operation)()) {
    return {
        std::move(usage), [operation](const Arguments& args) {
            args.ExpectCount(0, 0);
            return std::function<void(TfcBitmap&)>([operation](TfcBitmap& bitmap) { (bitmap.*operation)(); });
        }};
}

// An operation with one whole-number argument in [low, high].
OperationKind OneInteger(std::string usage, void (TfcBitmap::*operation)(int), int low, int high) {
    return {std::move(usage), [=](const Arguments& args) {
                args.ExpectCount(1, 1);
                const int value = args.Integer(0, low, high);
                return std::function<void(TfcBitmap&)>(
                    [operation, value](TfcBitmap& bitmap) { (bitmap.*operation)(value); });
            }};
}

// An operation with three whole numbers R,G,B, each in [low, high].
OperationKind ThreeChannels(std::string usage, void (TfcBitmap::*operation)(int, int, int), int low,
                            int high) {
    return {std::move(usage), [=](const Arguments& args) {
                args.ExpectCount(3, 3);
                const int red = args.Integer(0, low, high), green = args.Integer(1, low, high),
                          blue = args.Integer(2, low, high);
                return std::function<void(TfcBitmap&)>(
                    [=](TfcBitmap& bitmap) { (bitmap.*operation)(red, green, blue); });
            }};
}

TfcPixel ParseRgb(const Arguments& args, std::size_t first) {
    return MakePixel(std::uint8_t(args.Integer(first, 0, 255)), std::uint8_t(args.Integer(first + 1, 0, 255)),
                     std::uint8_t(args.Integer(first + 2, 0, 255)));
}

const std::map<std::string, OperationKind>& Kinds() {
    static const std::map<std::string, OperationKind> kinds = {
        {"resize",
         {"resize:W,H[,smooth]  stretch to W x H (plain sampling, or smooth resampling)",
          [](const Arguments& args) {
              args.ExpectCount(2, 3);
              const int width = args.Integer(0, 0, kMaxSide), height = args.Integer(1, 0, kMaxSide);
              // Only a third argument that is exactly "smooth" is accepted. The closure can only
              // switch smoothing on, so a plain resize keeps whatever setting the bitmap already
              // has.
              const bool smooth = args.Count() == 3;
              if (smooth && args.At(2) != "smooth") args.Fail("third argument must be \"smooth\"");
              return [=](TfcBitmap& bitmap) {
                  if (smooth) bitmap.SetSmoothStretching(true);
                  bitmap.Resize(width, height);
              };
          }}},
        {"mask",
         {"mask:R,G,B  pixels of colour R,G,B become black, all others white",
          [](const Arguments& args) {
              args.ExpectCount(3, 3);
              const TfcPixel key = ParseRgb(args, 0);
              // Packs the key as 0xRRGGBB. For example, 255,0,128 gives (255 << 16) | (0 << 8) |
              // 128 = 0xFF0080.
              return [=](TfcBitmap& bitmap) { bitmap.Mask((key.Red << 16) | (key.Green << 8) | key.Blue); };
          }}},
        {"grayscale", Plain("grayscale  equal parts of blue, green and red", &TfcBitmap::GrayScale)},
        {"lightness", OneInteger("lightness:N  lighten (N > 0) or darken (N < 0); 256 is white",
                                 &TfcBitmap::Lightness, -kMaxAmount, kMaxAmount)},
        {"colorize", ThreeChannels("colorize:R,G,B  add R-192, G-192, B-192 (the key colour is kept)",
                                   &TfcBitmap::Colorize, 0, 255)},
        {"tint",
         ThreeChannels("tint:R,G,B  add R, G and B to the channels (a negative offset darkens)",
                       &TfcBitmap::Tint, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())},
        {"saturation", OneInteger("saturation:N  256 keeps the colours, 0 gives gray", &TfcBitmap::Saturation,
                                  0, kMaxAmount)},
        {"invert", Plain("invert  every channel c becomes 255 - c", &TfcBitmap::Invert)},
        {"contrast", OneInteger("contrast:N  spread (N > 0) or fade (N < 0)", &TfcBitmap::Contrast,
                                -kMaxAmount, kMaxAmount)},
        {"blur",
         OneInteger("blur:D  average of the four corners D pixels away", &TfcBitmap::Blur, 0, kMaxAmount)},
        {"gaussianblur", OneInteger("gaussianblur:N  blur:N, blur:N-1, ..., blur:1", &TfcBitmap::GaussianBlur,
                                    0, kMaxAmount)},
        {"emboss", Plain("emboss  bas-relief", &TfcBitmap::Emboss)},
        {"sharpen", OneInteger("sharpen:D  sharpen against the eight neighbours D pixels away",
                               &TfcBitmap::Sharpen, 0, kMaxAmount)},
        {"sponge",
         {"sponge:N[,SEED]  take each pixel from up to N-1 pixels away at random (SEED repeats a pattern)",
          [](const Arguments& args) {
              args.ExpectCount(1, 2);
              const int amount = args.Integer(0, 0, kMaxAmount);
              const bool seeded = args.Count() == 2;
              // A seed is read only when given, and must lie in 0..kMaxSeed.
              const std::uint32_t seed = seeded ? std::uint32_t(args.Integer(1, 0, kMaxSeed)) : 0;
              return [=](TfcBitmap& bitmap) {
                  // The seed is set when the closure runs, just before Sponge, not at parse time,
                  // so operations run earlier cannot change the pattern. Without a seed the
                  // generator is left as it is.
                  if (seeded) SetRandomSeed(seed);
                  bitmap.Sponge(amount);
              };
          }}},
        {"flip",
         {"flip:h | flip:v  mirror left-right (h) or top-bottom (v)",
          [](const Arguments& args) {
              args.ExpectCount(1, 1);
              // Exactly "h" or "v"; any other word, including "H", fails before anything runs.
              if (args.At(0) != "h" && args.At(0) != "v") args.Fail("takes h or v");
              const bool horizontal = args.At(0) == "h";
              return [=](TfcBitmap& bitmap) { bitmap.Flip(horizontal); };
          }}},
        {"rotate",
         {"rotate:ANGLE[,CX,CY]  turn clockwise by ANGLE degrees about the centre (default: the middle)",
          [](const Arguments& args) {
              // A count of two is refused here, since ExpectCount cannot express "one or three".
              if (args.Count() != 1 && args.Count() != 3) args.Fail("takes ANGLE or ANGLE,CX,CY");
              const long double angle = args.Real(0);
              // Rotate receives {-1, -1} when only ANGLE is given.
              TPoint center{-1, -1};
              if (args.Count() == 3)
                  center = {args.Integer(1, -kMaxSide, kMaxSide), args.Integer(2, -kMaxSide, kMaxSide)};
              return [=](TfcBitmap& bitmap) { bitmap.Rotate(center, angle); };
          }}},
        {"wave",
         {"wave:XDIV,YDIV,RATIO[,wrap]  sine-shaped shift of columns and rows",
          [](const Arguments& args) {
              args.ExpectCount(3, 4);
              const long double xDiv = args.Real(0), yDiv = args.Real(1), ratio = args.Real(2);
              if (std::fabs(ratio) > kMaxSide) args.Fail("RATIO is too large");
              // False when only three arguments are given; a fourth must be the word "wrap".
              const bool wrap = args.Flag(3, "wrap");
              return [=](TfcBitmap& bitmap) { bitmap.Wave(xDiv, yDiv, ratio, wrap); };
          }}},
        {"blend",
         {"blend:FILE,AMOUNT[,transparent][,smooth]  blend FILE in with weight AMOUNT (0..255), stretched to "
          "size",
          [](const Arguments& args) {
              args.ExpectCount(2, 4);
              const std::string& file = args.At(0);
              const int amount = args.Integer(1, 0, 255);
              bool transparent = false, smooth = false;
              // The two optional words may come in either order, each at most once. A repeat such
              // as "smooth,smooth" fails, because the second "smooth" matches neither branch.
              for (std::size_t i = 2; i < args.Count(); ++i) {
                  if (args.At(i) == "transparent" && !transparent)
                      transparent = true;
                  else if (args.At(i) == "smooth" && !smooth)
                      smooth = true;
                  else
                      args.Fail("argument \"" + args.At(i) + "\" should be \"transparent\" or \"smooth\"");
              }
              // FILE is read each time the closure runs; parsing only checks AMOUNT and the
              // optional words.
              return [=](TfcBitmap& bitmap) {
                  TfcBitmap overlay;
                  LoadPicture(file, overlay);
                  overlay.SetTransparent(transparent);
                  overlay.SetSmoothStretching(smooth);
                  bitmap.AlphaBlend(overlay, std::uint8_t(amount), true);
              };
          }}},
        {"keycolor",
         {"keycolor:R,G,B | keycolor:none  set the transparent (key) colour",
          [](const Arguments& args) {
              // One or three arguments. A count of two passes this check and is refused by the
              // second ExpectCount below.
              args.ExpectCount(1, 3);
              // Stays clNone for "keycolor:none".
              TColor color = clNone;
              if (args.Count() == 1) {
                  if (args.At(0) != "none") args.Fail("takes R,G,B or \"none\"");
              } else {
                  args.ExpectCount(3, 3);
                  color = PixelToColor(ParseRgb(args, 0));
              }
              return [=](TfcBitmap& bitmap) { bitmap.SetTransparentColor(color); };
          }}},
    };
    return kinds;
}

}  // namespace

Operation ParseOperation(const std::string& text) {
    // Without a colon, npos makes substr take the whole text as the name and leaves the values
    // empty. For example, "invert" gives the name "invert" and no arguments.
    const std::size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    const auto found = Kinds().find(name);
    if (found == Kinds().end()) throw UsageError("unknown operation \"" + name + "\"");
    std::vector<std::string> values;
    if (colon != std::string::npos) values = SplitCommas(text.substr(colon + 1));
    // The full text is kept with the closure, apart from the name alone.
    return {text, found->second.parse(Arguments(name, std::move(values)))};
}

std::vector<std::string> OperationHelp() {
    std::vector<std::string> lines;
    // std::map keeps its keys sorted, so the help lists the operations alphabetically by name, not
    // in the table's written order.
    for (const auto& [name, kind] : Kinds())
        lines.push_back(kind.usage);
    return lines;
}

}  // namespace pixmerge::cli
