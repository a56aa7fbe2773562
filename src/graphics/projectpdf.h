#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include "support/progress.h"

class QPainter;
class QRect;
class TBarrierDiagram;
class TBarrierProject;

/// The title line of a printed diagram: "Vantrel - <project> - <diagram>".
QString PrintedTitle(const QString &projectName, const QString &diagramName);

/// The page a picture of that many points goes on with its title: the smallest of A4 to A0 that
/// holds it at its own size, landscape when the picture is wider than high; A0 when none does.
/// scale is what the picture must be multiplied by to fit the page (1 when it fits as it is).
struct ProjectPdfPage
{
    QPageSize size;
    bool landscape = false;
    double scale = 1;
};
ProjectPdfPage ChooseProjectPdfPage(QSizeF picturePoints, double titlePoints);

/// Every diagram of the project as one PDF, a page per diagram in the project's order, each with
/// the printed title line above a vector drawing whose texts stay text. A picture larger than any
/// page is shrunk by scaling the painter, so its lines, arrow heads and texts shrink with it.
/// EVantrixError when the project has no diagram; EWorkCancelled when progress (called before
/// each diagram) asks to stop.
QByteArray ProjectPdf(TBarrierProject &project, const QString &projectName, const ProgressCallback &progress = {});

/// ProjectPdf written whole or not at all; EFileError names the file and the reason.
void SaveProjectPdf(TBarrierProject &project, const QString &projectName, const QString &fileName,
                    const ProgressCallback &progress = {});

/// A printed page of a diagram: the title at (40, 20) in the painter's font, and below it the
/// diagram's vector picture fitted to the rest of the page (PrintedPictureRect), drawn at 100 %
/// with the painter scaled, so that it is as sharp as the device allows. page is the printable
/// area in device pixels.
void PaintPrintedDiagram(QPainter &painter, TBarrierDiagram &diagram, const QString &projectName, const QRect &page);

/// True when the diagram's picture is wider than high: it is printed across the page.
bool PrintsAcross(TBarrierDiagram &diagram);
