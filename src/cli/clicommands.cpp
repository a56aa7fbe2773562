#include "cli/clicommands.h"

#include "support/errors.h"
#include "support/messages.h"
#include "support/version.h"

#include <cstdio>

namespace {

void printOut(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

void printErr(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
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

const std::vector<CliCommand> &CliCommands()
{
    static const std::vector<CliCommand> commands;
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
        } catch (const EVantrixError &error) {
            printErr(error.message() + QLatin1Char('\n'));
            return ExitFailed;
        }
    }
    printErr(QStringLiteral("vantrix-cli: unknown command or option \"%1\"\n\n").arg(first) + generalUsage());
    return ExitUsage;
}
