// The risk matrix, the risk evaluation and the list report, written as workbooks or CSV.
#include "cli/clicommands.h"

#include "analysis/listreport.h"
#include "analysis/riskevaluation.h"
#include "analysis/riskmatrixtable.h"
#include "analysis/tableexport.h"
#include "options/options.h"
#include "quantification/quantification.h"
#include "support/errors.h"

namespace {

// The option that names the output file. It is a value option for every command here, so an "-o"
// with nothing after it fails in ParseCliArguments before outputOf runs.
const QString kOut = QStringLiteral("-o");

/// The output named by -o, checked before the project is opened.
QString outputOf(const CliArguments &arguments)
{
    // The checks run in this order: exactly one positional project file, then -o present, then a
    // known ending. Each failure is a usage error, so the command's usage is printed after the
    // message.
    if (arguments.positional.size() != 1)
        throw CliUsageError{QStringLiteral("expected exactly one project file")};
    if (!arguments.has(kOut))
        throw CliUsageError{QStringLiteral("the output is missing (-o OUT)")};
    const QString out = arguments.value(kOut);
    // Only a .xlsx or .csv ending passes. For example "out.pdf" stops here, before the project is
    // opened or any file is touched.
    if (!ExportFormatOf(out))
        throw CliUsageError{QStringLiteral("the output \"%1\" must end in .xlsx (workbook) or .csv").arg(out)};
    return out;
}

TOpenedProject openProject(const QString &fileName, const QString &out)
{
    // The output path is checked before the project is loaded. Naming the input file itself as
    // output, or a path that NotAFileReason rejects, fails as EFileError without reading the
    // project.
    CheckOutputFile(out, fileName);
    TOpenedProject opened = OpenProjectWithOptions(fileName);
    // A file that opens but leaves Loaded false becomes a failure naming the file, so nothing is
    // exported from it.
    if (!opened.Loaded)
        throw EFileError(QStringLiteral("%1 is not a project file").arg(fileName));
    return opened;
}

int runMatrix(const QStringList &rawArguments)
{
    const CliArguments arguments = ParseCliArguments(rawArguments, {kOut}, {QStringLiteral("--names")});
    const QString out = outputOf(arguments);
    const bool names = arguments.has(QStringLiteral("--names"));
    TOpenedProject opened = openProject(arguments.positional.first(), out);
    // The matrix's availability is asked only after the project and its options are opened. A
    // non-empty reason is printed and returns ExitFailed before any output file is written.
    const QString reason = RiskMatrixUnavailableReason();
    if (!reason.isEmpty()) {
        CliPrintError(QStringLiteral("vantrix-cli matrix: %1\n").arg(reason));
        return ExitFailed;
    }
    // As the main menu's "Show Risk Matrix"; without names, as the quantification dialog shows it.
    if (names)
        FillStandardSeverityList();
    // The names flag decides whether each cell lists its consequences.
    ExportTable(BuildRiskMatrixTable(opened.Project.get(), names), out);
    return ExitOk;
}

int runRisk(const QStringList &rawArguments)
{
    const QString consequences = QStringLiteral("--consequences");
    const QString criticalEvents = QStringLiteral("--critical-events");
    const CliArguments arguments = ParseCliArguments(rawArguments, {kOut}, {consequences, criticalEvents});
    // Exactly one of the two flags is required: giving both, or neither, makes the two has()
    // results equal. This is checked before outputOf, so it is reported first.
    if (arguments.has(consequences) == arguments.has(criticalEvents))
        throw CliUsageError{QStringLiteral("choose one of --consequences and --critical-events")};
    const QString out = outputOf(arguments);
    TOpenedProject opened = openProject(arguments.positional.first(), out);
    // After the check above, an absent --consequences means --critical-events was given.
    const ConditionType type = arguments.has(consequences) ? coConsequence : coCritical;
    ExportTable(BuildRiskEvaluationTable(*opened.Project, type), out);
    return ExitOk;
}

int runReport(const QStringList &rawArguments)
{
    // Here -k and -o are value options and there are no flags, so any other dash argument is a
    // usage error.
    const CliArguments arguments = ParseCliArguments(rawArguments, {QStringLiteral("-k"), kOut});
    if (!arguments.has(QStringLiteral("-k")))
        throw CliUsageError{QStringLiteral("the kind is missing (-k KIND)")};
    const QString kindName = arguments.value(QStringLiteral("-k"));
    // An unknown kind is rejected, with the accepted names listed, before the output or the
    // project is checked.
    const std::optional<ReportKind> kind = ReportKindFromCommandName(kindName);
    if (!kind)
        throw CliUsageError{QStringLiteral("unknown kind \"%1\"; KIND is one of %2").arg(kindName, ReportKindCommandNames())};
    const QString out = outputOf(arguments);
    TOpenedProject opened = openProject(arguments.positional.first(), out);
    // PrepareReport is called for the same kind before BuildReportTable builds the rows.
    PrepareReport(*opened.Project, *kind);
    ExportTable(BuildReportTable(*opened.Project, *kind), out);
    return ExitOk;
}

// Appended to the usage of all three commands, so each help text ends with the same description of
// the output forms.
const QString kFormats = QStringLiteral(
    "\nOUT's ending chooses the form: .xlsx a workbook with one worksheet, as the viewer's\n"
    "\"Export to Excel\" writes it; .csv RFC 4180 CSV in UTF-8 (a header row, texts quoted,\n"
    "numbers with \".\" and up to 15 significant digits). Values are in the project's units.\n");

} // namespace

// The order of the push_back calls here is the order in which these commands appear in the general
// usage listing.
void AddAnalysisCommands(std::vector<CliCommand> &commands)
{
    commands.push_back(
        {QStringLiteral("matrix"), QStringLiteral("the risk matrix as a workbook or CSV"),
         QStringLiteral("Usage: vantrix-cli matrix FILE [--names] -o OUT\n\n"
                        "Writes the risk matrix: frequency classes down, severity classes across, each cell\n"
                        "in its colour. With --names each cell lists the consequences placed in it, as the\n"
                        "viewer's \"Show Risk Matrix\" shows it.\n")
             + kFormats,
         runMatrix});
    commands.push_back(
        {QStringLiteral("risk"), QStringLiteral("the risk evaluation of consequences or critical events"),
         QStringLiteral("Usage: vantrix-cli risk FILE (--consequences|--critical-events) -o OUT\n\n"
                        "Lists every consequence (or critical event) of every diagram with its frequency or\n"
                        "probability, unit and severity; consequences in their risk matrix colours.\n")
             + kFormats,
         runRisk});
    // Collects the lowercased captions of the report kinds that have factorColumns. With none, the
    // whole sentence about management issues is left out. With two, ListInWords joins them as "a
    // and b".
    QStringList withFactors;
    for (const ReportKindRow &kind : ReportKindRows())
        if (kind.factorColumns)
            withFactors << QString::fromUtf16(kind.caption).toLower();
    const QString factors =
        withFactors.isEmpty()
            ? QString()
            : QStringLiteral(" Workbooks of %1 also hold the weight and rating of every management issue.")
                  .arg(ListInWords(withFactors, QStringLiteral("and")));
    // This paragraph is wrapped by WrapHelpText because its kind list is built at run time. The
    // Usage line and kFormats are added unwrapped.
    commands.push_back(
        {QStringLiteral("report"), QStringLiteral("every element of one kind, as the list report"),
         QStringLiteral("Usage: vantrix-cli report FILE -k KIND -o OUT\n\n")
             + WrapHelpText(QStringLiteral("Lists every element of one kind with its properties, as the viewer's "
                                           "\"Search & List\" window. KIND is one of %1.%2")
                                .arg(ReportKindCommandNames(), factors))
             + kFormats,
         runReport});
}
