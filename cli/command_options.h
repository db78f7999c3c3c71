#pragma once
// Options of the commands ("--name" or "--name VALUE"), each filling in the
// command's request, and the loop that reads them off the command line.

#include "cli/operations.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pixmerge::cli {

template <typename Request>
struct CommandOption {
    bool takesValue;
    std::string help;
    std::function<void(Request&, const std::string& option, const std::string& value)> apply;
};

template <typename Request>
using CommandOptions = std::map<std::string, CommandOption<Request>>;

// Applies the options among args[first...]; words that do not start with "--" go
// to `words` (UsageError when words is null).
template <typename Request>
void ApplyOptions(const std::vector<std::string>& args, std::size_t first,
                  const CommandOptions<Request>& options, Request& request, std::vector<std::string>* words) {
    for (std::size_t i = first; i < args.size(); ++i) {
        if (words && !args[i].starts_with("--")) {
            words->push_back(args[i]);
            continue;
        }
        const auto found = options.find(args[i]);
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
