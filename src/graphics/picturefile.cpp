// Pictures of any size the view shows, drawn and written in bands.
#include "graphics/picturefile.h"

#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "graphics/pngencoder.h"
#include "support/environment.h"
#include "support/mathtools.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// 96 dots per inch, as the whole pictures say.
constexpr int kDotsPerMeter = 3780;

QString pictureSizeText(QSize size, double zoom)
{
    // The zoom is a factor, so 1.5 reads as 150 %.
    return QStringLiteral("The picture of this diagram at %1 % would be %2 x %3 pixels")
        .arg(QString::number(roundToInt(zoom * 100)), QString::number(size.width()), QString::number(size.height()));
}

void putLE32(char *at, quint32 value)
{
    // Four bytes, least significant first, at any alignment inside the header.
    qToLittleEndian(value, at);
}

// A 24-bit BMP as the whole-picture writer makes it: rows from the bottom up, each padded to four bytes.
QByteArray bmpHeader(QSize size, quint32 rowBytes)
{
    // 54 bytes: the 14-byte file header and the 40-byte info header; the fields left zero include
    // compression, so the rows are plain uncompressed pixels.
    QByteArray header(54, '\0');
    char *h = header.data();
    const quint32 imageBytes = rowBytes * quint32(size.height());
    h[0] = 'B';
    h[1] = 'M';
    // File size is header plus rows: width 10 pads to 32 bytes a row, so height 5 gives 54 + 160 =
    // 214.
    putLE32(h + 2, 54 + imageBytes);
    putLE32(h + 10, 54);
    putLE32(h + 14, 40);
    putLE32(h + 18, quint32(size.width()));
    // A positive height means, in BMP, rows stored from the bottom up.
    putLE32(h + 22, quint32(size.height()));
    qToLittleEndian(quint16(1), h + 26);
    qToLittleEndian(quint16(24), h + 28);
    putLE32(h + 34, imageBytes);
    putLE32(h + 38, kDotsPerMeter);
    putLE32(h + 42, kDotsPerMeter);
    return header;
}

bool whiteAsTransparentRow(const uchar *from, uchar *to, int width)
{
    const auto *in = reinterpret_cast<const QRgb *>(from);
    auto *out = reinterpret_cast<QRgb *>(to);
    for (int x = 0; x < width; ++x)
        out[x] = (in[x] & 0x00FFFFFF) == 0x00FFFFFF ? 0 : (in[x] | 0xFF000000);
    return true;
}

void writePngInBands(TGraphElements &graph, const TDiagramScale &scale, QSize size, bool transparent,
                     const FileChunkWriter &write, const ProgressCallback &progress, qint64 bandBytes)
{
    // ARGB32 only when white is to become transparent.
    TPngEncoder png(write, size, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32, kDotsPerMeter,
                    kDotsPerMeter);
    // A failed write passes on as it is (the safe writer knows why); the encoder's own failure is named.
    const auto encode = [](const auto &step) {
        try {
            step();
        } catch (const EFileError &) {
            throw;
        } catch (const EVantrixError &) {
            throw EFileError(QStringLiteral("the picture cannot be encoded as PNG"));
        }
    };
    // Reused across bands; reallocated only when a band's size differs, as a shorter last band
    // does.
    QImage converted;
    DrawDiagramBands(
        graph, scale, size,
        [&](const QImage &band, int) {
            const QImage *source = &band;
            if (transparent) {
                if (converted.size() != band.size())
                    converted = QImage(band.size(), QImage::Format_ARGB32);
                for (int y = 0; y < band.height(); ++y)
                    whiteAsTransparentRow(band.constScanLine(y), converted.scanLine(y), band.width());
                source = &converted;
            }
            encode([&] { png.WriteRows(*source); });
        },
        false, progress, bandBytes);
    // Finish only after every band has been written.
    encode([&] { png.Finish(); });
}

void writeBmpInBands(TGraphElements &graph, const TDiagramScale &scale, QSize size, const FileChunkWriter &write,
                     const ProgressCallback &progress, qint64 bandBytes, bool &failed)
{
    // Each row is 3 bytes a pixel rounded up to a multiple of four: width 10 gives 30, rounded to
    // 32.
    const quint32 rowBytes = (quint32(size.width()) * 3 + 3) & ~quint32(3);
    const QByteArray header = bmpHeader(size, rowBytes);
    // A failed header write is reported through failed, with nothing drawn.
    if (!write(header.constData(), header.size())) {
        failed = true;
        return;
    }
    QByteArray rows;
    // bottomUp is true: bands come last first and each band's rows are reversed below, so the file
    // runs from the picture's bottom row up.
    DrawDiagramBands(
        graph, scale, size,
        [&](const QImage &band, int) {
            if (failed)
                return;
            rows.resize(qsizetype(rowBytes) * band.height());
            // Zero fill leaves the padding bytes zero.
            rows.fill('\0');
            // The band's last row comes first in the file.
            for (int y = band.height() - 1, out = 0; y >= 0; --y, ++out) {
                const auto *in = reinterpret_cast<const QRgb *>(band.constScanLine(y));
                auto *to = reinterpret_cast<uchar *>(rows.data()) + qsizetype(out) * rowBytes;
                for (int x = 0; x < band.width(); ++x) {
                    // BMP stores each pixel as blue, green, red.
                    to[3 * x] = uchar(qBlue(in[x]));
                    to[3 * x + 1] = uchar(qGreen(in[x]));
                    to[3 * x + 2] = uchar(qRed(in[x]));
                }
            }
            // An empty EFileError stops DrawDiagramBands at once; SaveDiagramPicture turns it into
            // failed.
            if (!write(rows.constData(), rows.size()))
                throw EFileError(QString());
        },
        true, progress, bandBytes);
}

} // namespace

void DrawDiagramBands(TGraphElements &graph, const TDiagramScale &scale, QSize size, const PictureBandTaker &take,
                      bool bottomUp, const ProgressCallback &progress, qint64 bandBytes)
{
    // An empty size draws nothing and reports no progress.
    if (size.isEmpty())
        return;
    const qint64 rowBytes = qint64(size.width()) * 4;
    // Rows per band from the byte budget at four bytes a pixel, at least 1 and at most the height
    // and MaxPictureSide; that upper bound is at least 1 since the size is not empty. Width 1000
    // and bandBytes 4000000 give 1000 rows, so height 2500 makes three bands with tops 0, 1000,
    // 2000 and 1000, 1000, 500 rows.
    const int bandRows = int(std::clamp<qint64>(bandBytes / rowBytes, 1, std::min(size.height(), MaxPictureSide)));
    QImage band;
    QImage tile;
    const int bands = (size.height() + bandRows - 1) / bandRows;
    for (int i = 0; i < bands; ++i) {
        // Bottom-up hands the bands over last first: 2, 1, 0 in that example.
        const int index = bottomUp ? bands - 1 - i : i;
        const int top = index * bandRows;
        const int rows = std::min(bandRows, size.height() - top);
        // Progress counts bands handed over, not their place, so the value passed rises in either
        // order.
        ReportProgress(progress, qint64(i) * bandRows, size.height());
        if (size.width() <= MaxPictureSide) {
            DrawDiagramRect(graph, scale, QRect(0, top, size.width(), rows), band);
        } else {
            // Wider than the raster engine draws: side by side in tiles.
            if (band.size() != QSize(size.width(), rows))
                band = QImage(size.width(), rows, QImage::Format_RGB32);
            if (band.isNull())
                throw EBitmapTooLarge();
            // Columns of at most MaxPictureSide, each copied into the band at byte offset left *
            // 4.
            for (int left = 0; left < size.width(); left += MaxPictureSide) {
                const int columns = std::min(MaxPictureSide, size.width() - left);
                DrawDiagramRect(graph, scale, QRect(left, top, columns, rows), tile);
                for (int y = 0; y < rows; ++y)
                    std::memcpy(band.scanLine(y) + qsizetype(left) * 4, tile.constScanLine(y), size_t(columns) * 4);
            }
        }
        // take gets the band and its top row in picture coordinates.
        take(band, top);
    }
    ReportProgress(progress, size.height(), size.height());
}

QImage DrawWholeDiagramPicture(TBarrierDiagram &diagram, TGraphElements &graph, TDiagramScale &scale,
                               qint64 maxPixels, const ProgressCallback &progress)
{
    // At least 1 x 1 pixel.
    const QSize size = PlaceDiagramPicture(diagram, scale).expandedTo(QSize(1, 1));
    // Checked before allocating; the 64-bit product cannot overflow.
    if (qint64(size.width()) * size.height() > maxPixels)
        throw EBitmapTooLarge();
    QImage whole(size, QImage::Format_RGB32);
    // A null image means the allocation failed, reported as too large as well.
    if (whole.isNull())
        throw EBitmapTooLarge();
    whole.setDotsPerMeterX(kDotsPerMeter);
    whole.setDotsPerMeterY(kDotsPerMeter);
    DrawDiagramBands(
        graph, scale, size,
        [&](const QImage &band, int top) {
            // Each band row is copied to its place in the whole picture.
            for (int y = 0; y < band.height(); ++y)
                std::memcpy(whole.scanLine(top + y), band.constScanLine(y), size_t(band.bytesPerLine()));
        },
        false, progress);
    return whole;
}

bool SaveDiagramPicture(TBarrierDiagram &diagram, TGraphElements &graph, TDiagramScale &scale, const QString &fileName,
                        const ProgressCallback &progress, PictureBands bands)
{
    const PictureFormat *format = PictureFormatOf(fileName);
    // Unknown or vector formats are not written here; false tells the caller.
    if (!format || format->vector)
        return false;
    const bool bmp = qstrcmp(format->encoder, "BMP") == 0;
    const QSize size = PlaceDiagramPicture(diagram, scale).expandedTo(QSize(1, 1));
    const qint64 pixels = qint64(size.width()) * size.height();
    // Over the file limit: an error naming the size and zoom.
    if (pixels > MaxFilePicturePixels)
        throw EVantrixError(PictureFileTooLargeText(size, scale.PixelPerAbsUnit()));
    // Small enough to draw whole: drawn into DiagramBitmap and saved from there.
    if (pixels <= bands.wholePixels && PictureWithinLimits(size)) {
        DrawDiagramPicture(diagram, graph, scale);
        return SavePicture(DiagramBitmap, fileName);
    }
    const bool transparent = format->whiteTransparent;
    bool failed = false;
    QString reason;
    // A failed write stops the drawing at once (an empty EFileError); the safe writer knows why it failed.
    const bool written = WriteFileAtomically(
        fileName,
        [&](const FileChunkWriter &write) {
            try {
                if (bmp)
                    writeBmpInBands(graph, scale, size, write, progress, bands.bandBytes, failed);
                else
                    writePngInBands(graph, scale, size, transparent, write, progress, bands.bandBytes);
            } catch (const EFileError &error) {
                // A message means the encoder or writer named a reason, rethrown with the file
                // name. An empty one marks a failed write, returned as false from this callback.
                if (!error.message().isEmpty())
                    throw EFileError(QStringLiteral("Cannot write the picture %1: %2").arg(fileName, error.message()));
                failed = true;
            }
            return !failed;
        },
        &reason);
    // The atomic write failed; reason is passed on in the error.
    if (!written)
        throw EFileError(QStringLiteral("Cannot write the picture %1: %2").arg(fileName, reason));
    return true;
}

QString ClipboardTooLargeText(QSize size, double zoom)
{
    // Whole megapixels, any fraction dropped by the integer division.
    return pictureSizeText(size, zoom)
        + QStringLiteral(", more than the clipboard takes (%1 megapixels). Choose a lower zoom, or use Save Graph to "
                         "write it to a file.")
              .arg(MaxClipboardPixels / 1000000);
}

QString PictureFileTooLargeText(QSize size, double zoom)
{
    return pictureSizeText(size, zoom)
        + QStringLiteral(", more than a PNG or BMP file takes (one gigapixel). Choose a lower zoom, or save it as SVG "
                         "or PDF, which have no such limit.");
}
