/*
 * Runs a program with stdin and stderr on the null device and waits up to five seconds for it. It
 * returns stdout only on a normal exit with code 0.
 */
#include "platform/command_runner.h"

#include <QProcess>

namespace pixmerge {
namespace {

class TProcessRunner final : public TCommandRunner {
public:
    QString Run(const QString& program, const QStringList& arguments) override {
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments);
        // False also when the program could not start; killing and waiting reaps a program that is
        // still running.
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        const bool succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        return succeeded ? QString::fromLocal8Bit(process.readAllStandardOutput()) : QString();
    }
};

}  // namespace

TCommandRunner& ProcessRunner() {
    // A function-local static, built once on first use and shared by every caller.
    static TProcessRunner runner;
    return runner;
}

}  // namespace pixmerge
