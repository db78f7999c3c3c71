/*
 * Turns the blend command line into a BlendRequest whose effect options are kept as deferred calls
 * on TfcBitmapOptions, so every option and the output are checked before a file is read. RunBlend
 * then loads the main picture into an imager core with preprocessing on, and adds the overlay, key
 * colour, stored settings and seed between BeginUpdate and EndUpdate. Finally it saves the
 * imager's work bitmap to the output.
 */
#include "blend_command.h"

#include "cli/arguments.h"
#include "cli/picture_files.h"
#include "cli/printed_names.h"
#include "engine/random.h"
#include "imager/imager_core.h"

#include <charconv>
#include <functional>
#include <iostream>
#include <optional>

namespace pixmerge::cli {

namespace {

// Exactly six hexadecimal digits in either case: "FF8000" gives 0xFF8000, split into 255, 128 and
// 0 for RGB. "FFF" fails the size check, and "-F8000" fails the parse.
TColor ParseColor(const std::string& option, const std::string& text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.size() != 6 || error != std::errc() || end != text.data() + text.size())
        throw UsageError(option + ": \"" + text + "\" is not a colour RRGGBB");
    return RGB(int(value >> 16) & 0xFF, int(value >> 8) & 0xFF, int(value) & 0xFF);
}

// What the command line asks for, checked before any file is read.
struct BlendRequest {
    // The two words left after the options, in that order.
    std::string mainFile, outputFile;
    // Unset when --overlay is not given; in that case no overlay file is loaded.
    std::optional<std::string> overlayFile;
    std::optional<TImageFileFormat> format;
    bool transparentOverlay = false, smoothOverlay = false;
    // When unset, the random generator is not reseeded before the pipeline runs.
    std::optional<std::uint32_t> seed;
    std::optional<TColor> keyColor;
    // One closure per effect option, applied in command-line order, so a repeated option takes its
    // last value: "--contrast 10 --contrast 20" leaves contrast at 20.
    std::vector<std::function<void(TfcBitmapOptions&)>> settings;
};

using OptionKind = CommandOption<BlendRequest>;

// An integer setting of the options by its setter.
OptionKind IntegerSetting(std::string help, void (TfcBitmapOptions::*setter)(int), int low, int high) {
    // The value is parsed and range-checked when the option is read; only the number and the
    // setter are captured for later.
    return {true, std::move(help),
            [=](BlendRequest& request, const std::string& option, const std::string& value) {
                const int number = ParseInteger(option, value, low, high);
                request.settings.emplace_back([=](TfcBitmapOptions& o) { (o.*setter)(number); });
            }};
}

// A switch only ever sets its flag to true; the command line has no way to clear one.
OptionKind SwitchSetting(std::string help, void (TfcBitmapOptions::*setter)(bool)) {
    return {false, std::move(help), [=](BlendRequest& request, const std::string&, const std::string&) {
                request.settings.emplace_back([=](TfcBitmapOptions& o) { (o.*setter)(true); });
            }};
}

// Built once, on first use. Being a std::map, it orders options by name, so OptionHelp lists the
// --help lines alphabetically rather than in the order written here.
const CommandOptions<BlendRequest>& Options() {
    static const CommandOptions<BlendRequest> options = {
        {"--to", FormatOption<BlendRequest>(kOutputFormatHelp)},
        {"--overlay",
         {true, "--overlay FILE          the overlay picture (AlphaBlend.Bitmap)",
          [](BlendRequest& r, const std::string&, const std::string& v) { r.overlayFile = v; }}},
        {"--amount",
         {true, "--amount N             blend amount 0..255",
          [](BlendRequest& r, const std::string& o, const std::string& v) {
              // The cast cannot wrap, because ParseInteger has already kept the value within
              // 0..255.
              const auto amount = std::uint8_t(ParseInteger(o, v, 0, 255));
              r.settings.emplace_back(
                  [=](TfcBitmapOptions& options) { options.AlphaBlend().SetAmount(amount); });
          }}},
        {"--transparent-overlay",
         {false, "--transparent-overlay  leave out overlay pixels of its top-left colour",
          [](BlendRequest& r, const std::string&, const std::string&) { r.transparentOverlay = true; }}},
        {"--smooth-overlay",
         {false, "--smooth-overlay       stretch an overlay of another size smoothly",
          [](BlendRequest& r, const std::string&, const std::string&) { r.smoothOverlay = true; }}},
        {"--grayscale", SwitchSetting("--grayscale            gray scale", &TfcBitmapOptions::SetGrayScale)},
        {"--lightness", IntegerSetting("--lightness N          lighten or darken",
                                       &TfcBitmapOptions::SetLightness, -kMaxAmount, kMaxAmount)},
        {"--color",
         {true, "--color RRGGBB         colorize",
          [](BlendRequest& r, const std::string& o, const std::string& v) {
              const TColor color = ParseColor(o, v);
              r.settings.emplace_back([=](TfcBitmapOptions& options) { options.SetColor(color); });
          }}},
        {"--tint",
         {true, "--tint RRGGBB          tint with half this colour",
          [](BlendRequest& r, const std::string& o, const std::string& v) {
              const TColor color = ParseColor(o, v);
              r.settings.emplace_back([=](TfcBitmapOptions& options) { options.SetTintColor(color); });
          }}},
        {"--sponge",
         IntegerSetting("--sponge N             sponge", &TfcBitmapOptions::SetSponge, 0, kMaxAmount)},
        {"--saturation", IntegerSetting("--saturation N         saturation (-1 is off)",
                                        &TfcBitmapOptions::SetSaturation, -1, kMaxAmount)},
        {"--blur", IntegerSetting("--blur N               Gaussian blur", &TfcBitmapOptions::SetGaussianBlur,
                                  0, kMaxAmount)},
        {"--emboss", SwitchSetting("--emboss               emboss", &TfcBitmapOptions::SetEmbossed)},
        {"--invert", SwitchSetting("--invert               invert", &TfcBitmapOptions::SetInverted)},
        {"--contrast", IntegerSetting("--contrast N           contrast", &TfcBitmapOptions::SetContrast,
                                      -kMaxAmount, kMaxAmount)},
        {"--sharpen",
         IntegerSetting("--sharpen N            sharpen", &TfcBitmapOptions::SetSharpen, 0, kMaxAmount)},
        {"--flip",
         {true, "--flip h|v|hv          flip left-right, top-bottom or both",
          [](BlendRequest& r, const std::string& o, const std::string& v) {
              if (v != "h" && v != "v" && v != "hv") throw UsageError(o + ": takes h, v or hv");
              // Both setters run each time, so "--flip h" also clears a vertical flip set by an
              // earlier --flip.
              const bool h = v.find('h') != std::string::npos, vertical = v.find('v') != std::string::npos;
              r.settings.emplace_back([=](TfcBitmapOptions& options) {
                  options.SetHorizontallyFlipped(h);
                  options.SetVerticallyFlipped(vertical);
              });
          }}},
        {"--wave",
         {true, "--wave XDIV,YDIV,RATIO[,wrap]  wave",
          [](BlendRequest& r, const std::string& o, const std::string& v) {
              const std::vector<std::string> parts = SplitCommas(v);
              // Three or four parts, with the fourth only the exact word "wrap": "40,30,12" turns
              // wrap off, "40,30,12,wrap" turns it on, and "40,30,12,Wrap" is refused.
              if (parts.size() < 3 || parts.size() > 4 || (parts.size() == 4 && parts[3] != "wrap"))
                  throw UsageError(o + ": takes XDIV,YDIV,RATIO[,wrap]");
              const int xDiv = ParseInteger(o, parts[0], -kMaxAmount, kMaxAmount);
              const int yDiv = ParseInteger(o, parts[1], -kMaxAmount, kMaxAmount);
              const int ratio = ParseInteger(o, parts[2], -kMaxAmount, kMaxAmount);
              const bool wrap = parts.size() == 4;
              r.settings.emplace_back([=](TfcBitmapOptions& options) {
                  options.Wave().SetXDiv(xDiv);
                  options.Wave().SetYDiv(yDiv);
                  options.Wave().SetRatio(ratio);
                  options.Wave().SetWrap(wrap);
              });
          }}},
        {"--rotation",
         {true, "--rotation ANGLE[,CX,CY]  turn by whole degrees about a centre (default: the middle)",
          [](BlendRequest& r, const std::string& o, const std::string& v) {
              const std::vector<std::string> parts = SplitCommas(v);
              if (parts.size() != 1 && parts.size() != 3)
                  throw UsageError(o + ": takes ANGLE or ANGLE,CX,CY");
              const int angle = ParseInteger(o, parts[0], -kMaxAmount, kMaxAmount);
              // With only an angle, -1 goes to both centre setters, which the help text calls the
              // middle. All three setters run, so a later --rotation replaces every part of an
              // earlier one.
              const int cx = parts.size() == 3 ? ParseInteger(o, parts[1], -kMaxAmount, kMaxAmount) : -1;
              const int cy = parts.size() == 3 ? ParseInteger(o, parts[2], -kMaxAmount, kMaxAmount) : -1;
              r.settings.emplace_back([=](TfcBitmapOptions& options) {
                  options.Rotation().SetAngle(angle);
                  options.Rotation().SetCenterX(cx);
                  options.Rotation().SetCenterY(cy);
              });
          }}},
        {"--seed",
         {true, "--seed N               seed of the sponge's random pattern",
          [](BlendRequest& r, const std::string& o, const std::string& v) {
              // 0..kMaxSeed fits in uint32_t, so the cast keeps the value.
              r.seed = std::uint32_t(ParseInteger(o, v, 0, kMaxSeed));
          }}},
        {"--key-color",
         {true, "--key-color RRGGBB     the key colour (kept by --color)",
          [](BlendRequest& r, const std::string& o, const std::string& v) {
              r.keyColor = ParseColor(o, v);
          }}},
    };
    return options;
}

BlendRequest ParseRequest(const std::vector<std::string>& args) {
    BlendRequest request;
    std::vector<std::string> words;
    ApplyOptions(args, Options(), request, words);
    // Exactly two words, MAIN then OUTPUT; an extra or a missing word is refused.
    if (words.size() != 2) throw UsageError("blend needs MAIN and OUTPUT");
    request.mainFile = words[0];
    request.outputFile = words[1];
    // Standard input can be read only once, so it may feed only one of the two pictures.
    if (request.mainFile == kStandardStream && request.overlayFile == kStandardStream)
        throw UsageError("blend: MAIN and the overlay cannot both be standard input (-)");
    return request;
}

}  // namespace

// The --help lines come from the same table that ApplyOptions reads, so they list exactly the
// options that are accepted.
std::vector<std::string> BlendHelp() {
    return OptionHelp(Options());
}

int RunBlend(const std::vector<std::string>& args) {
    const BlendRequest request = ParseRequest(args);
    // The output and its format are checked before LoadPicture reads anything, so a bad --to fails
    // before any file is opened.
    const PictureOutput output = CheckedOutput(request.outputFile, request.format);

    TfcImagerCore imager;
    imager.SetPreProcess(true);
    TfcBitmapOptions& options = imager.BitmapOptions();
    // Every setting lands inside one update, so the pipeline runs once, at the end.
    options.BeginUpdate();
    // Loading happens inside the update, like every setting below it.
    LoadPicture(request.mainFile, imager.Picture());
    if (request.overlayFile) {
        TfcBitmap overlay;
        LoadPicture(*request.overlayFile, overlay);
        options.AlphaBlend().SetBitmap(overlay);
    }
    // Both overlay flags are set even without --overlay; they then apply to whatever bitmap
    // AlphaBlend already holds.
    options.AlphaBlend().SetTransparent(request.transparentOverlay);
    options.AlphaBlend().Bitmap().SetSmoothStretching(request.smoothOverlay);
    // The key colour goes to the imager, not to the options, and is in place before EndUpdate runs
    // the pipeline.
    if (request.keyColor) imager.SetTransparentColor(*request.keyColor);
    for (const auto& setting : request.settings)
        setting(options);
    // The seed is set after the settings but before EndUpdate, so the run that EndUpdate starts
    // draws from the reseeded generator.
    if (request.seed) SetRandomSeed(*request.seed);
    options.EndUpdate();

    // A reference into the imager; its size is read before it is moved into SavePicture.
    TfcBitmap& result = imager.WorkBitmap();
    const int width = result.Width(), height = result.Height();
    SavePicture(output, std::move(result));
    // The summary goes to standard output only when the picture does not, so it never mixes with
    // the picture's bytes.
    if (output.path != kStandardStream)
        std::cout << "Blended " << ShellQuoted(request.mainFile) << " (" << width << " x " << height
                  << " pixels); wrote " << ShellQuoted(output.path) << "\n";
    return 0;
}

}  // namespace pixmerge::cli
