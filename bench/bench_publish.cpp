// Publishing the generated 20 MB project as web pages, against drawing all of its diagrams into
// one PDF (render -d all -o all.pdf), the export of the same pictures a reader would otherwise get.
//
// Targets (reported, not asserted): publishing under 3 times the PDF; every diagram page under
// twice the size of the diagram's SVG (the counters page_to_svg_max and page_to_svg_mean).
#include "benchproject.h"
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "graphics/projectpdf.h"
#include "options/options.h"
#include "publish/publisher.h"
#include "support/filenames.h"
#include "support/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

TOpenedProject gProject;
QString gProjectFile;

void BM_RenderAllPdf(benchmark::State &state)
{
    QTemporaryDir out;
    for (auto _ : state)
        SaveProjectPdf(*gProject.Project, QStringLiteral("generated.vtlx"), out.filePath(QStringLiteral("all.pdf")));
}

void BM_Publish(benchmark::State &state)
{
    QTemporaryDir out;
    const QString folder = out.filePath(QStringLiteral("site"));
    PublishOptions options;
    options.projectFile = gProjectFile;
    options.descriptions = state.range(0) != 0;
    for (auto _ : state)
        PublishProject(*gProject.Project, folder, options);

    // Each diagram page against the SVG export of its diagram.
    double largest = 0;
    double sum = 0;
    qint64 pages = 0;
    UniqueFileNames names(folder, QStringLiteral(".html"));
    for (const char *fixed : {"index.html", "vantrix.js", "vantrix.css", "search-index.js"})
        names.reserve(QString::fromLatin1(fixed));
    for (int i = 0; i < gProject.Project->Count(); ++i) {
        TBarrierDiagram &diagram = *gProject.Project->GetDiagram(i);
        TGraphElements graph(&diagram);
        TDiagramScale scale;
        const double svg = double(DiagramSvg(diagram, graph, scale).size());
        const double page = double(QFileInfo(QDir(folder).filePath(names.next(diagram.Name()))).size());
        largest = std::max(largest, page / svg);
        sum += page / svg;
        pages += qint64(page);
    }
    state.counters["page_to_svg_max"] = largest;
    state.counters["page_to_svg_mean"] = sum / std::max(1, gProject.Project->Count());
    state.counters["diagram_page_MB"] = double(pages) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    QTemporaryDir folder;
    gProjectFile = WriteBenchProject(folder);
    if (gProjectFile.isEmpty())
        return 1;
    SetDefaultOptions();
    SetMessageHandler([](const MessageRequest &request) { return request.defaultButton; });
    try {
        gProject = OpenProjectWithOptions(gProjectFile);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "cannot load the generated project: %s\n", failure.what());
        return 1;
    }
    benchmark::RegisterBenchmark("BM_RenderAllPdf", BM_RenderAllPdf)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Publish", BM_Publish)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gProject.Project.reset(); // before the document it reads from
    gProject.Document.reset();
    return 0;
}
