/*
 * Prints a barrier diagram either straight to a printer or, for printing to a PDF file, into a PDF
 * made in memory and then written to disk in one step. PreparePrinter runs before the print
 * dialog: it names the job, picks the orientation and proposes a file name. PrintDiagram then
 * paints through paintOn, which throws when painting cannot start.
 */
#include "shell/printing.h"

#include "graphics/diagrampicture.h"
#include "graphics/projectpdf.h"
#include "model/project.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/filenames.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {

// Paints the diagram into page, given in the device's pixels; a device that refuses a painter
// raises EVantrixError before anything is drawn.
void paintOn(QPaintDevice &device, const QRect &page, TBarrierDiagram &diagram, const QString &projectName)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw EVantrixError(QStringLiteral("The printer could not be started."));
    PaintPrintedDiagram(painter, diagram, projectName, page);
    painter.end();
}

} // namespace

void PreparePrinter(QPrinter &printer, TBarrierDiagram &diagram, const QString &projectFile)
{
    printer.setDocName(diagram.Name());
    printer.setPageOrientation(PrintsAcross(diagram) ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Without a project file no file name is proposed, and the printer's output file stays as it
    // was.
    if (projectFile.isEmpty())
        return;
    const QString proposed = QFileInfo(projectFile).absoluteDir().filePath(SafeFileName(diagram.Name()) + QStringLiteral(".pdf"));
    // Qt switches the output format to PDF when an output file name ending in ".pdf" is set, so
    // the format is read before that call and restored after it.
    const QPrinter::OutputFormat format = printer.outputFormat();
    printer.setOutputFileName(proposed);
    // The file is only the proposal for printing to a file; a real printer stays the choice.
    if (format == QPrinter::NativeFormat)
        printer.setOutputFormat(QPrinter::NativeFormat);
}

void PrintDiagram(QPrinter &printer, TBarrierDiagram &diagram, const QString &projectName)
{
    printer.setDocName(diagram.Name());
    const QString file = printer.outputFileName();
    // Native printing, or PDF output with no file name, paints straight onto the printer.
    if (printer.outputFormat() != QPrinter::PdfFormat || file.isEmpty()) {
        paintOn(printer, printer.pageLayout().paintRectPixels(printer.resolution()), diagram, projectName);
        return;
    }
    // To a PDF file: made in memory with the printer's page and resolution, then written safely.
    QByteArray bytes;
    {
        // The writer and buffer live only in this block, so both are gone before bytes is written
        // out.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Same resolution and layout as the printer, so the paint rectangle computed from the
        // printer fits the writer's page too.
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        writer.setTitle(diagram.Name());
        writer.setCreator(QStringLiteral("Vantrix"));
        paintOn(writer, printer.pageLayout().paintRectPixels(printer.resolution()), diagram, projectName);
    }
    QDir().mkpath(QFileInfo(file).absolutePath()); // the print dialog may name a folder still to be made
    QString reason;
    // A failed write raises EFileError carrying the file name and the system's reason.
    if (!WriteFileAtomically(file, bytes, &reason))
        throw EFileError(QStringLiteral("Cannot write %1: %2").arg(file, reason));
}
