/*
 * Checks the PNG encoder against Qt's own PNG writer. One drawn picture is converted into each
 * pixel format, encoded either by EncodePng or by a TPngEncoder fed in row bands, read back
 * through Qt's PNG loader and compared pixel for pixel with the file Qt saves itself. Further
 * tests cover a palette with a transparent entry, the refusal of bands that do not match the
 * announced size or format, the output size against Qt's file, and a writer callback that receives
 * the file in pieces and ends encoding by refusing one.
 */
#include "graphics/pngencoder.h"
#include "support/errors.h"

#include "testsupport.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

/// A drawn picture with lines, text, areas and every colour depth's trouble: runs of white,
/// odd widths, colours that differ in one bit.
QImage drawnPicture(QImage::Format format, QSize size = QSize(301, 97))
{
    // Everything is drawn in ARGB32 and converted only at the end, so every format starts from the
    // same pixels.
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRect(10, 10, 120, 50);
    painter.setBrush(QColor(200, 230, 255));
    painter.drawEllipse(QPoint(200, 45), 60, 30);
    painter.setPen(QColor(1, 2, 3));
    painter.drawText(QRect(15, 15, 110, 40), Qt::AlignCenter, S("Pump trips"));
    // The strip at the right differs from white by one bit of blue, and the half-transparent block
    // at the bottom left gives the formats with alpha something to keep.
    painter.fillRect(270, 0, 31, 97, QColor(255, 255, 254));
    painter.fillRect(0, 80, 40, 17, QColor(10, 20, 30, 128));
    painter.end();
    // The format tests expect exactly these values back from the encoded file, so the encoder must
    // carry the resolution through.
    picture.setDotsPerMeterX(3780);
    picture.setDotsPerMeterY(3780);
    // Threshold dithering maps each pixel to one colour without spreading error to its neighbours,
    // so the palette and one-bit pictures have no dither noise.
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono)
        return picture.convertToFormat(format, Qt::ThresholdDither);
    return picture.convertToFormat(format);
}

// A failed load leaves the image null, which the callers check with isNull.
QImage readBack(const QByteArray &bytes)
{
    QImage image;
    image.loadFromData(bytes, "PNG");
    return image;
}

// The reference goes through the same loader as the encoder's bytes, so any difference lies in the
// files and not in the reading.
QImage savedByQt(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return readBack(bytes);
}

} // namespace

TEST(PngEncoder, EveryPictureFormatReadsBackAsQtsOwnFileDoes)
{
    const QImage::Format formats[] = {QImage::Format_RGB888, QImage::Format_RGB32,     QImage::Format_ARGB32,
                                      QImage::Format_Indexed8, QImage::Format_Mono,   QImage::Format_RGB16,
                                      QImage::Format_RGB555, QImage::Format_ARGB32_Premultiplied};
    for (const QImage::Format format : formats) {
        SCOPED_TRACE(int(format));
        const QImage picture = drawnPicture(format);
        const QImage ours = readBack(EncodePng(picture));
        ASSERT_FALSE(ours.isNull());
        // Both sides are converted to ARGB32 because the loader may choose another format for each
        // file; only the pixels are compared.
        EXPECT_EQ(ours.convertToFormat(QImage::Format_ARGB32),
                  savedByQt(picture).convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(ours.dotsPerMeterX(), 3780);
        EXPECT_EQ(ours.dotsPerMeterY(), 3780);
    }
}

TEST(PngEncoder, APaletteWithTransparentWhiteKeepsIt)
{
    QImage picture = drawnPicture(QImage::Format_Indexed8);
    QList<QRgb> table = picture.colorTable();
    // Every white entry, whatever its alpha, becomes 0, which is fully transparent black; pixel
    // (0, 0) lies in the white background, so its alpha must read back as 0.
    for (QRgb &entry : table)
        if ((entry & 0x00FFFFFF) == 0x00FFFFFF)
            entry = 0;
    picture.setColorTable(table);
    const QImage ours = readBack(EncodePng(picture));
    EXPECT_EQ(qAlpha(ours.pixel(0, 0)), 0);
    EXPECT_EQ(ours.convertToFormat(QImage::Format_ARGB32), picture.convertToFormat(QImage::Format_ARGB32));
}

TEST(PngEncoder, BandsMakeTheSameFileAsTheWholePicture)
{
    const QImage picture = drawnPicture(QImage::Format_RGB888);
    TPngEncoder encoder(picture.size(), picture.format(), 3780, 3780);
    // With 97 rows the bands hold 40, 40 and 17 rows, and the min keeps the last band inside the
    // picture.
    for (int top = 0; top < picture.height(); top += 40)
        encoder.WriteRows(picture.copy(0, top, picture.width(), std::min(40, picture.height() - top)));
    // Finish on an encoder built without a writer returns the whole file, which must match the
    // single EncodePng call byte for byte.
    EXPECT_EQ(encoder.Finish(), EncodePng(picture));
}

TEST(PngEncoder, BandsThatDoNotFitAndMissingRowsAreRefused)
{
    const QImage picture = drawnPicture(QImage::Format_RGB888);
    // Each misuse throws EVantrixError: a band narrower than the announced width, a band in
    // another format, 97 rows sent where 10 were announced, Finish after 10 of 97 rows, and a
    // width of zero in the constructor.
    TPngEncoder wrongWidth(picture.size(), picture.format(), 0, 0);
    EXPECT_THROW(wrongWidth.WriteRows(picture.copy(0, 0, 10, 10)), EVantrixError);
    TPngEncoder wrongFormat(picture.size(), picture.format(), 0, 0);
    EXPECT_THROW(wrongFormat.WriteRows(picture.convertToFormat(QImage::Format_RGB32)), EVantrixError);
    TPngEncoder tooMany(QSize(picture.width(), 10), picture.format(), 0, 0);
    EXPECT_THROW(tooMany.WriteRows(picture), EVantrixError);
    TPngEncoder missing(picture.size(), picture.format(), 0, 0);
    missing.WriteRows(picture.copy(0, 0, picture.width(), 10));
    EXPECT_THROW(missing.Finish(), EVantrixError);
    EXPECT_THROW(TPngEncoder(QSize(0, 5), picture.format(), 0, 0), EVantrixError);
}

TEST(PngEncoder, ADrawnDiagramIsNoLargerThanAThirdMoreThanQtsFile)
{
    const QImage picture = drawnPicture(QImage::Format_RGB888, QSize(2400, 900));
    QByteArray qt;
    QBuffer buffer(&qt);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Integer arithmetic sets the limit at 13/10 of Qt's size; for example, 10000 bytes from Qt
    // allow at most 13000.
    EXPECT_LE(EncodePng(picture).size(), qt.size() * 13 / 10);
}

TEST(PngEncoder, AWriterGetsTheFileInPiecesAndARefusedPieceEndsIt)
{
    const QImage picture = drawnPicture(QImage::Format_RGB32);
    QByteArray pieces;
    int calls = 0;
    TPngEncoder encoder(
        [&](const char *data, qint64 size) {
            pieces.append(data, qsizetype(size));
            ++calls;
            return true;
        },
        picture.size(), picture.format(), 3780, 3780);
    encoder.WriteRows(picture);
    // Once a writer takes the bytes, Finish returns an empty array, and the pieces joined in order
    // must form the same file as EncodePng.
    EXPECT_TRUE(encoder.Finish().isEmpty());
    EXPECT_EQ(pieces, EncodePng(picture));
    // More than one call is needed so the loop below also refuses pieces after the first.
    ASSERT_GT(calls, 1);
    // Whichever piece is refused, nothing more is written and the failure carries no message:
    // the writer knows why.
    for (int refused = 0; refused < calls; ++refused) {
        SCOPED_TRACE(refused);
        int written = 0;
        // The writer returns false only on call number refused, counting from 0. For refused = 2,
        // calls 0 and 1 succeed and call 2 fails, leaving written at 3.
        TPngEncoder failing([&](const char *, qint64) { return written++ != refused; }, picture.size(),
                            picture.format(), 3780, 3780);
        try {
            failing.WriteRows(picture);
            failing.Finish();
            ADD_FAILURE() << "no failure";
        } catch (const EFileError &error) {
            EXPECT_TRUE(error.message().isEmpty());
        }
        // written equal to refused + 1 proves that no call followed the refused one.
        EXPECT_EQ(written, refused + 1);
    }
}
