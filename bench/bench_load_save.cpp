// Loading and saving a large generated project, against pugixml alone on the same file.
//
// Targets (reported, not asserted): load within 4x of the bare parse, save within 3x of the bare
// save, peak resident memory after loading under 6x the file size. The ratios are the counters
// "load/parse", "save/bare" (wall clock; "_cpu": processor time) and "peak/file".
#include "benchproject.h"

#include "appearance/graphicsoptions.h"
#include "model/projectfile.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

// As TXMLDocument loads and saves: every node kept, line ends as they are.
constexpr unsigned kParseOptions =
    (pugi::parse_full | pugi::parse_ws_pcdata | pugi::parse_fragment) & ~unsigned(pugi::parse_eol);
constexpr unsigned kSaveOptions = pugi::format_raw | pugi::format_no_declaration;

struct Setup
{
    QString folder;
    QString project;
    QByteArray projectPath; // for pugixml
    double fileBytes = 0;
    double baselineRssBytes = 0; // before anything was loaded
};

Setup &setup()
{
    static Setup value;
    return value;
}

/// Seconds per iteration: wall clock, and processor time (less disturbed by other work on the
/// machine, but blind to waiting for the disk).
struct Timing
{
    double wall = 0;
    double cpu = 0;
};

// The reference measurements, for the ratios.
Timing gBareSave;
int gMessages = 0;

/// Runs body once per iteration, timing only body (not prepare); the mean per iteration.
Timing timedLoop(benchmark::State &state, const std::function<void()> &body,
                 const std::function<void()> &prepare = {})
{
    Timing total;
    for (auto _ : state) {
        if (prepare)
            prepare();
        const double wall = wallSeconds();
        const double cpu = cpuSeconds();
        body();
        const double elapsed = wallSeconds() - wall;
        total.cpu += cpuSeconds() - cpu;
        total.wall += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(setup().fileBytes));
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    return {total.wall / n, total.cpu / n};
}

/// The quickest of a few runs: the reference when its own benchmark was filtered out.
Timing quickest(const std::function<void()> &body)
{
    Timing best{1e30, 1e30};
    for (int run = 0; run < 5; ++run) {
        const double wall = wallSeconds();
        const double cpu = cpuSeconds();
        body();
        best.wall = std::min(best.wall, wallSeconds() - wall);
        best.cpu = std::min(best.cpu, cpuSeconds() - cpu);
    }
    return best;
}

void setRatios(benchmark::State &state, const char *name, Timing ours, Timing reference)
{
    state.counters[name] = ours.wall / reference.wall;
    state.counters[std::string(name) + "_cpu"] = ours.cpu / reference.cpu;
}

void bareParse(pugi::xml_document &document)
{
    const pugi::xml_parse_result result = document.load_file(setup().projectPath.constData(), kParseOptions);
    if (!result)
        throw EFileError(QStringLiteral("pugixml cannot parse the generated file: %1")
                             .arg(QString::fromLatin1(result.description())));
}

TOpenedProject loadProject()
{
    TOpenedProject opened = LoadProjectFile(setup().project);
    if (!opened.Loaded)
        throw EFileError(QStringLiteral("the generated file is not a project"));
    return opened;
}

QString outputPath(const char *name)
{
    return setup().folder + QLatin1Char('/') + QLatin1String(name);
}

// Runs first, so that the peak is that of one load in a fresh process (plus the libraries).
void BM_PeakMemoryOfLoad(benchmark::State &state)
{
    std::unique_ptr<TOpenedProject> kept;
    for (auto _ : state)
        kept = std::make_unique<TOpenedProject>(loadProject());
    const double peak = peakRssBytes();
    state.counters["file_MB"] = setup().fileBytes / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak/file"] = peak / setup().fileBytes;
    state.counters["(peak-baseline)/file"] = (peak - setup().baselineRssBytes) / setup().fileBytes;
    state.counters["diagrams"] = kept ? kept->Project->Count() : 0;
    state.counters["messages"] = gMessages;
}

void BM_BareParse(benchmark::State &state)
{
    // Freeing the previous result is no part of loading, here or in BM_Load.
    std::unique_ptr<pugi::xml_document> document;
    timedLoop(
        state,
        [&] {
            document = std::make_unique<pugi::xml_document>();
            bareParse(*document);
        },
        [&] { document.reset(); });
}

void BM_BareSave(benchmark::State &state)
{
    pugi::xml_document document;
    bareParse(document);
    const QByteArray target = QFile::encodeName(outputPath("bare-save.vtlx"));
    gBareSave = timedLoop(state, [&] {
        if (!document.save_file(target.constData(), "", kSaveOptions, pugi::encoding_utf8))
            throw EFileError(QStringLiteral("pugixml cannot write %1").arg(QFile::decodeName(target)));
    });
}

void BM_Load(benchmark::State &state)
{
    // Each load is paired with a bare parse timed just before it (and not counted in this row's
    // time): on a shared machine both then meet the same conditions, which a comparison with the
    // separate BareParse row, run seconds earlier, cannot promise.
    std::unique_ptr<TOpenedProject> kept;
    Timing pairedParse;
    const Timing load = timedLoop(
        state, [&] { kept = std::make_unique<TOpenedProject>(loadProject()); },
        [&] {
            kept.reset();
            // Freeing a project leaves the memory in another state than freeing a bare document:
            // one untimed parse first, so that the timed parse and the load both follow the
            // freeing of a bare document.
            auto document = std::make_unique<pugi::xml_document>();
            bareParse(*document);
            document = std::make_unique<pugi::xml_document>();
            const double wall = wallSeconds();
            const double cpu = cpuSeconds();
            bareParse(*document);
            pairedParse.wall += wallSeconds() - wall;
            pairedParse.cpu += cpuSeconds() - cpu;
        });
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    pairedParse.wall /= n;
    pairedParse.cpu /= n;
    setRatios(state, "load/parse", load, pairedParse);
    state.counters["parse_ms"] = pairedParse.wall * 1e3;
    state.counters["messages"] = gMessages;
}

void BM_Save(benchmark::State &state)
{
    TOpenedProject opened = loadProject();
    const QString target = outputPath("save.vtlx");
    const Timing save = timedLoop(state, [&] {
        if (!opened.Project->SaveProjectToXML(target))
            throw EFileError(QStringLiteral("the project could not be saved"));
    });
    if (gBareSave.wall == 0) {
        pugi::xml_document document;
        bareParse(document);
        const QByteArray bare = QFile::encodeName(outputPath("bare-save.vtlx"));
        gBareSave = quickest([&] { document.save_file(bare.constData(), "", kSaveOptions, pugi::encoding_utf8); });
    }
    setRatios(state, "save/bare", save, gBareSave);
    state.counters["bare_save_ms"] = gBareSave.wall * 1e3;
    state.counters["saved_MB"] = double(QFileInfo(target).size()) / 1e6;
    state.counters["messages"] = gMessages;
}

BENCHMARK(BM_PeakMemoryOfLoad)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParse)->UseManualTime()->MinTime(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSave)->UseManualTime()->MinTime(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->UseManualTime()->MinTime(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->UseManualTime()->MinTime(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    QTemporaryDir folder;
    Setup &s = setup();
    s.folder = folder.path();
    s.project = WriteBenchProject(folder);
    if (s.project.isEmpty())
        return 1;
    s.projectPath = QFile::encodeName(s.project);
    s.fileBytes = double(QFileInfo(s.project).size());
    s.baselineRssBytes = peakRssBytes();

    SetDefaultOptions();
    // Every message counts: the generated project must load without one.
    SetMessageHandler([](const MessageRequest &request) {
        ++gMessages;
        return request.defaultButton;
    });

    benchmark::AddCustomContext("project", QStringLiteral("%1 MB, 100 diagrams x 100 operations, 10000 conditions, 1000 common elements")
                                               .arg(s.fileBytes / 1e6, 0, 'f', 1)
                                               .toStdString());
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
