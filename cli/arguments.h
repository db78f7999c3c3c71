#pragma once
// What the commands share in reading their command lines: the usage error,
// whole numbers, comma lists and words of a list, and options ("--name",
// "--name VALUE", "--name=VALUE", "-jVALUE"), each filling in the command's
// request, with the loop that reads them.

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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

// Whether two words are the same, ASCII letter case ignored.
bool SameWord(std::string_view a, std::string_view b);

// "a,b,,c" -> {"a", "b", "", "c"}; an empty text gives one empty part.
std::vector<std::string> SplitCommas(const std::string& text);

// The int the whole text writes in decimal digits with an optional "-"; nothing for any other text.
std::optional<int> WholeNumber(std::string_view text);

// The whole number an option's text gives, in low..high; UsageError otherwise.
int ParseInteger(const std::string& option, const std::string& text, int low, int high);

// The value of the word in the table, letter case ignored; UsageError naming the words otherwise.
template <typename T>
T Choice(const std::string& option, const std::string& word,
         const std::vector<std::pair<std::string, T>>& table) {
    std::string words;
    for (const auto& [name, value] : table) {
        if (SameWord(name, word)) return value;
        words += (words.empty() ? "" : ", ") + name;
    }
    throw UsageError(option + ": \"" + word + "\" is not one of " + words);
}

template <typename Request>
struct CommandOption {
    bool takesValue;
    std::string help;
    std::function<void(Request&, const std::string& option, const std::string& value)> apply;
};

template <typename Request>
using CommandOptions = std::map<std::string, CommandOption<Request>>;

// An option as written: "--name=value" and "-xVALUE" carry their value with them.
struct OptionWord {
    std::string name;
    std::optional<std::string> value;
};
OptionWord SplitOption(const std::string& arg);

// Whether the word is an option: it starts with "-", and is not "-" alone (standard input or output).
bool IsOptionWord(const std::string& arg);

// Applies the options among args, as "--name VALUE", "--name=VALUE" or, for a one-letter option,
// "-xVALUE"; the other words, and every word after "--", go to words in order. An unknown option, a
// missing value or a value given to a switch is a UsageError.
template <typename Request>
void ApplyOptions(const std::vector<std::string>& args, const CommandOptions<Request>& options,
                  Request& request, std::vector<std::string>& words) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            words.insert(words.end(), args.begin() + std::ptrdiff_t(i) + 1, args.end());
            return;
        }
        if (!IsOptionWord(args[i])) {
            words.push_back(args[i]);
            continue;
        }
        OptionWord word = SplitOption(args[i]);
        const auto found = options.find(word.name);
        if (found == options.end()) throw UsageError("unknown option \"" + args[i] + "\"");
        if (!found->second.takesValue && word.value) throw UsageError(word.name + " takes no value");
        if (found->second.takesValue && !word.value) {
            if (i + 1 >= args.size()) throw UsageError(word.name + " needs a value");
            word.value = args[++i];
        }
        found->second.apply(request, found->first, word.value.value_or(""));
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
