// Pictures of diagrams, drawn headlessly.
#include "cli/clicommands.h"

#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "graphics/projectpdf.h"
#include "appearance/graphicsoptions.h"
#include "options/options.h"
#include "support/errors.h"
#include "support/filenames.h"
#include "support/mathtools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

namespace {

// ".tra.png" comes before ".png" so that the longer ending wins. For example, "a.tra.png" yields
// ".tra.png", not ".png".
const QStringList kEndings = {QStringLiteral(".tra.png"), QStringLiteral(".png"), QStringLiteral(".bmp"),
                              QStringLiteral(".svg"), QStringLiteral(".pdf")};

/// The known ending of a name ("" when it has none of them).
QString endingOf(const QString &name)
{
    // The comparison ignores case, so "Plan.PNG" yields ".png", and the ending is always returned
    // in lower case.
    const QString lower = name.toLower();
    for (const QString &ending : kEndings)
        if (lower.endsWith(ending))
            return ending;
    return {};
}

void renderOne(TBarrierDiagram &diagram, double zoom, const QString &outFile)
{
    // Zoom is pixels per absolute unit, so 100 percent gives 1.
    TGraphElements graph(&diagram);
    TDiagramScale scale;
    scale.SetPixelPerAbsUnit(zoom);
    const QString ending = endingOf(outFile);
    // SVG and PDF are drawn as vectors straight into the file. All other endings go through the
    // shared bitmap.
    if (ending == QLatin1String(".svg") || ending == QLatin1String(".pdf")) {
        SaveDiagramVector(diagram, graph, scale, outFile);
        return;
    }
    // DrawDiagramPicture fills DiagramBitmap, which SavePicture then writes, so the drawing must
    // come first.
    DrawDiagramPicture(diagram, graph, scale);
    SavePicture(DiagramBitmap, outFile);
}

int runRender(const QStringList &rawArguments)
{
    const CliArguments arguments = ParseCliArguments(
        rawArguments, {QStringLiteral("-d"), QStringLiteral("-z"), QStringLiteral("-o")},
        {QStringLiteral("--measures"), QStringLiteral("--probabilities"), QStringLiteral("--dependencies"),
         QStringLiteral("--matrix-colors")});
    if (arguments.positional.size() != 1)
        throw CliUsageError{QStringLiteral("expected exactly one project file")};
    if (!arguments.has(QStringLiteral("-o")))
        throw CliUsageError{QStringLiteral("the output is missing (-o OUT)")};
    // For example, -z 150 gives a zoom of 1.5. The test !(percent > 0) also rejects NaN, since any
    // comparison with NaN is false. Zero, negative values, text that is not a number and values
    // over 10000 are usage errors.
    double zoom = 1;
    if (arguments.has(QStringLiteral("-z"))) {
        bool ok = false;
        const double percent = arguments.value(QStringLiteral("-z")).toDouble(&ok);
        if (!ok || !(percent > 0) || percent > 10000)
            throw CliUsageError{QStringLiteral("the zoom must be a percentage above 0, for example 100")};
        zoom = percent / 100;
    }
    const QString out = arguments.value(QStringLiteral("-o"));
    // An empty diagram name selects the first diagram further below.
    const QString diagramName = arguments.value(QStringLiteral("-d"));
    // The word "all" is always taken as the keyword, so a diagram named "all" cannot be chosen by
    // name.
    const bool all = diagramName == QLatin1String("all");
    // Every diagram into one PDF file, a page each; other endings name a folder of pictures.
    const bool onePdf = all && endingOf(out) == QLatin1String(".pdf");
    // For a single diagram the format is checked before the project is opened. With all, no ending
    // means a folder of PNG pictures.
    if (!all && endingOf(out).isEmpty()) {
        CliPrintError(QStringLiteral("vantrix-cli render: unknown picture format \"%1\"; use .png, .tra.png, .bmp, .svg or .pdf\n")
                          .arg(QFileInfo(out).fileName()));
        return ExitFailed;
    }

    const QString fileName = arguments.positional.first();
    // For a folder of pictures, out is not a file, so each picture is checked inside the loop
    // instead.
    if (!all || onePdf)
        CheckOutputFile(out, fileName);
    TOpenedProject opened = OpenProjectWithOptions(fileName);
    if (!opened.Loaded)
        throw EFileError(QStringLiteral("%1 is not a project file").arg(fileName));
    // The switches of the View menu, on top of the project's own options.
    if (arguments.has(QStringLiteral("--measures")))
        ShowMeasuresInGraph = true;
    if (arguments.has(QStringLiteral("--probabilities")))
        ShowProbabilityInGraph = true;
    if (arguments.has(QStringLiteral("--dependencies")))
        ShowMarkDependency = true;
    if (arguments.has(QStringLiteral("--matrix-colors")))
        MatrixColorsConseq = true;
    TBarrierProject &project = *opened.Project;
    // An empty project is an error for every form of output, including all.
    if (project.Count() == 0) {
        CliPrintError(QStringLiteral("vantrix-cli render: the project has no diagram\n"));
        return ExitFailed;
    }

    if (!all) {
        // GetDiagram(0) exists here because the project was just found to have at least one
        // diagram.
        TBarrierDiagram *diagram = diagramName.isEmpty() ? project.GetDiagram(0) : project.GetFromName(diagramName);
        if (!diagram) {
            CliPrintError(QStringLiteral("vantrix-cli render: the project has no diagram named \"%1\"\n").arg(diagramName));
            return ExitFailed;
        }
        renderOne(*diagram, zoom, out);
        return ExitOk;
    }

    const QString projectName = QFileInfo(fileName).fileName();
    if (onePdf) {
        SaveProjectPdf(project, projectName, out);
        return ExitOk;
    }
    // The pictures take their format from the folder's name, for example "pics.svg" gives SVG
    // files. ".pdf" cannot occur here, because that case was handled by onePdf.
    QString ending = endingOf(out);
    if (ending.isEmpty())
        ending = QStringLiteral(".png");
    // mkpath also succeeds when the folder already exists, so an existing folder is reused.
    if (!QDir().mkpath(out))
        throw EFileError(QStringLiteral("Cannot create the folder %1").arg(out));
    // A diagram that cannot be drawn or written does not keep the others from being written.
    UniqueFileNames names(out, ending);
    QStringList failures;
    for (int i = 0; i < project.Count(); ++i) {
        TBarrierDiagram *diagram = project.GetDiagram(i);
        // Each proposed name passes through names.next, so diagrams with alike names do not
        // overwrite each other's pictures.
        const QString picture = QDir(out).filePath(names.next(ProposedPictureFileName(projectName, diagram->Name())));
        // EVantrixError and bad_alloc are caught for each diagram and recorded, and the loop goes
        // on. Any other exception leaves the loop and ends the command.
        try {
            CheckOutputFile(picture, fileName);
            renderOne(*diagram, zoom, picture);
        } catch (const EVantrixError &error) {
            failures << QStringLiteral("  \"%1\": %2\n").arg(diagram->Name(), error.message());
        } catch (const std::bad_alloc &) {
            failures << QStringLiteral("  \"%1\": not enough memory to draw it\n").arg(diagram->Name());
        }
    }
    // For example, 2 failures among 5 diagrams print "vantrix-cli render: 2 of 5 diagrams were not
    // written:" followed by one indented line each. The exit code is 1 even though 3 pictures were
    // written.
    if (!failures.isEmpty()) {
        CliPrintError(QStringLiteral("vantrix-cli render: %1 of %2 diagrams were not written:\n")
                          .arg(failures.size())
                          .arg(project.Count())
                      + failures.join(QString()));
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace

void AddRenderCommands(std::vector<CliCommand> &commands)
{
    // The help text describes both the single-diagram form and the -d all forms, which runRender
    // tells apart by the diagram name and the ending of OUT.
    commands.push_back(
        {QStringLiteral("render"), QStringLiteral("draw diagrams as pictures (PNG, BMP, SVG, PDF)"),
         QStringLiteral("Usage: vantrix-cli render FILE [-d DIAGRAM] [-z PERCENT] [--measures] [--probabilities]\n"
                        "                          [--dependencies] [--matrix-colors] -o OUT\n\n"
                        "Draws one diagram (by name; the first when -d is absent) into OUT, whose ending\n"
                        "chooses the format: .png, .tra.png (white transparent), .bmp, .svg or .pdf.\n"
                        "With -d all and OUT ending in .pdf, every diagram is drawn into that one PDF, a\n"
                        "page each, with its printed title. With -d all and any other OUT, every diagram\n"
                        "is drawn into the folder OUT with the proposed file names, as PNG unless the\n"
                        "folder's name ends in .png, .tra.png, .bmp or .svg; names\n"
                        "that are alike get \" (2)\", \" (3)\" ..., names too long for a file are cut.\n"
                        "Diagrams that cannot be drawn or written are listed at the end (exit code 1).\n"
                        "OUT must not be the project file, nor a folder, FIFO or device (one diagram, or\n"
                        "all of them into one PDF).\n"
                        "-z sets the zoom in percent (100 when absent); the switches add what the View\n"
                        "menu shows: measures, probabilities, dependency marks, risk matrix colours.\n"),
         runRender});
}
