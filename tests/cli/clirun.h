#pragma once

#include "testsupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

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
    long long addressSpaceLimit = 0; ///< the most memory the tool may map, in bytes (0: no limit)
};

/// Runs vantrix-cli with the arguments and waits for it (one minute at most).
inline CliRun RunCli(const QStringList &arguments, const CliRunOptions &options = {})
{
    QProcess process;
    process.setChildProcessModifier([options] {
        if (options.fileSizeLimit > 0)
            ApplyFileSizeLimit(options.fileSizeLimit);
        if (options.addressSpaceLimit > 0) {
            const rlimit limit{rlim_t(options.addressSpaceLimit), rlim_t(options.addressSpaceLimit)};
            ::setrlimit(RLIMIT_AS, &limit);
        }
    });
    if (!options.standardOutput.isEmpty())
        process.setStandardOutputFile(options.standardOutput);
    process.start(QStringLiteral(VANTRIX_CLI_PATH), arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), process.exitStatus() == QProcess::CrashExit,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}
