/*
 * Lays diagrams out on printed pages and in a many-page PDF. Each page has a title in the top left
 * and, below it, the diagram's vector picture at one canvas pixel per unit, shrunk only when the
 * page cannot hold it. ChooseProjectPdfPage picks the paper per diagram. ProjectPdf draws every
 * diagram through one QPainter onto a QPdfWriter in memory, and SaveProjectPdf writes those bytes
 * atomically. PaintPrintedDiagram and PrintsAcross place a diagram the same way for a print
 * device.
 */
#include "graphics/projectpdf.h"

#include "graphics/canvas.h"
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "model/project.h"
#include "support/environment.h"
#include "support/errors.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

// The drawing's own unit: one canvas pixel is 1/96 inch, as on a desktop screen and in the single
// diagram's PDF, so that its fonts come out the same.
constexpr int kDotsPerInch = 96;
// 0.75 points a pixel, so the 36-point margin is 48 device pixels.
constexpr double kPointsPerPixel = 72.0 / kDotsPerInch;
constexpr double kMarginPoints = 36;
// Between the title and the picture.
constexpr double kGapPoints = 12;

QFont titleFont()
{
    // Eleven points. Its measured height at the writer's resolution is what ChooseProjectPdfPage
    // reserves above the picture.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11);
    return font;
}

} // namespace

QString PrintedTitle(const QString &projectName, const QString &diagramName)
{
    return QStringLiteral("Vantrel - ") + projectName + QStringLiteral(" - ") + diagramName;
}

// Tries A4, A3, A2 and A1 in the picture's orientation and returns the first whose room holds the
// picture; the room is the page less a margin on each side, the title and the gap. For example, a
// 700 x 400 point picture with a 15-point title: A4 across is 842 x 595, leaving 770 x 496, so it
// fits on A4 at scale 1.
ProjectPdfPage ChooseProjectPdfPage(QSizeF picturePoints, double titlePoints)
{
    // A square picture counts as upright.
    const bool landscape = picturePoints.width() > picturePoints.height();
    const auto room = [&](QPageSize::PageSizeId id) {
        QSizeF page = QPageSize(id).size(QPageSize::Point);
        if (landscape)
            page.transpose();
        return QSizeF(page.width() - 2 * kMarginPoints, page.height() - 2 * kMarginPoints - titlePoints - kGapPoints);
    };
    for (const QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A3, QPageSize::A2, QPageSize::A1}) {
        const QSizeF space = room(id);
        if (picturePoints.width() <= space.width() && picturePoints.height() <= space.height())
            return {QPageSize(id), landscape, 1};
    }
    // Nothing up to A1 fits, so A0 is used and the picture is shrunk by the tighter of the two
    // ratios; it is never enlarged.
    const QSizeF space = room(QPageSize::A0);
    double scale = 1;
    if (picturePoints.width() > 0)
        scale = std::min(scale, space.width() / picturePoints.width());
    if (picturePoints.height() > 0)
        scale = std::min(scale, space.height() / picturePoints.height());
    // A title taller than A0 makes the room negative; the scale is then clamped to 0 and
    // ProjectPdf leaves that page with its title only.
    return {QPageSize(QPageSize::A0), landscape, std::max(scale, 0.0)};
}

QByteArray ProjectPdf(TBarrierProject &project, const QString &projectName, const ProgressCallback &progress)
{
    if (project.Count() == 0)
        throw EVantrixError(QStringLiteral("The project has no diagram."));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 96 dots an inch, the writer's device pixels are canvas pixels, so the diagram draws
    // unscaled at zoom 1.
    writer.setResolution(kDotsPerInch);
    writer.setTitle(projectName);
    writer.setCreator(QStringLiteral("Vantrix"));
    const QFont font = titleFont();
    // The font height comes in device pixels; multiplied by 0.75 it is in points, as
    // ChooseProjectPdfPage expects.
    const double titlePoints = QFontMetricsF(font, &writer).height() * kPointsPerPixel;

    QPainter painter;
    for (int i = 0; i < project.Count(); ++i) {
        TBarrierDiagram &diagram = *project.GetDiagram(i);
        // Progress is reported before each diagram is laid out and may end the work there.
        ReportProgress(progress, i, project.Count(), diagram.Name());
        TGraphElements graph(&diagram);
        TDiagramScale scale;
        scale.SetPixelPerAbsUnit(1);
        // Placing at one pixel per unit gives the picture's natural size in canvas pixels.
        QSize picture = PlaceDiagramPicture(diagram, scale);
        const ProjectPdfPage page = ChooseProjectPdfPage(QSizeF(picture) * kPointsPerPixel, titlePoints);
        // Zero margins: the margins are kept by hand from kMarginPoints, so all positions are
        // measured on the full sheet.
        writer.setPageLayout(QPageLayout(page.size, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        // The painter begins only after the first page's layout is set; each later page sets its
        // layout before newPage opens it.
        if (i == 0) {
            if (!painter.begin(&writer))
                throw EVantrixError(QStringLiteral("The PDF document could not be started."));
        } else {
            writer.newPage();
        }

        // Margins and gaps are turned from points into device pixels, the unit of writer.width()
        // and of the painter.
        const double margin = kMarginPoints / kPointsPerPixel;
        const QRectF sheet(0, 0, writer.width(), writer.height());
        const QRectF textRoom = sheet.adjusted(margin, margin, -margin, -margin);
        const QString title = PrintedTitle(projectName, diagram.Name());
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        painter.setFont(font);
        painter.setPen(Qt::black);
        // boundingRect gives the wrapped title's real height, which can exceed the single line
        // that was reserved.
        const QRectF titleBox = painter.boundingRect(textRoom, flags, title);
        painter.drawText(titleBox, flags, title);

        // A long title takes more lines than the page was chosen for: the picture shrinks to fit.
        const double top = titleBox.bottom() + kGapPoints / kPointsPerPixel;
        const QRectF room(textRoom.left(), top, textRoom.width(), std::max(0.0, textRoom.bottom() - top));
        // Starts from the page's scale and shrinks further when the title leaves less room, for
        // example a two-line title on a page chosen for one line.
        double zoom = page.scale;
        if (picture.width() > 0)
            zoom = std::min(zoom, room.width() / picture.width());
        if (picture.height() > 0)
            zoom = std::min(zoom, room.height() / picture.height());
        if (zoom <= 0)
            continue; // no room at all: the page keeps its title
        try {
            // Scaled evenly by zoom from the room's top-left corner, so the picture keeps its
            // proportions.
            PaintDiagramScaled(painter, diagram, graph, QRectF(room.topLeft(), QSizeF(picture) * zoom));
        } catch (const EVantrixError &error) {
            // The painter is ended before the error leaves, now naming the diagram.
            painter.end();
            throw EVantrixError(QStringLiteral("Diagram \"%1\": %2").arg(diagram.Name(), error.message()));
        }
    }
    painter.end();
    // A final report of count out of count marks the work as done.
    ReportProgress(progress, project.Count(), project.Count());
    return bytes;
}

void SaveProjectPdf(TBarrierProject &project, const QString &projectName, const QString &fileName,
                    const ProgressCallback &progress)
{
    const QByteArray bytes = ProjectPdf(project, projectName, progress);
    QString reason;
    // Written whole or not at all; the reason comes from WriteFileAtomically.
    if (!WriteFileAtomically(fileName, bytes, &reason))
        throw EFileError(QStringLiteral("Cannot write %1: %2").arg(fileName, reason));
}

void PaintPrintedDiagram(QPainter &painter, TBarrierDiagram &diagram, const QString &projectName, const QRect &page)
{
    const QString title = PrintedTitle(projectName, diagram.Name());
    // The title takes the room its font needs at the device's resolution; the picture goes below.
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    // 40 pixels in from each side and 20 from the top, kept at least 1 x 1 even on a tiny page.
    const QRect titleRoom(40, 20, std::max(1, page.width() - 80), std::max(1, page.height() - 20));
    const QRect titleBox = painter.boundingRect(titleRoom, flags, title);
    painter.drawText(titleBox, flags, title);
    TGraphElements graph(&diagram);
    TDiagramScale scale;
    scale.SetPixelPerAbsUnit(1);
    const QSize picture = PlaceDiagramPicture(diagram, scale);
    // PrintedPictureRect places the picture below the title box; an empty result draws nothing.
    const QRectF target = PrintedPictureRect(picture, QRectF(0, 0, page.width(), page.height()), titleBox);
    if (!target.isEmpty())
        PaintDiagramScaled(painter, diagram, graph, target);
}

bool PrintsAcross(TBarrierDiagram &diagram)
{
    TDiagramScale scale;
    scale.SetPixelPerAbsUnit(1);
    const QSize picture = PlaceDiagramPicture(diagram, scale);
    // Square counts as upright, as in ChooseProjectPdfPage.
    return picture.width() > picture.height();
}
