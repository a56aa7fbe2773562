/*
 * Runs the command-line tool: RunCli resets the output-error state, then runArguments chooses
 * general help, the version, or a registered command by the first argument and passes the rest to
 * that command's run function. The command list is built once from the Add...Commands functions.
 * Commands parse their arguments with ParseCliArguments and raise CliUsageError or EVantrixError,
 * which runArguments turns into messages on standard error and exit codes. Writes to standard
 * output go through CliPrintBytes, which records the first failure; RunCli checks that record
 * after a final flush, so a lost write turns success into failure.
 */
#include "cli/clicommands.h"

#include "support/environment.h"
#include "support/errors.h"
#include "support/messages.h"
#include "support/version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

namespace {

// The first failure to write standard output; 0 while every write went through.
int g_outputError = 0;

void printOut(const QString &text)
{
    CliPrint(text);
}

// Error text goes through CliPrintError, whose write failures are not recorded in g_outputError.
void printErr(const QString &text)
{
    CliPrintError(text);
}

QString generalUsage()
{
    QString text = QStringLiteral(
        "Usage: vantrix-cli COMMAND [OPTIONS]\n"
        "       vantrix-cli --help | --version\n\n"
        "Opens safety barrier projects as the viewer does and exports what it shows.\n");
    // The command list appears only when commands exist. Each name is left-aligned in a 10-wide
    // field: for example "risk" is followed by six spaces.
    if (!CliCommands().empty()) {
        text += QStringLiteral("\nCommands:\n");
        for (const CliCommand &command : CliCommands())
            text += QStringLiteral("  %1  %2\n").arg(command.name, -10).arg(command.summary);
        text += QStringLiteral("\n\"vantrix-cli COMMAND --help\" describes a command.\n");
    }
    text += QStringLiteral("\nExit codes: 0 success, 1 the work failed, 2 wrong usage.\n");
    return text;
}

/// Test seam: VANTRIX_CLI_FAIL=bad_alloc (or =exception) makes every command fail that way as it
/// starts, so that the top-level handling of failures no error type of ours describes is tried.
void failWhenAsked()
{
    const QByteArray failure = qgetenv("VANTRIX_CLI_FAIL");
    if (failure == "bad_alloc")
        throw std::bad_alloc();
    if (failure == "exception")
        throw std::runtime_error("a failure asked for by VANTRIX_CLI_FAIL");
}

} // namespace

// Greedy wrapping: a word joins the current line while line, space and word fit in width. A word
// longer than width still gets its own unbroken line. With width 10, "aaaa bbbb cc" gives "aaaa
// bbbb\ncc\n". Every line ends in a newline, and an empty paragraph gives an empty string.
QString WrapHelpText(const QString &paragraph, int width)
{
    QString text;
    QString line;
    for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            text += line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        text += line + QLatin1Char('\n');
    return text;
}

// No items give an empty string and one item gives itself. Otherwise all but the last are joined
// by commas: a, b, c with "and" gives "a, b and c", with no comma before the conjunction.
QString ListInWords(const QStringList &items, const QString &conjunction)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QLatin1Char(' ') + conjunction
           + QLatin1Char(' ') + items.last();
}

void CliPrint(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    // Goes through CliPrintBytes so that a failed write to standard output is recorded.
    CliPrintBytes(std::string_view(bytes.constData(), size_t(bytes.size())));
}

void CliPrintBytes(std::string_view bytes)
{
    // A short write records errno, or EIO when errno is 0. Only the first failure is kept, so
    // later writes do not replace the cause that RunCli reports.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() && !g_outputError)
        g_outputError = errno ? errno : EIO;
}

void CliPrintError(const QString &text)
{
    const QByteArray bytes = TerminalSafeText(text).toLocal8Bit();
    // The result of this write is not checked or recorded.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

void CheckOutputFile(const QString &output, const QString &input)
{
    // The same-file check comes first so that naming the input as output gets its own message.
    if (IsSameFile(output, input))
        throw EFileError(QStringLiteral("Cannot write %1: it is the input file %2").arg(output, input));
    const QString reason = NotAFileReason(output);
    if (!reason.isEmpty())
        throw EFileError(QStringLiteral("Cannot write %1: %2").arg(output, reason));
}

void WriteOutputFile(const QString &output, const QByteArray &contents)
{
    QString error;
    // On failure WriteFileAtomically fills error, which is reported together with the output path.
    if (!WriteFileAtomically(output, contents, &error))
        throw EFileError(QStringLiteral("Cannot write %1: %2").arg(output, error));
}

QString CliArguments::value(const QString &name) const
{
    const auto found = values.find(name);
    // An option not given and one given with an empty value both yield an empty string. Callers
    // use has() to tell them apart.
    return found == values.end() ? QString() : found->second;
}

CliArguments ParseCliArguments(const QStringList &arguments, const QStringList &valueOptions,
                               const QStringList &flagOptions)
{
    CliArguments result;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // An argument with a leading dash and at least one more character is an option, so a lone
        // "-" is positional. A value option takes the next argument even if it starts with a dash:
        // "-o -x" sets -o to "-x". A repeated value option keeps the last value, while flags may
        // repeat in the list.
        if (argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            if (valueOptions.contains(argument)) {
                if (i + 1 >= arguments.size())
                    throw CliUsageError{QStringLiteral("option %1 needs a value").arg(argument)};
                result.values[argument] = arguments.at(++i);
            } else if (flagOptions.contains(argument)) {
                result.flags << argument;
            } else {
                throw CliUsageError{QStringLiteral("unknown option \"%1\"").arg(argument)};
            }
        } else {
            result.positional << argument;
        }
    }
    return result;
}

const std::vector<CliCommand> &CliCommands()
{
    // Built on the first call only. The order of the Add calls is both the help listing order and
    // the order runArguments searches for a matching name.
    static const std::vector<CliCommand> commands = [] {
        std::vector<CliCommand> list;
        AddProjectCommands(list);
        AddRenderCommands(list);
        AddPageCommands(list);
        AddAnalysisCommands(list);
        AddCompareCommands(list);
        AddPublishCommands(list);
        AddThumbnailCommands(list);
        return list;
    }();
    return commands;
}

namespace {

int runArguments(const QStringList &arguments)
{
    // No arguments at all is wrong usage, so the general usage goes to standard error.
    if (arguments.isEmpty()) {
        printErr(generalUsage());
        return ExitUsage;
    }
    const QString &first = arguments.first();
    // General help and version are recognised only as the first argument. Help for a single
    // command is handled below.
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        printOut(generalUsage());
        return ExitOk;
    }
    if (first == QLatin1String("--version")) {
        printOut(VersionText() + QLatin1Char('\n'));
        return ExitOk;
    }
    for (const CliCommand &command : CliCommands()) {
        if (command.name != first)
            continue;
        const QStringList rest = arguments.mid(1);
        // Help anywhere after the command name wins over running it, even as an option's value:
        // "report f -k --help" prints the report usage.
        if (rest.contains(QLatin1String("--help")) || rest.contains(QLatin1String("-h"))) {
            printOut(command.usage);
            return ExitOk;
        }
        // failWhenAsked sits inside the try so that its exceptions reach the same handlers as a
        // command's. The handlers go from the tool's own error types to std::bad_alloc and then
        // any std::exception.
        try {
            failWhenAsked();
            return command.run(rest);
        } catch (const CliUsageError &error) {
            printErr(QStringLiteral("vantrix-cli %1: %2\n\n").arg(command.name, error.message) + command.usage);
            return ExitUsage;
        } catch (const EVantrixError &error) {
            printErr(error.message() + QLatin1Char('\n'));
            return ExitFailed;
        } catch (const std::bad_alloc &) {
            printErr(QStringLiteral("vantrix-cli %1: not enough memory to finish the work\n").arg(command.name));
            return ExitFailed;
        } catch (const std::exception &error) {
            printErr(QStringLiteral("vantrix-cli %1: the work failed: %2\n")
                         .arg(command.name, QString::fromLocal8Bit(error.what())));
            return ExitFailed;
        }
    }
    // Reached when no command matches the first argument, including options such as "-v".
    printErr(QStringLiteral("vantrix-cli: unknown command or option \"%1\"\n\n").arg(first) + generalUsage());
    return ExitUsage;
}

} // namespace

int RunCli(const QStringList &arguments)
{
    // Reset so that each call reports only the write failures of its own run.
    g_outputError = 0;
    const int exitCode = runArguments(arguments);
    // Standard output is buffered: a full disk often shows only here.
    if (std::fflush(stdout) != 0 && !g_outputError)
        g_outputError = errno ? errno : EIO;
    // The stream's error flag is checked too, in case a failure was flagged without a failed
    // fwrite or fflush result.
    if (!g_outputError && std::ferror(stdout))
        g_outputError = EIO;
    if (!g_outputError)
        return exitCode;
    printErr(QStringLiteral("vantrix-cli: cannot write to standard output: %1\n")
                 .arg(QString::fromLocal8Bit(std::strerror(g_outputError))));
    // A write failure turns ExitOk into ExitFailed but keeps a code that already reports failure
    // or wrong usage.
    return exitCode == ExitOk ? int(ExitFailed) : exitCode;
}
