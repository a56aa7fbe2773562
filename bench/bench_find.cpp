// Find on the generated 20 MB project: building the index once per opened project, and the search
// behind each keystroke as a user types a name, from a first letter that matches nearly everything
// to a text that matches nothing, with and without descriptions.
//
// Target (reported, not asserted): every keystroke under 50 ms. The Find panel's list reads its
// rows from the hits on demand, so the search is the whole of a keystroke's cost but for drawing
// the rows that show.
#include "benchproject.h"
#include "graphics/finder.h"
#include "appearance/graphicsoptions.h"
#include "model/projectfile.h"
#include "support/messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

TOpenedProject gProject;
std::unique_ptr<TProjectFinder> gFinder;

void BM_BuildIndex(benchmark::State &state)
{
    for (auto _ : state) {
        TProjectFinder finder(*gProject.Project);
        benchmark::DoNotOptimize(finder.placeCount());
    }
    const TProjectFinder finder(*gProject.Project);
    state.counters["elements"] = finder.elementCount();
    state.counters["places"] = finder.placeCount();
}

void BM_ReadDescriptions(benchmark::State &state)
{
    // The first search with descriptions reads and normalizes every description once.
    for (auto _ : state) {
        state.PauseTiming();
        TProjectFinder finder(*gProject.Project);
        state.ResumeTiming();
        benchmark::DoNotOptimize(finder.Find(QStringLiteral("x"), true).size());
    }
}

void BM_Keystroke(benchmark::State &state, const QString &text, bool descriptions)
{
    size_t hits = 0;
    for (auto _ : state) {
        hits = gFinder->Find(text, descriptions).size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    QTemporaryDir folder;
    const QString project = WriteBenchProject(folder);
    if (project.isEmpty())
        return 1;
    SetDefaultOptions();
    SetMessageHandler([](const MessageRequest &request) { return request.defaultButton; });
    try {
        gProject = LoadProjectFile(project);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "cannot load the generated project: %s\n", failure.what());
        return 1;
    }
    gFinder = std::make_unique<TProjectFinder>(*gProject.Project);
    gFinder->Find(QStringLiteral("x"), true); // descriptions read once, as after the first such search

    benchmark::RegisterBenchmark("BM_BuildIndex", BM_BuildIndex)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ReadDescriptions", BM_ReadDescriptions)->Iterations(3)->Unit(benchmark::kMillisecond);
    const QString typed = QStringLiteral("Pressure relief");
    for (qsizetype length = 1; length <= typed.size(); ++length) {
        const QString text = typed.left(length);
        benchmark::RegisterBenchmark(("BM_Keystroke/names/\"" + text.toStdString() + "\"").c_str(),
                                     [text](benchmark::State &state) { BM_Keystroke(state, text, false); })
            ->Unit(benchmark::kMillisecond);
    }
    for (const QString &text : {QStringLiteral("e"), QStringLiteral("valve"), QStringLiteral("pressure rises"),
                                QStringLiteral("zzz")}) {
        for (const bool descriptions : {false, true})
            benchmark::RegisterBenchmark(("BM_Keystroke/" + std::string(descriptions ? "descriptions" : "names")
                                          + "/\"" + text.toStdString() + "\"")
                                             .c_str(),
                                         [text, descriptions](benchmark::State &state) {
                                             BM_Keystroke(state, text, descriptions);
                                         })
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gFinder.reset();
    gProject.Project.reset(); // before the document it reads from
    gProject.Document.reset();
    return 0;
}
