// Drawing a whole diagram into the work picture at 100 %, and a window's part of it at 400 % and
// 800 %, for diagrams of about 200 and 2,000 elements (at 400 % even the smaller one's whole
// picture is larger than a picture may be). Reports the number of drawn elements beside the time.
//
// Two layouts of the same kind of generated diagram. "Local": many small generated diagrams side
// by side in one, so connectors link neighbours as in a diagram people draw; the speed targets are
// for this one. "Far": one generated diagram packed into a grid, its connectors running between
// far-apart elements all over the picture; a hard case whose connectors alone grow faster than
// the number of elements.
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "appearance/graphicsoptions.h"
#include "model/projectfile.h"
#include "projectgenerator.h"
#include "support/messages.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

struct Fixture
{
    std::unique_ptr<QTemporaryDir> folder;
    TOpenedProject opened;
    int elements = 0;
};

enum Layout { Far = 0, Local = 1 };

constexpr int CellWidth = 170;
constexpr int CellHeight = 100;

/// Sets the AbsPos children of the nodes to a grid of cells from corner, as many columns as
/// keep it about square; returns the grid's size.
QSize placeInGrid(const std::vector<pugi::xml_node> &nodes, QPoint corner)
{
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(nodes.size()) * 1.2))));
    for (size_t i = 0; i < nodes.size(); ++i) {
        pugi::xml_node position = nodes[i].child("AbsPos");
        position.attribute("X").set_value(corner.x() + int(i % size_t(columns)) * CellWidth);
        position.attribute("Y").set_value(corner.y() + int(i / size_t(columns)) * CellHeight);
    }
    const int rows = (int(nodes.size()) + columns - 1) / columns;
    return QSize(columns * CellWidth, rows * CellHeight);
}

/// The operations and condition references of a generated diagram node, in file order.
std::vector<pugi::xml_node> drawnNodes(pugi::xml_node diagram)
{
    std::vector<pugi::xml_node> nodes;
    for (pugi::xml_node operation : diagram.child("DiagramBarriers").children())
        nodes.push_back(operation);
    for (const char *list : {"InitialConditions", "IntermediateConditions", "Consequences"})
        for (pugi::xml_node reference : diagram.child(list).children("ConditionReference"))
            nodes.push_back(reference);
    return nodes;
}

/// The generated project text with its diagrams laid out as the layout says and joined into one.
std::string layOut(const std::string &text, Layout layout)
{
    pugi::xml_document document;
    if (!document.load_string(text.c_str()))
        throw std::runtime_error("generated project not readable");
    pugi::xml_node diagrams = document.child("BarrierProject").child("BarrierDiagrams");
    pugi::xml_node target = diagrams.child("BarrierDiagram");
    if (layout == Far) {
        placeInGrid(drawnNodes(target), QPoint(100, 100));
    } else {
        std::vector<pugi::xml_node> tiles;
        for (pugi::xml_node diagram : diagrams.children("BarrierDiagram"))
            tiles.push_back(diagram);
        const int tileColumns = std::max(1, int(std::ceil(std::sqrt(double(tiles.size()) / 2))));
        int x = 100;
        int y = 100;
        int rowHeight = 0;
        std::set<std::string> placed;
        for (size_t t = 0; t < tiles.size(); ++t) {
            // A condition shared with the diagram before stays where that one put it: a link
            // into the neighbouring tile.
            std::vector<pugi::xml_node> nodes;
            for (pugi::xml_node node : drawnNodes(tiles[t])) {
                const bool reference = std::string_view(node.name()) == "ConditionReference";
                if (!reference || placed.insert(node.attribute("Name").value()).second)
                    nodes.push_back(node);
                else
                    node.parent().remove_child(node);
            }
            const QSize size = placeInGrid(nodes, QPoint(x, y));
            rowHeight = std::max(rowHeight, size.height());
            x += size.width();
            if ((t + 1) % size_t(tileColumns) == 0) {
                x = 100;
                y += rowHeight;
                rowHeight = 0;
            }
            if (t == 0)
                continue;
            for (const char *list : {"DiagramBarriers", "InitialConditions", "IntermediateConditions", "Consequences"}) {
                pugi::xml_node into = target.child(list);
                for (pugi::xml_node node = tiles[t].child(list).first_child(); node;) {
                    const pugi::xml_node next = node.next_sibling();
                    into.append_move(node);
                    node = next;
                }
            }
            diagrams.remove_child(tiles[t]);
        }
    }
    std::ostringstream out;
    document.save(out);
    return out.str();
}

/// One generated diagram with about that many operations, laid out as asked; made once.
Fixture &fixture(int operations, Layout layout)
{
    static std::map<std::pair<int, Layout>, Fixture> made;
    Fixture &f = made[{operations, layout}];
    if (f.opened.Project)
        return f;
    f.folder = std::make_unique<QTemporaryDir>();
    ProjectGeneratorOptions options;
    // Small diagrams of ten operations make the local layout's tiles.
    options.diagrams = layout == Local ? std::max(1, operations / 10) : 1;
    options.operationsPerDiagram = operations / options.diagrams;
    options.conditions = operations * 2;
    options.commonElements = 50;
    const QString file = QDir(f.folder->path()).filePath(QStringLiteral("draw.vtlx"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the generated project");
        out.write(QByteArray::fromStdString(layOut(GenerateProjectText(options), layout)));
    }
    f.opened = LoadProjectFile(file);
    TGraphElements graph(f.opened.Project->GetDiagram(0));
    graph.forEachElement([&f](TGraphElement *) { ++f.elements; });
    return f;
}

/// The fourth argument, when 1, keeps a copy of each picture while the next is drawn, as the
/// window does: the drawing then cannot reuse the last picture's memory.
void BM_DrawDiagram(benchmark::State &state)
{
    SetDefaultOptions();
    Fixture &f = fixture(int(state.range(0)), Layout(state.range(2)));
    TBarrierDiagram *diagram = f.opened.Project->GetDiagram(0);
    TGraphElements graph(diagram);
    TDiagramScale scale;
    scale.SetPixelPerAbsUnit(double(state.range(1)) / 100.0);
    const bool shown = state.range(3) != 0;
    QImage windowCopy;
    // Once untimed, as a redraw at the same zoom follows an earlier drawing.
    try {
        DrawDiagramPicture(*diagram, graph, scale);
    } catch (const EBitmapTooLarge &) {
    }
    if (shown)
        windowCopy = DiagramBitmap;
    for (auto _ : state) {
        try {
            DrawDiagramPicture(*diagram, graph, scale);
        } catch (const EBitmapTooLarge &) {
            state.SkipWithError("picture too large");
            break;
        }
        benchmark::DoNotOptimize(DiagramBitmap.constBits());
        if (shown)
            windowCopy = DiagramBitmap;
    }
    state.counters["elements"] = f.elements;
    state.counters["megapixels"] = double(DiagramBitmap.width()) * DiagramBitmap.height() / 1e6;
}

/// What a window shows at a high zoom: the part of the picture a 1920 x 1080 view holds, drawn
/// as the window draws it (every element placed, only what shows painted).
void BM_DrawView(benchmark::State &state)
{
    SetDefaultOptions();
    Fixture &f = fixture(int(state.range(0)), Layout(state.range(2)));
    TBarrierDiagram *diagram = f.opened.Project->GetDiagram(0);
    TGraphElements graph(diagram);
    TDiagramScale scale;
    scale.SetPixelPerAbsUnit(double(state.range(1)) / 100.0);
    const QSize whole = PlaceDiagramPicture(*diagram, scale);
    const QSize view(1920, 1080);
    // The middle of the picture, as a scrolled window would show it.
    const QRect shown(QPoint((whole.width() - view.width()) / 2, (whole.height() - view.height()) / 2), view);
    QImage part;
    for (auto _ : state) {
        DrawDiagramRect(graph, scale, shown, part);
        benchmark::DoNotOptimize(part.constBits());
    }
    state.counters["elements"] = f.elements;
    state.counters["megapixels"] = double(whole.width()) * whole.height() / 1e6;
}

} // namespace

// Arguments: operations, zoom in percent, layout (0 far, 1 local).
BENCHMARK(BM_DrawView)
    ->ArgNames({"", "", "local"})
    ->Args({100, 400, Local})
    ->Args({1000, 400, Local})
    ->Args({1000, 800, Local})
    ->Args({100, 400, Far})
    ->Args({1000, 400, Far})
    ->Args({1000, 800, Far})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_DrawDiagram)
    ->ArgNames({"", "", "local", "shown"})
    ->Args({100, 100, Local, 0})
    ->Args({1000, 100, Local, 0})
    ->Args({100, 100, Local, 1})
    ->Args({1000, 100, Local, 1})
    ->Args({100, 100, Far, 0})
    ->Args({1000, 100, Far, 0})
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
