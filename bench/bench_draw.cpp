// Drawing a whole diagram into the work picture, for diagrams of about 200 and 2,000 elements at
// 100 % and 400 %. Reports the number of drawn elements beside the time.
#include "graphics/canvas.h"
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "graphics/graphicsoptions.h"
#include "model/projectfile.h"
#include "projectgenerator.h"
#include "support/messages.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <map>
#include <memory>

namespace {

struct Fixture
{
    std::unique_ptr<QTemporaryDir> folder;
    TOpenedProject opened;
    int elements = 0;
};

/// One generated diagram with about that many operations; made once per size.
Fixture &fixture(int operations)
{
    static std::map<int, Fixture> made;
    Fixture &f = made[operations];
    if (f.opened.Project)
        return f;
    f.folder = std::make_unique<QTemporaryDir>();
    ProjectGeneratorOptions options;
    options.diagrams = 1;
    options.operationsPerDiagram = operations;
    options.conditions = operations * 2;
    options.commonElements = 50;
    const std::string file = QDir(f.folder->path()).filePath(QStringLiteral("draw.vtlx")).toStdString();
    WriteGeneratedProject(options, file);
    f.opened = LoadProjectFile(QString::fromStdString(file));
    // The generator lays a diagram out as one long strip; a compact grid gives a picture of a
    // size people draw (connectors then run between far-apart elements: a hard case).
    TBarrierDiagram *diagram = f.opened.Project->GetDiagram(0);
    std::vector<TPosition *> positions;
    for (int i = 0; i < diagram->DiagramBarriers.Count(); ++i)
        positions.push_back(&diagram->DiagramBarriers.GetObject(i)->AbsPosition());
    for (TConditionPosList *list : {&diagram->InitialConditions, &diagram->IntermediateConditions, &diagram->Consequences})
        for (int i = 0; i < list->Count(); ++i)
            positions.push_back(&list->FGetAux(i)->AbsPosition());
    const int columns = int(std::ceil(std::sqrt(double(positions.size()) * 1.2)));
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i]->SetPos(QPoint(100 + int(i % size_t(columns)) * 170, 100 + int(i / size_t(columns)) * 100));
    TGraphElements graph(diagram);
    graph.forEachElement([&f](TGraphElement *) { ++f.elements; });
    return f;
}

void BM_DrawDiagram(benchmark::State &state)
{
    SetDefaultOptions();
    Fixture &f = fixture(int(state.range(0)));
    TBarrierDiagram *diagram = f.opened.Project->GetDiagram(0);
    TGraphElements graph(diagram);
    TDiagramScale scale;
    scale.SetPixelPerAbsUnit(double(state.range(1)) / 100.0);
    for (auto _ : state) {
        try {
            DrawDiagramPicture(*diagram, graph, scale);
        } catch (const EBitmapTooLarge &) {
            state.SkipWithError("picture too large");
            break;
        }
        benchmark::DoNotOptimize(DiagramBitmap.constBits());
    }
    state.counters["elements"] = f.elements;
    state.counters["megapixels"] = double(DiagramBitmap.width()) * DiagramBitmap.height() / 1e6;
}

/// What a window shows at a high zoom: the whole graph drawn through a 1920 x 1080 view.
void BM_DrawView(benchmark::State &state)
{
    SetDefaultOptions();
    Fixture &f = fixture(int(state.range(0)));
    TBarrierDiagram *diagram = f.opened.Project->GetDiagram(0);
    TGraphElements graph(diagram);
    TDiagramScale scale;
    diagram->GetGraphSize();
    scale.UseGraphSize(*diagram);
    scale.SetPixelPerAbsUnit(double(state.range(1)) / 100.0);
    QImage view(1920, 1080, QImage::Format_RGB32);
    const QSize whole = scale.canvasExtent();
    for (auto _ : state) {
        view.fill(Qt::white);
        QPainter painter(&view);
        // The middle of the picture, as a scrolled window would show it.
        painter.translate(-(whole.width() - view.width()) / 2, -(whole.height() - view.height()) / 2);
        painter.setClipRect(QRect(QPoint((whole.width() - view.width()) / 2, (whole.height() - view.height()) / 2), view.size()));
        TCanvas canvas(painter);
        graph.DrawElements(canvas, scale);
        benchmark::DoNotOptimize(view.constBits());
    }
    state.counters["elements"] = f.elements;
}

} // namespace

BENCHMARK(BM_DrawView)->Args({100, 400})->Args({1000, 400})->Args({1000, 800})->Unit(benchmark::kMillisecond);

BENCHMARK(BM_DrawDiagram)
    ->Args({100, 100})
    ->Args({1000, 100})
    ->Args({100, 400})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetMessageHandler([](const MessageRequest &request) { return request.defaultButton; });
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
