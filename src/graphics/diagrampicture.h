#pragma once

#include "support/errors.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class TBarrierDiagram;
class TDiagramScale;
class TGraphElements;

/// A picture larger than this many pixels is refused: the 32-bit work image and its reduced copy
/// then stay below 512 MB together.
inline constexpr qint64 MaxPicturePixels = qint64(64) * 1024 * 1024;
/// Longest side the raster engine draws.
inline constexpr int MaxPictureSide = 32767;
/// Longest side of an SVG or PDF picture: canvas coordinates are ints, and below this they stay
/// far from the ends of the int range whatever sizes the options add to them.
inline constexpr int MaxVectorPictureSide = 1 << 24;

/// The picture at this zoom would exceed the limits above; the message is the user's text.
class EBitmapTooLarge : public EVantrixError
{
public:
    EBitmapTooLarge() : EVantrixError(QStringLiteral("The Bitmap is too large")) {}
};

/// The last drawn diagram, at the current zoom and colour depth.
extern QImage DiagramBitmap;

/// The image format that holds a picture of that many bits per pixel (see PixelFormatForDepth).
QImage::Format ImageFormatForDepth(int bits);

/// Reduces a drawn 32-bit image to the colours the depth allows, in the depth's own format.
QImage ReduceToDepth(const QImage &drawn, int bits);

/// Extent, scale and drawing: the graph of the diagram drawn into DiagramBitmap at scale's zoom
/// and ColorDepth. Throws EBitmapTooLarge (DiagramBitmap keeps its previous content).
void DrawDiagramPicture(TBarrierDiagram &diagram, TGraphElements &graph, TDiagramScale &scale);

/// False when a whole picture of that size would exceed the limits above.
bool PictureWithinLimits(QSize size);

/// Extent and scale of the diagram at scale's zoom; the size in pixels of its whole picture.
QSize PlaceDiagramPicture(TBarrierDiagram &diagram, TDiagramScale &scale);

/// The part rect (canvas pixels) of the picture that DrawDiagramPicture would make, drawn into
/// picture as a 32-bit image of rect's size (its memory reused when it can be), in the colours
/// ColorDepth allows. Every element is placed as for the whole picture; only what shows in rect is
/// painted, so the cost follows rect, not the zoom. Call PlaceDiagramPicture first.
void DrawDiagramRect(TGraphElements &graph, const TDiagramScale &scale, const QRect &rect, QImage &picture);

/// Where a picture of that size goes on a printed page whose printable area is page, below the
/// title's box: scaled to fit, proportions kept, its top left corner at (40, 120) or, when the
/// title reaches lower, just below the title. Empty when nothing fits.
QRectF PrintedPictureRect(QSizeF picture, const QRectF &page, const QRectF &title);

/// The project's name cut before the first occurrence of its own extension, "_" and the diagram's name.
QString ProposedPictureFileName(const QString &projectName, const QString &diagramName);

/// Writes the picture as the file name's ending asks: ".bmp", ".png", ".tra.png" (white
/// transparent). False for any other ending (nothing written); throws EFileError when writing fails.
bool SavePicture(const QImage &picture, const QString &fileName);

/// Draws the diagram as a vector file, ".svg" or ".pdf", with the same drawing code, one diagram
/// unit per point at scale's zoom. False for any other ending; throws EFileError when writing fails.
bool SaveDiagramVector(TBarrierDiagram &diagram, TGraphElements &graph, TDiagramScale &scale,
                       const QString &fileName);

/// The diagram as an SVG document drawn as SaveDiagramVector draws it; size (when given) gets its
/// extent in pixels. Throws when a side would be too long.
QByteArray DiagramSvg(TBarrierDiagram &diagram, TGraphElements &graph, TDiagramScale &scale, QSize *size = nullptr);

/// The picture with every white pixel transparent.
QImage WhiteAsTransparent(const QImage &picture);
