// libFuzzer target: opens any bytes as a project file through the routine the viewer and the
// command-line tool share (so the options and terms the file keeps are read too), then works the
// project as the viewer does (condition roles, diagram extents, the graph placed at several zooms
// and drawn at 100 % when its picture is small) and writes it back, options included. Loading may end in EConvertError or EFileError only; a
// project that loaded must work and save, and what it writes must read again.
#include "appearance/graphicsoptions.h"
#include "graphics/canvas.h"
#include "graphics/graphelements.h"
#include "model/projectfile.h"
#include "options/options.h"
#include "settings/settingsstore.h"
#include "settings/terms.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QString &inputFile()
{
    static QString path;
    return path;
}

void writeInput(const uint8_t *data, size_t size)
{
    QFile file(inputFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "fuzz_load: cannot write %s\n", qPrintable(inputFile()));
        std::abort();
    }
}

/// What one input may have changed that opening does not set again.
void resetBetweenInputs()
{
    ArrowAlign = DefaultArrowAlign;
    ShowMeasuresInGraph = false;
    RestoreNativeTerms();
}

void placeGraphs(TBarrierProject &project)
{
    for (int d = 0; d < project.Count(); ++d) {
        TBarrierDiagram *diagram = project.GetDiagram(d);
        diagram->GetGraphSize();
        TGraphElements graph(diagram);
        // The zooms of the View menu's ends and of a typed percentage far beyond them.
        for (const double zoom : {1.0, 8.0, 0.01, 100.0}) {
            TDiagramScale scale;
            scale.SetPixelPerAbsUnit(zoom);
            scale.UseGraphSize(*diagram);
            const QSize size = scale.canvasExtent();
            graph.placeElements(scale);
            // Drawn as the picture would be, where that costs little: a clip keeps the cost of a
            // larger one down while every element is still placed and tested against it.
            if (zoom == 1.0) {
                QImage picture(size.boundedTo(QSize(512, 512)).expandedTo(QSize(1, 1)), QImage::Format_RGB32);
                TCanvas canvas(&picture);
                graph.DrawElements(canvas, scale);
            }
        }
    }
}

void workProject(TOpenedProject &opened)
{
    TBarrierProject &project = *opened.Project;
    for (int d = 0; d < project.Count(); ++d)
        project.GetDiagram(d)->GetGraphSize();
    project.UpdateConditionStates();
    placeGraphs(project);
    // The viewer with measures shown reads and moves the other stored point of every position.
    ShowMeasuresInGraph = !ShowMeasuresInGraph;
    placeGraphs(project);
    project.WriteToXML();
    if (ProjectOptions) {
        WriteOptions(*ProjectOptions);
        ProjectOptions->SaveToXMLNode();
    }
    const QByteArray saved = opened.Document->SaveToText();
    try {
        TXMLDocument again;
        again.LoadFromText(saved, QStringLiteral("the saved project"));
    } catch (const EVantrixError &error) {
        std::fprintf(stderr, "fuzz_load: the saved project does not read again: %s\n", qPrintable(error.message()));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Texts are measured and drawn with fonts, which need the application object (given no
    // arguments: the fuzzer's own are not for it).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vantrix-fuzz-load";
    static char *argv[] = {name, nullptr};
    // Kept to the end of the process: destroyed among the statics at exit, it would outlive
    // the font caches it clears.
    static const QGuiApplication *application = new QGuiApplication(argc, argv);
    Q_UNUSED(application);
    // Boxes answer at once with their default button, and quietly: inputs show thousands.
    SetMessageHandler([](const MessageRequest &request) { return request.defaultButton; });
    // The loader takes a file name; tmpfs keeps the per-input file off the disk. The application
    // data folder (local options, terminology file) is a fresh one of this run, so every input is
    // read over the same, empty local options.
    const QString folder = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString run = QStringLiteral("%1/vantrix-fuzz-%2").arg(folder).arg(qint64(getpid()));
    QDir(run).removeRecursively();
    QDir().mkpath(run);
    qputenv("APPDATA", QFile::encodeName(run));
    inputFile() = run + QStringLiteral("/input.vtlx");
    std::atexit([] { QDir(QFileInfo(inputFile()).path()).removeRecursively(); });
    SetDefaultOptionSet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    writeInput(data, size);
    resetBetweenInputs();
    TOpenedProject opened;
    try {
        opened = OpenProjectWithOptions(inputFile());
    } catch (const EVantrixError &) {
        return 0; // a clear error is a right answer to a bad file
    }
    if (!opened.Loaded)
        return 0;
    try {
        workProject(opened);
    } catch (const EVantrixError &error) {
        // A project that loaded must also work and save.
        std::fprintf(stderr, "fuzz_load: a loaded project failed: %s\n", qPrintable(error.message()));
        std::abort();
    }
    return 0;
}
