#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

/// Exit codes of the command-line tool.
enum CliExit { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

/// One command of vantrix-cli: its arguments come without the command's name.
struct CliCommand
{
    QString name;
    QString summary;
    QString usage;  ///< shown by "vantrix-cli NAME --help" and on wrong usage
    std::function<int(const QStringList &arguments)> run;
};

/// Every command, in the order --help lists them.
const std::vector<CliCommand> &CliCommands();

/// Runs the tool on its arguments (without the program name); returns the exit code.
int RunCli(const QStringList &arguments);
