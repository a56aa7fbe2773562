#pragma once

#include "support/progress.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class TBarrierDiagram;
class TDiagramScale;
class TGraphElements;

/// Most pixels of a picture written to a PNG or BMP file; larger ones are drawn and written in
/// bands, so memory stays small whatever the size.
inline constexpr qint64 MaxFilePicturePixels = qint64(1) << 30;
/// Most pixels of a picture put on the clipboard, which holds a picture whole.
inline constexpr qint64 MaxClipboardPixels = qint64(100) * 1000 * 1000;
/// Up to this many pixels a picture file is made from the whole picture at once, as it always
/// was; beyond, in bands.
inline constexpr qint64 WholePictureFilePixels = qint64(16) * 1024 * 1024;
/// Memory of one band of a picture drawn in bands.
inline constexpr qint64 PictureBandBytes = qint64(32) * 1024 * 1024;

/// Takes one band of a picture: rows top .. top + band.height() - 1, 32 bits a pixel.
using PictureBandTaker = std::function<void(const QImage &band, int top)>;

/// Draws the whole picture of the placed graph (PlaceDiagramPicture first), of that size, in bands
/// of at most bandBytes from the top down (or from the bottom up), each in the colours ColorDepth
/// allows, and hands each to take. Progress counts rows.
void DrawDiagramBands(TGraphElements &graph, const TDiagramScale &scale, QSize size, const PictureBandTaker &take,
                      bool bottomUp = false, const ProgressCallback &progress = {},
                      qint64 bandBytes = PictureBandBytes);

/// The whole picture of the diagram at scale's zoom as one 32-bit image, also when it is larger
/// than the raster engine draws at once. Throws EBitmapTooLarge beyond maxPixels.
QImage DrawWholeDiagramPicture(TBarrierDiagram &diagram, TGraphElements &graph, TDiagramScale &scale,
                               qint64 maxPixels, const ProgressCallback &progress = {});

/// Writes the diagram's picture at scale's zoom as fileName's ending asks (".png", ".tra.png" with
/// white transparent, ".bmp"), up to MaxFilePicturePixels: small pictures whole, large ones in
/// bands. False for any other ending (nothing written). Throws EBitmapTooLarge, EFileError, or
/// EWorkCancelled when progress asks to stop (the old file then stays as it was).
struct PictureBands
{
    qint64 wholePixels = WholePictureFilePixels;
    qint64 bandBytes = PictureBandBytes;
};
bool SaveDiagramPicture(TBarrierDiagram &diagram, TGraphElements &graph, TDiagramScale &scale,
                        const QString &fileName, const ProgressCallback &progress = {}, PictureBands bands = {});

/// The message for a picture too large for the clipboard (it names Save Graph) or for a file.
QString ClipboardTooLargeText(QSize size, double zoom);
QString PictureFileTooLargeText(QSize size, double zoom);
