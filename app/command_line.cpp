/*
 * Turns the program's argument words into one action and answers the actions that need no window.
 * ReadCommandLine scans every word before deciding, so a --version anywhere wins over an unknown
 * option anywhere; AnswerCommandLine then prints and returns the exit status.
 */
#include "command_line.h"

#include <iostream>

namespace pixmerge {

namespace {

constexpr const char* kUsage =
    "Usage: qev-pixmerge [MAIN [OVERLAY]]\n"
    "Opens the QEV Pixmerge window, with the picture file MAIN as the main picture and OVERLAY as\n"
    "the overlay. \"--\" ends the options, so that a file whose name starts with \"-\" can follow.\n"
    "  -h, --help     show this text\n"
    "  --version      show the program's version\n";

}  // namespace

TCommandLine ReadCommandLine(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::string fault;
    bool optionsEnded = false, version = false;
    for (const std::string& arg : args) {
        // A lone "-" counts as a file name, and once "--" has been seen every word is a file, so
        // "-- --help" opens a file named "--help".
        if (optionsEnded || arg == "-" || !arg.starts_with("-"))
            files.push_back(arg);
        else if (arg == "--")
            optionsEnded = true;
        else if (arg == "--help" || arg == "-h")
            return {TCommandLine::Action::Help, {}, {}};
        else if (arg == "--version")
            version = true;
        else if (fault.empty())
            fault = "unknown option \"" + arg + "\"";
    }
    // "--bogus --version" still prints the version.
    if (version) return {TCommandLine::Action::Version, {}, {}};
    if (!fault.empty()) return {TCommandLine::Action::Fault, {}, fault};
    // "a b c" opens a as the main picture and b as the overlay; c is dropped without a message.
    if (files.size() > 2) files.resize(2);
    return {TCommandLine::Action::Open, files, {}};
}

int AnswerCommandLine(const TCommandLine& line, std::string_view version) {
    switch (line.action) {
        case TCommandLine::Action::Help: std::cout << kUsage; return 0;
        case TCommandLine::Action::Version: std::cout << "qev-pixmerge " << version << "\n"; return 0;
        case TCommandLine::Action::Fault:
            std::cerr << "qev-pixmerge: " << line.fault << "\n" << kUsage;
            return 2;
        case TCommandLine::Action::Open: break;
    }
    // Open prints nothing and reports success.
    return 0;
}

}  // namespace pixmerge
