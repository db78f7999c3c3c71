#include "operations.h"

#include <charconv>
#include <map>

namespace pixmerge::cli {

namespace {

std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

// The arguments of one operation, read in order with their checks.
class Arguments {
public:
    Arguments(std::string operation, std::vector<std::string> values)
        : operation_(std::move(operation)), values_(std::move(values)) {}

    std::size_t Count() const { return values_.size(); }
    const std::string& At(std::size_t index) const { return values_[index]; }

    void ExpectCount(std::size_t least, std::size_t most) const {
        if (values_.size() < least || values_.size() > most)
            Fail(least == most
                     ? "takes " + std::to_string(least) + " argument(s)"
                     : "takes " + std::to_string(least) + " to " + std::to_string(most) + " arguments");
    }

    int Integer(std::size_t index, int low, int high) const {
        const std::string& text = values_.at(index);
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            Fail("argument \"" + text + "\" is not a whole number");
        if (value < low || value > high)
            Fail("argument " + text + " is outside " + std::to_string(low) + ".." + std::to_string(high));
        return value;
    }

    [[noreturn]] void Fail(const std::string& what) const { throw UsageError(operation_ + ": " + what); }

private:
    std::string operation_;
    std::vector<std::string> values_;
};

struct OperationKind {
    std::string usage;
    std::function<std::function<void(TfcBitmap&)>(const Arguments&)> parse;
};

constexpr int kMaxSide = 1 << 20;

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
              return [=](TfcBitmap& bitmap) { bitmap.Mask((key.Red << 16) | (key.Green << 8) | key.Blue); };
          }}},
        {"keycolor",
         {"keycolor:R,G,B | keycolor:none  set the transparent (key) colour",
          [](const Arguments& args) {
              args.ExpectCount(1, 3);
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
    const std::size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    const auto found = Kinds().find(name);
    if (found == Kinds().end()) throw UsageError("unknown operation \"" + name + "\"");
    std::vector<std::string> values;
    if (colon != std::string::npos) values = SplitArguments(text.substr(colon + 1));
    return {text, found->second.parse(Arguments(name, std::move(values)))};
}

std::vector<std::string> OperationHelp() {
    std::vector<std::string> lines;
    for (const auto& [name, kind] : Kinds())
        lines.push_back(kind.usage);
    return lines;
}

}  // namespace pixmerge::cli
