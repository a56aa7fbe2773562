// Comparing two generated revisions of about 50 MB each that differ in about 1 % of their
// barriers, conditions and common elements, against opening both.
//
// Target (reported, not asserted): the comparison within 2.5x the time of opening both files, the
// counter "compare/load" (wall clock; "_cpu": processor time). "peak/files" is the peak resident
// memory over the two files' size; run with --benchmark_filter=Compare/25 and Compare/50 in two
// processes to see it stay flat as the files grow (memory linear in their size).
#include "compare/comparison.h"
#include "model/projectfile.h"
#include "options/options.h"
#include "support/messages.h"
#include "benchproject.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <sys/resource.h>

namespace {

struct Revisions
{
    QString oldFile;
    QString newFile;
    double bytes = 0;
};

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

/// The two revisions of about megabytes MB each, written once per size.
const Revisions &revisions(int megabytes)
{
    static std::map<int, Revisions> made;
    auto found = made.find(megabytes);
    if (found != made.end())
        return found->second;
    ProjectGeneratorOptions options;
    // The default options give about 20 MB; every count grows with the size.
    options.diagrams = 100 * megabytes / 19;
    options.conditions = 10000 * megabytes / 19;
    options.commonElements = 1000 * megabytes / 19;
    Revisions files;
    files.oldFile = folder().filePath(QStringLiteral("old-%1.vtlx").arg(megabytes));
    files.newFile = folder().filePath(QStringLiteral("new-%1.vtlx").arg(megabytes));
    std::string error;
    if (!WriteGeneratedProject(options, files.oldFile.toStdString(), &error))
        std::fprintf(stderr, "%s\n", error.c_str());
    options.revision = 1;
    if (!WriteGeneratedProject(options, files.newFile.toStdString(), &error))
        std::fprintf(stderr, "%s\n", error.c_str());
    files.bytes = double(QFileInfo(files.oldFile).size() + QFileInfo(files.newFile).size());
    return made.emplace(megabytes, files).first->second;
}

struct Timing
{
    double wall = 0;
    double cpu = 0;
};
std::map<int, Timing> gLoad; // fastest opening of both, per size

void LoadBoth(benchmark::State &state)
{
    const Revisions &files = revisions(int(state.range(0)));
    for (auto _ : state) {
        const double wall = wallSeconds();
        const double cpu = cpuSeconds();
        for (const QString &file : {files.oldFile, files.newFile}) {
            TOpenedProject opened = OpenProjectWithOptions(file);
            benchmark::DoNotOptimize(opened.Project.get());
        }
        Timing &best = gLoad[int(state.range(0))];
        const double w = wallSeconds() - wall;
        const double c = cpuSeconds() - cpu;
        if (best.wall == 0 || w < best.wall)
            best.wall = w;
        if (best.cpu == 0 || c < best.cpu)
            best.cpu = c;
    }
    state.counters["MB"] = files.bytes / 1e6;
}

void Compare(benchmark::State &state)
{
    const int size = int(state.range(0));
    const Revisions &files = revisions(size);
    if (gLoad[size].wall == 0) {
        // Run alone (a filter): the opening is measured here once, for the ratio.
        const double wall = wallSeconds();
        const double cpu = cpuSeconds();
        for (const QString &file : {files.oldFile, files.newFile})
            OpenProjectWithOptions(file);
        gLoad[size] = {wallSeconds() - wall, cpuSeconds() - cpu};
    }
    Timing best;
    std::size_t changes = 0;
    for (auto _ : state) {
        const double wall = wallSeconds();
        const double cpu = cpuSeconds();
        const RevisionComparison comparison = CompareProjectFiles(files.oldFile, files.newFile);
        changes = comparison.changes.size();
        const double w = wallSeconds() - wall;
        const double c = cpuSeconds() - cpu;
        if (best.wall == 0 || w < best.wall)
            best.wall = w;
        if (best.cpu == 0 || c < best.cpu)
            best.cpu = c;
    }
    state.counters["changes"] = double(changes);
    state.counters["compare/load"] = best.wall / gLoad[size].wall;
    state.counters["compare/load_cpu"] = best.cpu / gLoad[size].cpu;
    state.counters["peak/files"] = peakRssBytes() / files.bytes;
}

BENCHMARK(LoadBoth)->Arg(50)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(Compare)->Arg(25)->Arg(50)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Generated projects carry nothing that asks; any message would be taken with its default.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
