#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <string_view>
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

/// Wrong usage of a command: RunCli prints the message and the command's usage, exit code 2.
struct CliUsageError
{
    QString message;
};

/// A command's arguments split into positional ones and options.
struct CliArguments
{
    QStringList positional;
    std::map<QString, QString> values; ///< options that take a value, e.g. -o OUT
    QStringList flags;                 ///< options without a value, e.g. --measures

    bool has(const QString &name) const { return values.count(name) || flags.contains(name); }
    QString value(const QString &name) const;
};

/// Splits arguments; options not listed throw CliUsageError, as does a missing value.
CliArguments ParseCliArguments(const QStringList &arguments, const QStringList &valueOptions,
                               const QStringList &flagOptions = {});

// The command groups.
void AddProjectCommands(std::vector<CliCommand> &commands);
void AddRenderCommands(std::vector<CliCommand> &commands);
void AddPageCommands(std::vector<CliCommand> &commands);
void AddAnalysisCommands(std::vector<CliCommand> &commands);
void AddCompareCommands(std::vector<CliCommand> &commands);
void AddPublishCommands(std::vector<CliCommand> &commands);
void AddThumbnailCommands(std::vector<CliCommand> &commands);

/// The paragraph broken at spaces into lines of at most width characters, each ended by a line
/// break: help texts made from tables keep the look of the written ones.
QString WrapHelpText(const QString &paragraph, int width = 86);
/// "a", "a and b", "a, b and c" (with "and" as the conjunction).
QString ListInWords(const QStringList &items, const QString &conjunction);

/// Writes text to standard output / standard error in the local encoding. A failed write to
/// standard output makes RunCli exit 1.
void CliPrint(const QString &text);
/// Bytes as they are, to standard output; a failed write is remembered as CliPrint's.
void CliPrintBytes(std::string_view bytes);
void CliPrintError(const QString &text);

/// Refuses (EFileError) to write output when it is the input file, also through another path or
/// a link, or when it exists and is not a regular file (a folder, FIFO or device).
void CheckOutputFile(const QString &output, const QString &input);

/// Writes a whole output file or leaves the old one as it was; EFileError names the file and the reason.
void WriteOutputFile(const QString &output, const QByteArray &contents);
