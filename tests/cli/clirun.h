#pragma once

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

/// Runs vantrix-cli with the arguments and waits for it (one minute at most).
inline CliRun RunCli(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(VANTRIX_CLI_PATH), arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), process.exitStatus() == QProcess::CrashExit,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}
