#pragma once
// What the commands share in reading their command lines: the usage error,
// whole numbers and comma lists, and options ("--name" or "--name VALUE"), each
// filling in the command's request, with the loop that reads them.

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pixmerge::cli {

// Bad usage: an unknown command, operation or option, or a bad argument. The message is one line for the
// user.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bounds of an effect's amount and of a random pattern's seed.
constexpr int kMaxAmount = 1000000;
constexpr int kMaxSeed = 2147483647;

// "a,b,,c" -> {"a", "b", "", "c"}; an empty text gives one empty part.
std::vector<std::string> SplitCommas(const std::string& text);

// The int the whole text writes in decimal digits with an optional "-"; nothing for any other text.
std::optional<int> WholeNumber(std::string_view text);

// The whole number an option's text gives, in low..high; UsageError otherwise.
int ParseInteger(const std::string& option, const std::string& text, int low, int high);

template <typename Request>
struct CommandOption {
    bool takesValue;
    std::string help;
    std::function<void(Request&, const std::string& option, const std::string& value)> apply;
};

template <typename Request>
using CommandOptions = std::map<std::string, CommandOption<Request>>;

// Applies the options among args[first...]; words that are no option and do not
// start with "--" go to `words` (UsageError when words is null).
template <typename Request>
void ApplyOptions(const std::vector<std::string>& args, std::size_t first,
                  const CommandOptions<Request>& options, Request& request, std::vector<std::string>* words) {
    for (std::size_t i = first; i < args.size(); ++i) {
        const auto found = options.find(args[i]);
        if (words && found == options.end() && !args[i].starts_with("--")) {
            words->push_back(args[i]);
            continue;
        }
        if (found == options.end()) throw UsageError("unknown option \"" + args[i] + "\"");
        std::string value;
        if (found->second.takesValue) {
            if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
            value = args[++i];
        }
        found->second.apply(request, found->first, value);
    }
}

// Lines for --help, one per option.
template <typename Request>
std::vector<std::string> OptionHelp(const CommandOptions<Request>& options) {
    std::vector<std::string> lines;
    for (const auto& [name, option] : options)
        lines.push_back(option.help);
    return lines;
}

}  // namespace pixmerge::cli
