// Listing and exporting the analysis tables of a large generated project (about 20 MB, 10,000
// conditions).
//
// Targets (reported, not asserted): each listing, the table the window's model shows, under
// 0.3 s; each workbook written under 1 s. The counters give the rows listed and the size of the
// written file; "List_measures" shows that the measures' "Applies to" columns stay linear.
#include "benchproject.h"

#include "analysis/listreport.h"
#include "analysis/riskevaluation.h"
#include "analysis/tableexport.h"
#include "appearance/graphicsoptions.h"
#include "options/options.h"
#include "quantification/quantification.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Shared state, reached through setup(), for main, the message handler and every benchmark.
struct Setup
{
    // The temporary folder's path. Every export writes into it, and each iteration overwrites the
    // same file.
    QString folder;
    // Set in main before any benchmark runs and reset before Shutdown. project() dereferences it
    // without a check.
    std::unique_ptr<TOpenedProject> opened;
    // Incremented by the handler set in main. Each benchmark reports the running total since
    // start, not its own count.
    int messages = 0;
};

// A function-local static, so main, the handler lambda and the benchmarks all share one instance.
Setup &setup()
{
    static Setup value;
    return value;
}

TBarrierProject &project()
{
    return *setup().opened->Project;
}

/// The generated project's severities, three frequency classes and a matrix for them, so that
/// every consequence is placed and coloured.
void defineRiskMatrix()
{
    // Five severities and three frequency classes. The colour string's 15 characters equal 5 x 3.
    SeverityList = QStringList{QStringLiteral("Minor"), QStringLiteral("Moderate"), QStringLiteral("Serious"),
                               QStringLiteral("Major"), QStringLiteral("Catastrophic")};
    FrequencyClassList = QStringList{QStringLiteral("1E-5"), QStringLiteral("1E-6"), QStringLiteral("0")};
    MatrixColorString = QStringLiteral("112122123223233");
    // Takes no arguments, so it works from the globals assigned just above and must run after
    // them.
    MatrixStringToArray();
}

// Times build on every iteration. Only the last iteration's row count is reported, and
// DoNotOptimize keeps the built table from being discarded.
void listTable(benchmark::State &state, const std::function<AnalysisTable()> &build)
{
    int rows = 0;
    for (auto _ : state) {
        const AnalysisTable table = build();
        rows = table.dataRowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
    state.counters["messages"] = setup().messages;
}

// The table is built before the call, outside the loop, so only ExportTable is timed. file_kB uses
// 1e3 bytes per kB, so 245,000 bytes gives 245.
void exportTable(benchmark::State &state, const AnalysisTable &table, const char *fileName)
{
    const QString file = setup().folder + QLatin1Char('/') + QLatin1String(fileName);
    for (auto _ : state)
        ExportTable(table, file);
    state.counters["rows"] = table.dataRowCount();
    state.counters["file_kB"] = double(QFileInfo(file).size()) / 1e3;
}

// Each listing times PrepareReport together with the build. The conditions export benchmarks call
// PrepareReport once, untimed.
void BM_List_conditions(benchmark::State &state)
{
    listTable(state, [] {
        PrepareReport(project(), ReportKind::Conditions);
        return BuildReportTable(project(), ReportKind::Conditions);
    });
}

void BM_Workbook_conditions(benchmark::State &state)
{
    // Prepares the conditions report before the table is built, as the listing does, but outside
    // the timed loop.
    PrepareReport(project(), ReportKind::Conditions);
    exportTable(state, BuildReportTable(project(), ReportKind::Conditions), "conditions.xlsx");
}

void BM_Csv_conditions(benchmark::State &state)
{
    PrepareReport(project(), ReportKind::Conditions);
    exportTable(state, BuildReportTable(project(), ReportKind::Conditions), "conditions.csv");
}

void BM_List_consequence_risk(benchmark::State &state)
{
    listTable(state, [] { return BuildRiskEvaluationTable(project(), coConsequence); });
}

void BM_Workbook_consequence_risk(benchmark::State &state)
{
    exportTable(state, BuildRiskEvaluationTable(project(), coConsequence), "risk.xlsx");
}

void BM_List_measures(benchmark::State &state)
{
    listTable(state, [] { return BuildReportTable(project(), ReportKind::Measures); });
}

void BM_List_barriers(benchmark::State &state)
{
    listTable(state, [] { return BuildReportTable(project(), ReportKind::Barriers); });
}

void BM_Workbook_barriers(benchmark::State &state)
{
    exportTable(state, BuildReportTable(project(), ReportKind::Barriers), "barriers.xlsx");
}

// Each benchmark runs for at least two seconds and reports in milliseconds. UseRealTime measures
// wall-clock time, so disk writes during exports count.
BENCHMARK(BM_List_conditions)->MinTime(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Workbook_conditions)->MinTime(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Csv_conditions)->MinTime(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_List_consequence_risk)->MinTime(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Workbook_consequence_risk)->MinTime(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_List_measures)->MinTime(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_List_barriers)->MinTime(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Workbook_barriers)->MinTime(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Initialize removes the benchmark flags from argv before QGuiApplication sees it. Any flag
    // left over ends the run with code 2.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    // Uses the offscreen platform unless one is already set, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Holds the generated project and every exported file. It is removed when main returns.
    QTemporaryDir folder;
    const QString projectFile = WriteBenchProject(folder);
    if (projectFile.isEmpty())
        return 1;
    // The local options of the user stay out of it.
    qputenv("APPDATA", QFile::encodeName(folder.filePath(QStringLiteral("appdata"))));
    // Created after APPDATA is redirected, so the application starts with the redirected value.
    QGuiApplication application(argc, argv);
    Setup &s = setup();
    s.folder = folder.path();
    SetDefaultOptions();
    // Answers every message with its default button, so no dialog waits for a user, and counts it
    // for the "messages" counter.
    SetMessageHandler([](const MessageRequest &request) {
        ++setup().messages;
        return request.defaultButton;
    });
    try {
        // Kept on the heap so it can be freed before Shutdown, while the application still exists.
        s.opened = std::make_unique<TOpenedProject>(OpenProjectWithOptions(projectFile));
        // The throw is caught below and ends the run with code 1.
        if (!s.opened->Loaded)
            throw EFileError(QStringLiteral("the generated file is not a project"));
        defineRiskMatrix();
        // The file size is shown in MB to one decimal, so 20,345,678 bytes shows as "20.3".
        benchmark::AddCustomContext(
            "project", QStringLiteral("%1 MB, %2 diagrams, %3 conditions, %4 measures")
                           .arg(double(QFileInfo(projectFile).size()) / 1e6, 0, 'f', 1)
                           .arg(project().Count())
                           .arg(project().AllConditions.Count())
                           .arg(project().AllMeasures.Count())
                           .toStdString());
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception &exception) {
        std::fprintf(stderr, "benchmark failed: %s\n", exception.what());
        return 1;
    }
    // Frees the project before benchmark::Shutdown and before the application and folder are
    // destroyed at return.
    s.opened.reset();
    benchmark::Shutdown();
    return 0;
}
