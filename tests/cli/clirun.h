#pragma once

#include "testsupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>

/// What one run of vantrix-cli gave.
struct CliRun
{
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

/// How a run differs from a plain one.
struct CliRunOptions
{
    long long fileSizeLimit = 0; ///< every file the tool writes is limited to this many bytes (0: no limit)
    QString standardOutput;      ///< a file that takes the tool's standard output (empty: kept in out)
};

/// Runs vantrix-cli with the arguments and waits for it (one minute at most).
inline CliRun RunCli(const QStringList &arguments, const CliRunOptions &options = {})
{
    QProcess process;
    if (options.fileSizeLimit > 0)
        process.setChildProcessModifier([limit = options.fileSizeLimit] { ApplyFileSizeLimit(limit); });
    if (!options.standardOutput.isEmpty())
        process.setStandardOutputFile(options.standardOutput);
    process.start(QStringLiteral(VANTRIX_CLI_PATH), arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), process.exitStatus() == QProcess::CrashExit,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}
