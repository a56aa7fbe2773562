// Two revisions of a project compared: what changed, and what it did to the risk.
#include "cli/clicommands.h"

#include "compare/comparison.h"
#include "compare/comparisonexport.h"

namespace {

// The option names are kept as constants so that parsing and the later has() and value() lookups
// use the same spelling.
const QString kOut = QStringLiteral("-o");
const QString kPositions = QStringLiteral("--positions");

int runCompare(const QStringList &rawArguments)
{
    // -o is the only option that takes a value and --positions the only flag; any other option, or
    // -o without a value, throws CliUsageError, which gives exit code 2.
    const CliArguments arguments = ParseCliArguments(rawArguments, {kOut}, {kPositions});
    if (arguments.positional.size() != 2)
        throw CliUsageError{QStringLiteral("expected two project files, the old and the new revision")};
    if (!arguments.has(kOut))
        throw CliUsageError{QStringLiteral("the output is missing (-o OUT)")};
    const QString out = arguments.value(kOut);
    // The ending is checked before either project is opened, so a wrong output name fails at once
    // with the usage text and nothing is read.
    if (!ComparisonFormatOf(out))
        throw CliUsageError{QStringLiteral("the output \"%1\" must end in .csv, .xlsx, .json or .html").arg(out)};
    const QString &oldFile = arguments.positional.at(0);
    const QString &newFile = arguments.positional.at(1);
    // The output is checked against both revisions, because writing over either of them would
    // destroy one of the inputs being compared.
    CheckOutputFile(out, oldFile);
    CheckOutputFile(out, newFile);
    CompareSettings settings;
    // Without the flag, position changes are not reported as changes.
    settings.positions = arguments.has(kPositions);
    // The whole comparison is built first and then handed to WriteComparison, which writes it in
    // the form chosen by the ending of out.
    WriteComparison(CompareProjectFiles(oldFile, newFile, settings), out);
    return ExitOk;
}

} // namespace

void AddCompareCommands(std::vector<CliCommand> &commands)
{
    commands.push_back(
        {QStringLiteral("compare"), QStringLiteral("what changed from one revision of a project to the next"),
         QStringLiteral(
             "Usage: vantrix-cli compare OLD NEW -o OUT [--positions]\n\n"
             "Compares two revisions of a project and lists every change: elements added, removed or\n"
             "renamed (matched by ID, then by kind and name), changed properties, the derived values\n"
             "they moved (operational PFDs; value, frequency class, severity cell and matrix colour of\n"
             "every consequence and critical event, in each revision's own units) with their cause where\n"
             "it can be told, and the project's options and terms. With --positions moved elements are\n"
             "listed too; without it a moved element is no change.\n\n"
             "OUT's ending chooses the form: .csv (columns Kind, Diagram, Element, Change, Property, Old,\n"
             "New, Cause), .xlsx (the same table as a workbook), .json ({\"old\", \"new\", \"changes\"}),\n"
             ".html (a review page: the risk changes first, then diagram by diagram).\n"),
         runCompare});
}
