// Loading and saving a large generated project, against pugixml alone on the same file.
//
// Targets (reported, not asserted): load within 3x of the bare parse, save within 3x of the bare
// save, peak resident memory after loading under 8x the file size. The ratios are the counters
// "load/parse", "save/bare" and "peak/file".
#include "projectgenerator.h"

#include "graphics/graphicsoptions.h"
#include "model/projectfile.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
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

// Seconds per iteration of the reference measurements, for the ratios.
double gBareParseSeconds = 0;
double gBareSaveSeconds = 0;
int gMessages = 0;

double peakRssBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0; // kilobytes on Linux
}

double seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

/// Runs body once per iteration, timing only body; returns the mean seconds per iteration.
double timedLoop(benchmark::State &state, const std::function<void()> &body)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const double elapsed = seconds(std::chrono::steady_clock::now() - start);
        state.SetIterationTime(elapsed);
        total += elapsed;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(setup().fileBytes));
    return state.iterations() > 0 ? total / double(state.iterations()) : 0;
}

double once(const std::function<void()> &body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return seconds(std::chrono::steady_clock::now() - start);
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
    std::unique_ptr<pugi::xml_document> document;
    gBareParseSeconds = timedLoop(state, [&] {
        auto parsed = std::make_unique<pugi::xml_document>();
        bareParse(*parsed);
        document = std::move(parsed); // the previous one is freed inside the timing: as in BM_Load
    });
}

void BM_BareSave(benchmark::State &state)
{
    pugi::xml_document document;
    bareParse(document);
    const QByteArray target = QFile::encodeName(outputPath("bare-save.vtlx"));
    gBareSaveSeconds = timedLoop(state, [&] {
        if (!document.save_file(target.constData(), "", kSaveOptions, pugi::encoding_utf8))
            throw EFileError(QStringLiteral("pugixml cannot write %1").arg(QFile::decodeName(target)));
    });
}

void BM_Load(benchmark::State &state)
{
    std::unique_ptr<TOpenedProject> kept;
    const double load = timedLoop(state, [&] { kept = std::make_unique<TOpenedProject>(loadProject()); });
    if (gBareParseSeconds == 0) {
        pugi::xml_document document;
        gBareParseSeconds = once([&] { bareParse(document); });
    }
    state.counters["load/parse"] = load / gBareParseSeconds;
    state.counters["messages"] = gMessages;
}

void BM_Save(benchmark::State &state)
{
    TOpenedProject opened = loadProject();
    const QString target = outputPath("save.vtlx");
    const double save = timedLoop(state, [&] {
        if (!opened.Project->SaveProjectToXML(target))
            throw EFileError(QStringLiteral("the project could not be saved"));
    });
    if (gBareSaveSeconds == 0) {
        pugi::xml_document document;
        bareParse(document);
        const QByteArray bare = QFile::encodeName(outputPath("bare-save.vtlx"));
        gBareSaveSeconds = once([&] { document.save_file(bare.constData(), "", kSaveOptions, pugi::encoding_utf8); });
    }
    state.counters["save/bare"] = save / gBareSaveSeconds;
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
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    Setup &s = setup();
    s.folder = folder.path();
    s.project = folder.filePath(QStringLiteral("generated.vtlx"));
    s.projectPath = QFile::encodeName(s.project);
    std::string error;
    if (!WriteGeneratedProject(ProjectGeneratorOptions(), s.projectPath.toStdString(), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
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
