// Growth with the size of one diagram: the same bytes as one diagram of 3,000 operations and
// 3,000 conditions ("one") and as 20 diagrams of 150 ("twenty"), about 5.8 MB each.
//
// Target (reported, not asserted): "one" costs at most 1.5x "twenty" for every step: loading,
// UpdateConditionStates, the risk evaluation, the conditions report, and the graph of every
// diagram with a window's part of its picture drawn. The whole-process figures (dump, render)
// come from the same files, written by vantrix-generate with
//   --diagrams 1 --operations-per-diagram 3000 --conditions 3000 --common-elements 300
//   --diagrams 20 --operations-per-diagram 150 --conditions 3000 --common-elements 300
#include "analysis/listreport.h"
#include "analysis/riskevaluation.h"
#include "appearance/graphicsoptions.h"
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "model/projectfile.h"
#include "options/options.h"
#include "projectgenerator.h"
#include "support/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

enum Layout { One = 0, Twenty = 1 };

struct Fixture
{
    QString file;
    std::unique_ptr<TOpenedProject> opened;
};

QTemporaryDir &folder()
{
    static QTemporaryDir value;
    return value;
}

Fixture &fixture(Layout layout)
{
    static Fixture fixtures[2];
    Fixture &f = fixtures[layout];
    if (f.opened)
        return f;
    ProjectGeneratorOptions options;
    options.diagrams = layout == One ? 1 : 20;
    options.operationsPerDiagram = 3000 / options.diagrams;
    options.conditions = 3000;
    options.commonElements = 300;
    f.file = QDir(folder().path()).filePath(layout == One ? QStringLiteral("one.vtlx") : QStringLiteral("twenty.vtlx"));
    std::string error;
    if (!WriteGeneratedProject(options, QFile::encodeName(f.file).toStdString(), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    f.opened = std::make_unique<TOpenedProject>(OpenProjectWithOptions(f.file));
    return f;
}

void describe(benchmark::State &state, const Fixture &f)
{
    state.counters["diagrams"] = f.opened->Project->Count();
    state.counters["MB"] = double(QFileInfo(f.file).size()) / 1e6;
}

void BM_Load(benchmark::State &state)
{
    Fixture &f = fixture(Layout(state.range(0)));
    for (auto _ : state) {
        const TOpenedProject opened = LoadProjectFile(f.file);
        benchmark::DoNotOptimize(opened.Project.get());
    }
    describe(state, f);
}

void BM_UpdateConditionStates(benchmark::State &state)
{
    Fixture &f = fixture(Layout(state.range(0)));
    for (auto _ : state)
        f.opened->Project->UpdateConditionStates();
    describe(state, f);
}

void BM_RiskEvaluation(benchmark::State &state)
{
    Fixture &f = fixture(Layout(state.range(0)));
    int rows = 0;
    for (auto _ : state)
        rows = BuildRiskEvaluationTable(*f.opened->Project, coConsequence).dataRowCount();
    describe(state, f);
    state.counters["rows"] = rows;
}

void BM_ConditionsReport(benchmark::State &state)
{
    Fixture &f = fixture(Layout(state.range(0)));
    int rows = 0;
    for (auto _ : state)
        rows = BuildReportTable(*f.opened->Project, ReportKind::Conditions).dataRowCount();
    describe(state, f);
    state.counters["rows"] = rows;
}

/// Every diagram as the window shows it first: its graph, its place at 100 %, and the part of
/// its picture a 1920 x 1080 view holds.
void BM_DrawEveryDiagram(benchmark::State &state)
{
    Fixture &f = fixture(Layout(state.range(0)));
    TBarrierProject &project = *f.opened->Project;
    QImage part;
    for (auto _ : state) {
        for (int d = 0; d < project.Count(); ++d) {
            TBarrierDiagram *diagram = project.GetDiagram(d);
            TGraphElements graph(diagram);
            TDiagramScale scale;
            PlaceDiagramPicture(*diagram, scale);
            DrawDiagramRect(graph, scale, QRect(0, 0, 1920, 1080), part);
            benchmark::DoNotOptimize(part.constBits());
        }
    }
    describe(state, f);
}

BENCHMARK(BM_Load)->ArgName("twenty")->Arg(One)->Arg(Twenty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateConditionStates)->ArgName("twenty")->Arg(One)->Arg(Twenty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiskEvaluation)->ArgName("twenty")->Arg(One)->Arg(Twenty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConditionsReport)->ArgName("twenty")->Arg(One)->Arg(Twenty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawEveryDiagram)->ArgName("twenty")->Arg(One)->Arg(Twenty)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!folder().isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    // The local options of the user stay out of it.
    qputenv("APPDATA", QFile::encodeName(folder().filePath(QStringLiteral("appdata"))));
    QGuiApplication application(argc, argv);
    SetDefaultOptions();
    SetMessageHandler([](const MessageRequest &request) { return request.defaultButton; });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
