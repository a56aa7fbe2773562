// The project as a folder of web pages.
#include "cli/clicommands.h"

#include "options/options.h"
#include "publish/publisher.h"
#include "support/errors.h"

#include <QFileInfo>

namespace {

int runPublish(const QStringList &rawArguments)
{
    // -o takes a value and --descriptions is the only flag; anything else is a usage error.
    const CliArguments arguments =
        ParseCliArguments(rawArguments, {QStringLiteral("-o")}, {QStringLiteral("--descriptions")});
    if (arguments.positional.size() != 1)
        throw CliUsageError{QStringLiteral("expected exactly one project file")};
    // An empty value, as in -o "", is refused the same way as a missing -o.
    if (!arguments.has(QStringLiteral("-o")) || arguments.value(QStringLiteral("-o")).isEmpty())
        throw CliUsageError{QStringLiteral("the output folder is missing (-o DIR)")};
    const QString fileName = arguments.positional.first();
    // The project is loaded only after the arguments have passed every check, so usage errors cost
    // no load.
    TOpenedProject opened = OpenProjectWithOptions(fileName);
    if (!opened.Loaded)
        throw EFileError(QStringLiteral("%1 is not a project file").arg(fileName));
    PublishOptions options;
    options.projectFile = fileName;
    // The project file's absolute folder goes to the publisher alongside the file name as given.
    options.projectDirectory = QFileInfo(fileName).absolutePath();
    // The flag only widens what the search looks into.
    options.descriptions = arguments.has(QStringLiteral("--descriptions"));
    // The command reports success once PublishProject returns.
    PublishProject(*opened.Project, arguments.value(QStringLiteral("-o")), options);
    return ExitOk;
}

} // namespace

void AddPublishCommands(std::vector<CliCommand> &commands)
{
    commands.push_back(
        {QStringLiteral("publish"), QStringLiteral("write the project as a folder of web pages"),
         QStringLiteral("Usage: vantrix-cli publish FILE -o DIR [--descriptions]\n\n"
                        "Writes the project as static web pages into the folder DIR, which any browser\n"
                        "opens from disk (DIR/index.html): the diagrams with every element's information,\n"
                        "the risk matrix, both risk evaluations, the ten list reports and a search.\n"
                        "With --descriptions the search also looks into descriptions.\n"
                        "The folder is written whole or not at all. An existing DIR is replaced only\n"
                        "when it holds an earlier publication; any other existing DIR is refused.\n"),
         runPublish});
}
