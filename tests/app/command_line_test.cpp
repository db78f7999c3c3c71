// The window program's command line: read into files and answers, and the program itself answering
// --help, --version and a bad option without opening a window.

#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <memory>

namespace pixmerge {
namespace {

using Action = TCommandLine::Action;

TEST(ReadCommandLine, TellsFilesFromOptions) {
    const struct {
        std::vector<std::string> args;
        Action action;
        std::vector<std::string> files;
        std::string fault;
    } cases[] = {
        {{}, Action::Open, {}, ""},
        {{"main.png", "overlay.jpg", "third.bmp"}, Action::Open, {"main.png", "overlay.jpg"}, ""},
        {{"--", "-x", "--help"}, Action::Open, {"-x", "--help"}, ""},
        {{"-"}, Action::Open, {"-"}, ""},
        {{"a.png", "--help"}, Action::Help, {}, ""},
        {{"-x", "-h"}, Action::Help, {}, ""},
        {{"--version", "-x"}, Action::Version, {}, ""},
        {{"a.png", "-x", "--bogus"}, Action::Fault, {}, "unknown option \"-x\""},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ReadCommandLine(c.args);
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::Open) {
            EXPECT_EQ(line.files, c.files);
        }
        EXPECT_EQ(line.fault, c.fault);
    }
}

struct ProgramRun {
    int status;
    std::string out;
};

// The program with its standard error joined to its standard output.
ProgramRun RunProgram(const std::string& arguments) {
    const std::string command = "QT_QPA_PLATFORM=offscreen timeout -s KILL 60 " + std::string(QEV_PIXMERGE) +
                                " " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    std::array<char, 4096> buffer{};
    while (const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        out.append(buffer.data(), count);
    const int raw = ::pclose(pipe.release());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

TEST(QevPixmergeProgram, AnswersWithoutOpeningAWindow) {
    const struct {
        const char* arguments;
        int status;
        const char* start;  // what its output starts with
    } cases[] = {
        {"--help", 0, "Usage: qev-pixmerge [MAIN [OVERLAY]]\n"},
        {"-platform offscreen -h", 0, "Usage: qev-pixmerge"},
        {"--version", 0, "qev-pixmerge " PIXMERGE_VERSION "\n"},
        {"-x picture.png", 2, "qev-pixmerge: unknown option \"-x\"\nUsage: qev-pixmerge"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        // Qt may say something of its own before the fault (a missing runtime folder).
        EXPECT_NE(run.out.find(c.start), std::string::npos) << c.arguments << ": " << run.out;
    }
}

}  // namespace
}  // namespace pixmerge
