/*
 * Turns a diagram's graph into raster pictures, printed-page placements and picture files.
 * DrawDiagramPicture places the diagram through PlaceDiagramPicture, checks the size limits, draws
 * into a 32-bit image and reduces it to ColorDepth in DiagramBitmap. DrawDiagramRect draws only
 * one part and needs that placement done first. SavePicture and SaveDiagramVector choose the
 * format from the file name's ending, encode the whole file into memory, and only then write it
 * through writePictureFile.
 */
#include "graphics/diagrampicture.h"

#include "graphics/canvas.h"
#include "graphics/graphelements.h"
#include "appearance/graphicsoptions.h"
#include "graphics/graphicstools.h"
#include "model/project.h"
#include "support/environment.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>

// Shared state. It holds the last whole picture, and DrawDiagramPicture moves its memory into the
// work image and back to save allocating one of many megapixels.
QImage DiagramBitmap;

namespace {

// 96 dots per inch: font point sizes come out as on a desktop screen.
constexpr int kDotsPerMeter = 3780;

// Used only for the 4-bit reduction, which maps every pixel onto these sixteen entries.
QList<QRgb> sixteenColours()
{
    // The classic sixteen-colour palette.
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

void writePictureFile(const QString &fileName, const QByteArray &bytes)
{
    // Filled by WriteFileAtomically on failure and carried into the thrown EFileError's message.
    QString error;
    if (!WriteFileAtomically(fileName, bytes, &error))
        throw EFileError(QStringLiteral("Cannot write the picture %1: %2").arg(fileName, error));
}

} // namespace

QImage::Format ImageFormatForDepth(int bits)
{
    // 4 bits shares Indexed8 with 8, and any depth not listed falls back to 32-bit RGB.
    switch (PixelFormatForDepth(bits)) {
    case 1: return QImage::Format_Mono;
    case 4:
    case 8: return QImage::Format_Indexed8;
    case 15: return QImage::Format_RGB555;
    case 16: return QImage::Format_RGB16;
    case 24: return QImage::Format_RGB888;
    default: return QImage::Format_RGB32;
    }
}

QImage ReduceToDepth(const QImage &drawn, int bits)
{
    // Threshold dithering is used at every depth, so each pixel takes its nearest allowed colour
    // without diffusing the error to its neighbours.
    const int depth = PixelFormatForDepth(bits);
    QImage reduced;
    if (depth == 4)
        reduced = drawn.convertToFormat(QImage::Format_Indexed8, sixteenColours(), Qt::ThresholdDither);
    else if (depth == 1)
        reduced = drawn.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    else
        reduced = drawn.convertToFormat(ImageFormatForDepth(bits), Qt::ThresholdDither);
    // Set after conversion so a file written from the reduced image carries 96 dots per inch.
    reduced.setDotsPerMeterX(kDotsPerMeter);
    reduced.setDotsPerMeterY(kDotsPerMeter);
    return reduced;
}

bool PictureWithinLimits(QSize size)
{
    // Both sides and the area must pass. For example, 10000 x 8000 has both sides within 32767 but
    // 80,000,000 pixels, above 67,108,864, so it is refused.
    return size.width() <= MaxPictureSide && size.height() <= MaxPictureSide
        && qint64(size.width()) * size.height() <= MaxPicturePixels;
}

QSize PlaceDiagramPicture(TBarrierDiagram &diagram, TDiagramScale &scale)
{
    // GetGraphSize must run before UseGraphSize, because the scale takes its extent from the
    // diagram's graph size.
    diagram.GetGraphSize();
    scale.UseGraphSize(diagram);
    return scale.canvasExtent();
}

void DrawDiagramRect(TGraphElements &graph, const TDiagramScale &scale, const QRect &rect, QImage &picture)
{
    // At least 1 x 1, since a QImage of empty size is null and would be taken for failed
    // allocation below.
    const QSize size = rect.size().expandedTo(QSize(1, 1));
    // The caller's buffer is reused only when it has the same size and format and nothing else
    // shares it; a shared one would be copied on the first write anyway.
    if (picture.size() != size || picture.format() != QImage::Format_RGB32 || !picture.isDetached())
        picture = QImage(size, QImage::Format_RGB32);
    // A null image here means the allocation failed.
    if (picture.isNull())
        throw EBitmapTooLarge();
    picture.setDotsPerMeterX(kDotsPerMeter);
    picture.setDotsPerMeterY(kDotsPerMeter);
    // The drawing fills the diagram's extent only; beyond it the picture is white, as a whole one.
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        // Canvas coordinates shift so rect's corner lands on pixel (0, 0). With rect at (500,
        // 300), an element at canvas (510, 300) is painted at (10, 0).
        painter.translate(-rect.topLeft());
        TCanvas canvas(painter);
        graph.DrawElements(canvas, scale);
    }
    // Reduced to the allowed colours, then widened back to RGB32, so the buffer keeps the format
    // the reuse test above expects on the next call.
    if (PixelFormatForDepth(ColorDepth) < 24)
        picture = ReduceToDepth(picture, ColorDepth).convertToFormat(QImage::Format_RGB32);
}

QRectF PrintedPictureRect(QSizeF picture, const QRectF &page, const QRectF &title)
{
    if (picture.isEmpty())
        return {};
    // Half a title line between the title and the picture when the title reaches below 120.
    const double top = std::max(page.top() + 120, title.isEmpty() ? 0.0 : title.bottom() + title.height() / 2);
    // 40 units of margin at the left, right and bottom, with the top from the line above.
    const QRectF room(page.left() + 40, top, page.width() - 80, page.bottom() - 40 - top);
    if (room.width() <= 0 || room.height() <= 0)
        return {};
    // The smaller ratio keeps proportions. A 1400 x 500 picture in a 700 x 500 room takes min(0.5,
    // 1) = 0.5 and becomes 700 x 250; a small picture is enlarged the same way.
    const double factor = std::min(room.width() / picture.width(), room.height() / picture.height());
    return QRectF(room.topLeft(), picture * factor);
}

void DrawDiagramPicture(TBarrierDiagram &diagram, TGraphElements &graph, TDiagramScale &scale)
{
    const QSize size = PlaceDiagramPicture(diagram, scale);
    // Checked before any memory is taken.
    if (!PictureWithinLimits(size))
        throw EBitmapTooLarge();
    const QSize workSize = size.expandedTo(QSize(1, 1));
    QImage work;
    // A fresh picture of many megapixels costs more in page faults than drawing it; the last
    // picture's memory serves again when nothing else holds it (the drawing fills it all).
    const bool reused = DiagramBitmap.isDetached() && DiagramBitmap.size() == workSize
        && DiagramBitmap.format() == QImage::Format_RGB32 && !size.isEmpty();
    // Moving leaves DiagramBitmap null while drawing runs.
    if (reused)
        work = std::move(DiagramBitmap);
    else
        work = QImage(workSize, QImage::Format_RGB32);
    if (work.isNull())
        throw EBitmapTooLarge();
    work.setDotsPerMeterX(kDotsPerMeter);
    work.setDotsPerMeterY(kDotsPerMeter);
    if (size.isEmpty())
        work.fill(Qt::white); // the drawing fills only the diagram's own extent
    try {
        TCanvas canvas(&work);
        graph.DrawElements(canvas, scale);
    } catch (...) {
        // On a throw, reused memory goes back to DiagramBitmap so it is not left null; a fresh
        // image is simply dropped.
        if (reused)
            DiagramBitmap = std::move(work);
        throw;
    }
    // 24 and 32 bits hold the drawn colours unchanged: the 32-bit image is kept as it is (the
    // files written from it are the same), which saves a pass over a picture of many megapixels.
    if (PixelFormatForDepth(ColorDepth) >= 24) {
        DiagramBitmap = std::move(work);
        return;
    }
    // A null result means the conversion could not allocate its image.
    QImage reduced = ReduceToDepth(work, ColorDepth);
    if (reduced.isNull())
        throw EBitmapTooLarge();
    DiagramBitmap = std::move(reduced);
}

QString ProposedPictureFileName(const QString &projectName, const QString &diagramName)
{
    // For "a.bar.bar" the extension is ".bar" and its first occurrence is at 1, so the name is cut
    // to "a", giving "a_" plus the diagram's name.
    const qsizetype dot = projectName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : projectName.mid(dot);
    // An empty extension is found at once, so a name without one contributes nothing.
    const qsizetype cut = projectName.indexOf(extension);
    return projectName.left(cut < 0 ? projectName.size() : cut) + QLatin1Char('_') + diagramName;
}

QImage WhiteAsTransparent(const QImage &picture)
{
    // Converted to ARGB32 so every pixel has an alpha channel. Only the colour bits are compared,
    // and a white pixel becomes 0, fully transparent.
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < result.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == (white & 0x00FFFFFF))
                line[x] = 0;
    }
    return result;
}

bool SavePicture(const QImage &picture, const QString &fileName)
{
    // Endings are matched without regard to case; ".tra.png" is tested inside the ".png" branch
    // because it also ends in ".png".
    const QString lower = fileName.toLower();
    const char *format = nullptr;
    QImage out = picture;
    if (lower.endsWith(QLatin1String(".bmp"))) {
        format = "BMP";
    } else if (lower.endsWith(QLatin1String(".png"))) {
        format = "PNG";
        if (lower.endsWith(QLatin1String(".tra.png"))) {
            // Palette images keep their depth. Every entry whose colour is white becomes 0, so
            // each pixel using it turns transparent.
            if (picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Mono) {
                // Keep the depth: only the palette's white entry becomes transparent.
                if (picture.format() == QImage::Format_Mono)
                    out = picture.convertToFormat(QImage::Format_Indexed8);
                QList<QRgb> table = out.colorTable();
                for (QRgb &entry : table)
                    if ((entry & 0x00FFFFFF) == 0x00FFFFFF)
                        entry = 0;
                out.setColorTable(table);
            } else {
                out = WhiteAsTransparent(picture);
            }
        }
    } else {
        // An unknown ending returns before any encoding, so nothing is written.
        return false;
    }
    // The file is encoded into memory first, so an encoding failure throws before the file is
    // touched.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!out.save(&buffer, format))
            throw EFileError(QStringLiteral("Cannot write the picture %1: the picture cannot be encoded as %2")
                                 .arg(fileName, QLatin1String(format)));
    }
    writePictureFile(fileName, bytes);
    return true;
}

namespace {

/// The extent of the vector picture at scale's zoom; throws when a side is too long.
QSize vectorPictureSize(TBarrierDiagram &diagram, TDiagramScale &scale)
{
    // The same placement order as PlaceDiagramPicture, at scale's zoom.
    diagram.GetGraphSize();
    scale.UseGraphSize(diagram);
    const QSize size = scale.canvasExtent().expandedTo(QSize(1, 1));
    if (size.width() > MaxVectorPictureSide || size.height() > MaxVectorPictureSide)
        throw EVantrixError(QStringLiteral("The picture would be %1 x %2 pixels at this zoom, more than the %3 a "
                                           "side of an SVG or PDF picture can have; choose a lower zoom.")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(MaxVectorPictureSide));
    return size;
}

QByteArray svgBytes(TGraphElements &graph, TDiagramScale &scale, const QString &title, QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // Size and view box are equal, so one SVG unit is one canvas pixel.
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(96);
    generator.setTitle(title);
    TCanvas canvas(&generator);
    graph.DrawElements(canvas, scale);
    return bytes;
}

} // namespace

QByteArray DiagramSvg(TBarrierDiagram &diagram, TGraphElements &graph, TDiagramScale &scale, QSize *size)
{
    const QSize extent = vectorPictureSize(diagram, scale);
    if (size)
        *size = extent;
    return svgBytes(graph, scale, diagram.Name(), extent);
}

bool SaveDiagramVector(TBarrierDiagram &diagram, TGraphElements &graph, TDiagramScale &scale, const QString &fileName)
{
    const QString lower = fileName.toLower();
    // Only ".svg" and ".pdf" pass; any other ending returns false before anything is placed or
    // drawn.
    const bool svg = lower.endsWith(QLatin1String(".svg"));
    if (!svg && !lower.endsWith(QLatin1String(".pdf")))
        return false;
    if (svg) {
        writePictureFile(fileName, DiagramSvg(diagram, graph, scale));
        return true;
    }
    const QSize size = vectorPictureSize(diagram, scale);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(96);
        // The pixels become points at 96 dpi. For example, 960 x 480 pixels makes a page of 720 x
        // 360 points.
        writer.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96.0, size.height() * 72.0 / 96.0), QPageSize::Point));
        // With no margins, the drawing's origin is the page's corner.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(diagram.Name());
        TCanvas canvas(&writer);
        graph.DrawElements(canvas, scale);
    }
    writePictureFile(fileName, bytes);
    return true;
}
