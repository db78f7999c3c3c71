/*
 * Helpers for the option loop: comma splitting, strict decimal parsing with range checks,
 * case-blind word comparison, and splitting an option word into its name and attached value.
 */
#include "arguments.h"

#include "engine/graphic.h"

#include <charconv>

namespace pixmerge::cli {

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // When no comma is left, comma is npos and comma - start is huge, so substr takes the
        // rest; for example, "a,b" gives "a", then "b".
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text, so "12x" gives nothing. from_chars also fails on a
    // leading "+" or space and on values outside int.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int ParseInteger(const std::string& option, const std::string& text, int low, int high) {
    const std::optional<int> value = WholeNumber(text);
    if (!value || *value < low || *value > high)
        throw UsageError(option + ": \"" + text + "\" is not a whole number in " + std::to_string(low) +
                         ".." + std::to_string(high));
    return *value;
}

bool SameWord(std::string_view a, std::string_view b) {
    return LowerCase(a) == LowerCase(b);
}

bool IsOptionWord(const std::string& arg) {
    return arg.starts_with("-") && arg != "-";
}

OptionWord SplitOption(const std::string& arg) {
    if (arg.starts_with("--")) {
        const std::size_t equals = arg.find('=');
        if (equals == std::string::npos) return {arg, std::nullopt};
        return {arg.substr(0, equals), arg.substr(equals + 1)};
    }
    // A single-dash word longer than two characters is a one-letter option with its value
    // attached: "-j4" gives "-j" and "4".
    if (arg.size() > 2) return {arg.substr(0, 2), arg.substr(2)};
    return {arg, std::nullopt};
}

}  // namespace pixmerge::cli
