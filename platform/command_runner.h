#pragma once
// Runs the desktop's command-line tools as child processes, with an argument
// list and never through a shell. Tests put in a runner that records the commands.

#include <QString>
#include <QStringList>

namespace pixmerge {

class TCommandRunner {
public:
    virtual ~TCommandRunner() = default;

    // The program's standard output; empty when it could not start, failed or ran out of time.
    virtual QString Run(const QString& program, const QStringList& arguments) = 0;
};

// Runs the tools as child processes, each stopped after a few seconds.
TCommandRunner& ProcessRunner();

}  // namespace pixmerge
