#include "cli/clicommands.h"

#include "support/errors.h"
#include "support/messages.h"
#include "support/version.h"

#include <cstdio>

namespace {

void printOut(const QString &text)
{
    CliPrint(text);
}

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
    if (!CliCommands().empty()) {
        text += QStringLiteral("\nCommands:\n");
        for (const CliCommand &command : CliCommands())
            text += QStringLiteral("  %1  %2\n").arg(command.name, -10).arg(command.summary);
        text += QStringLiteral("\n\"vantrix-cli COMMAND --help\" describes a command.\n");
    }
    text += QStringLiteral("\nExit codes: 0 success, 1 the work failed, 2 wrong usage.\n");
    return text;
}

} // namespace

void CliPrint(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void CliPrintError(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

QString CliArguments::value(const QString &name) const
{
    const auto found = values.find(name);
    return found == values.end() ? QString() : found->second;
}

CliArguments ParseCliArguments(const QStringList &arguments, const QStringList &valueOptions,
                               const QStringList &flagOptions)
{
    CliArguments result;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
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
    static const std::vector<CliCommand> commands = [] {
        std::vector<CliCommand> list;
        AddProjectCommands(list);
        AddRenderCommands(list);
        AddPageCommands(list);
        return list;
    }();
    return commands;
}

int RunCli(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        printErr(generalUsage());
        return ExitUsage;
    }
    const QString &first = arguments.first();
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
        if (rest.contains(QLatin1String("--help")) || rest.contains(QLatin1String("-h"))) {
            printOut(command.usage);
            return ExitOk;
        }
        try {
            return command.run(rest);
        } catch (const CliUsageError &error) {
            printErr(QStringLiteral("vantrix-cli %1: %2\n\n").arg(command.name, error.message) + command.usage);
            return ExitUsage;
        } catch (const EVantrixError &error) {
            printErr(error.message() + QLatin1Char('\n'));
            return ExitFailed;
        }
    }
    printErr(QStringLiteral("vantrix-cli: unknown command or option \"%1\"\n\n").arg(first) + generalUsage());
    return ExitUsage;
}
