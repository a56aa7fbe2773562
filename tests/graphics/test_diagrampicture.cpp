/*
 * Tests picture export: the file name proposed from a project and a diagram name, saving a raster
 * image by its file ending, reducing colour depth, and the picture-format table checked against
 * the writers that serve it. Two tests draw into the global DiagramBitmap through
 * DrawDiagramPicture. One checks that an oversized drawing is refused and the old picture kept.
 * The other checks that a redraw paints into the existing memory only when no other QImage shares
 * it.
 */
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "appearance/graphicsoptions.h"
#include "model/project.h"
#include "model/projectfile.h"
#include "options/options.h"

#include "testsupport.h"

#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

// The rows show that ".vtlx" and ".xml" are cut from the project name, ".vtlx" twice for
// "x.vtlx.vtlx", while other dots stay ("a.b"). "No Project" leaves nothing before the underscore.
TEST(DiagramPicture, ProposedFileNames)
{
    struct Row
    {
        const char *project;
        const char *diagram;
        const char *expected;
    };
    for (const Row &row : {Row{"plant.vtlx", "Fire", "plant_Fire"}, Row{"plant.xml", "A b", "plant_A b"},
                           Row{"No Project", "D", "_D"}, Row{"a.b.vtlx", "D", "a.b_D"},
                           Row{"x.vtlx.vtlx", "D", "x_D"}}) {
        // Streaming the project name names the failing row in the test output.
        EXPECT_EQ(ProposedPictureFileName(S(row.project), S(row.diagram)), S(row.expected)) << row.project;
    }
}

// SavePicture picks the writer from the file ending. A ".TRA.png" ending makes white transparent
// and keeps other colours opaque. An ending it cannot write returns false, but a path it cannot
// write to throws.
TEST(DiagramPicture, SavesByEnding)
{
    const QString folder = MakeTempFolder(S("picture_save"));
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(3, 3, qRgb(255, 0, 0));

    // Pixel (0, 0) is white, so alpha 255 shows a plain ".png" keeps white opaque.
    EXPECT_TRUE(SavePicture(picture, folder + S("/x.png")));
    QImage opaque(folder + S("/x.png"));
    EXPECT_EQ(qAlpha(opaque.pixel(0, 0)), 255);

    EXPECT_TRUE(SavePicture(picture, folder + S("/x.TRA.png")));
    QImage transparent(folder + S("/x.TRA.png"));
    ASSERT_TRUE(transparent.hasAlphaChannel());
    // The white corner turns fully transparent, while the red pixel at (3, 3) stays opaque.
    EXPECT_EQ(qAlpha(transparent.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(transparent.pixel(3, 3)), 255);

    EXPECT_TRUE(SavePicture(picture, folder + S("/x.bmp")));
    // QImageReader::format inspects the file's content, so this proves BMP data was written and
    // not only a ".bmp" name.
    EXPECT_EQ(QImageReader(folder + S("/x.bmp")).format(), QByteArray("bmp"));

    // A refused ending must leave no file behind, not even an empty one.
    EXPECT_FALSE(SavePicture(picture, folder + S("/x.jpg")));
    EXPECT_FALSE(QFile::exists(folder + S("/x.jpg")));
    // A file where the folder should be: the picture cannot be written.
    QFile blocker(folder + S("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder part of the path is an ordinary file, so the write fails and SavePicture reports
    // it by throwing EFileError.
    EXPECT_THROW(SavePicture(picture, folder + S("/blocker/x.png")), EFileError);
}

// Each row pairs a requested colour depth with the QImage depth it yields: 4 and 12 bits come out
// as 8-bit images, and 15 bits as a 16-bit image.
TEST(DiagramPicture, ColourDepthsGiveTheirFormats)
{
    QImage drawn(8, 8, QImage::Format_RGB32);
    drawn.fill(qRgb(200, 30, 30));
    struct Row
    {
        int bits;
        int depth;
    };
    for (const Row &row : {Row{1, 1}, Row{4, 8}, Row{8, 8}, Row{12, 8}, Row{15, 16}, Row{16, 16}, Row{24, 24}, Row{32, 32}}) {
        const QImage reduced = ReduceToDepth(drawn, row.bits);
        EXPECT_EQ(reduced.depth(), row.depth) << row.bits;
    }
    // Four bits: at most sixteen colours.
    EXPECT_LE(ReduceToDepth(drawn, 4).colorCount(), 16);
}

// At 40 pixels per unit the plant diagram is refused with EBitmapTooLarge. DiagramBitmap keeps the
// size drawn at 1 pixel per unit, so a failed redraw leaves the earlier picture in place.
TEST(DiagramPicture, TooLargeIsRefusedAndKeepsThePreviousPicture)
{
    const TOpenedProject opened = LoadProjectFile(QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx"));
    TBarrierDiagram *diagram = opened.Project->GetDiagram(0);
    TGraphElements graph(diagram);
    TDiagramScale scale;
    scale.SetPixelPerAbsUnit(1);
    DrawDiagramPicture(*diagram, graph, scale);
    const QSize normal = DiagramBitmap.size();
    // A wide first picture keeps the later size comparison from passing trivially on an empty
    // image.
    EXPECT_GT(normal.width(), 100);
    scale.SetPixelPerAbsUnit(40);
    EXPECT_THROW(DrawDiagramPicture(*diagram, graph, scale), EBitmapTooLarge);
    EXPECT_EQ(DiagramBitmap.size(), normal);
}

// A redraw paints into the last picture's memory only when nothing else holds that picture: a copy
// kept by the window stays as it was.
TEST(DiagramPicture, ARedrawReusesThePictureOnlyWhenNothingElseHoldsIt)
{
    const TOpenedProject opened = LoadProjectFile(QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx"));
    TBarrierDiagram *diagram = opened.Project->GetDiagram(0);
    TGraphElements graph(diagram);
    TDiagramScale scale;
    scale.SetPixelPerAbsUnit(1);
    DrawDiagramPicture(*diagram, graph, scale);
    // copy() detaches a deep copy, so later drawings cannot change this reference result.
    const QImage fresh = DiagramBitmap.copy();

    // Another picture in the same memory, so a later drawing must paint over all of it.
    DiagramBitmap.fill(Qt::red);
    // This assignment shares DiagramBitmap's data, as a window holding the picture would. The next
    // drawing must therefore detach into new memory and leave shown red.
    const QImage shown = DiagramBitmap;
    DrawDiagramPicture(*diagram, graph, scale);
    EXPECT_NE(DiagramBitmap.constBits(), shown.constBits());
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(DiagramBitmap, fresh);

    // After the first redraw only DiagramBitmap holds its new memory, so this drawing may paint in
    // place.
    DiagramBitmap.fill(Qt::red);
    const uchar *memory = DiagramBitmap.constBits();
    const qint64 key = DiagramBitmap.cacheKey();
    DrawDiagramPicture(*diagram, graph, scale);
    EXPECT_EQ(DiagramBitmap.constBits(), memory);
    EXPECT_NE(DiagramBitmap.cacheKey(), key); // the window sees a new drawing
    // Equal to the fresh drawing although the memory was red: the redraw covers every pixel.
    EXPECT_EQ(DiagramBitmap, fresh);
}

} // namespace

// The table must give every row an ending, a dialog filter and an encoder. Endings must be
// lowercase, begin with a dot and not repeat. Vector rows are written only by SaveDiagramVector
// and raster rows only by SavePicture.
TEST(DiagramPicture, EveryFormatOfTheTableIsWrittenByItsWriter)
{
    const QString folder = MakeTempFolder(S("picture_formats"));
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    TOpenedProject opened = OpenProjectWithOptions(QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx"));
    ASSERT_TRUE(opened.Loaded);
    TBarrierDiagram &diagram = *opened.Project->GetDiagram(0);
    TGraphElements graph(&diagram);
    TDiagramScale scale;

    QStringList endings;
    for (const PictureFormat &format : PictureFormats()) {
        ASSERT_TRUE(format.ending && format.filter && format.encoder);
        // The table stores its strings as UTF-16 arrays, hence fromUtf16.
        const QString ending = QString::fromUtf16(format.ending);
        SCOPED_TRACE(ending.toStdString());
        EXPECT_TRUE(ending.startsWith(QLatin1Char('.')) && ending == ending.toLower());
        EXPECT_FALSE(endings.contains(ending));
        endings << ending;
        // The dialog's filter offers the ending; a name with it, in any case, chooses the row.
        EXPECT_TRUE(QString::fromUtf16(format.filter).endsWith(S("(*") + ending + S(")")));
        // Uppercasing the ending and putting "a.b" before it shows the lookup ignores case and
        // looks only at the final ending.
        EXPECT_EQ(PictureFormatOf(S("a.b") + ending.toUpper()), &format);

        const QString file = folder + S("/picture") + ending;
        // A vector row is checked by content: a PDF file starts with "%PDF", and any other vector
        // row must contain an "<svg" element.
        if (format.vector) {
            EXPECT_FALSE(SavePicture(picture, file));
            ASSERT_TRUE(SaveDiagramVector(diagram, graph, scale, file));
            const QByteArray written = ReadWholeFile(file);
            EXPECT_TRUE(format.encoder == QByteArray("PDF") ? written.startsWith("%PDF") : written.contains("<svg"));
        } else {
            EXPECT_FALSE(SaveDiagramVector(diagram, graph, scale, file));
            ASSERT_TRUE(SavePicture(picture, file));
            // The detected content format must equal the row's encoder name in lowercase.
            EXPECT_EQ(QImageReader(file).format(), QByteArray(format.encoder).toLower());
            // Exactly the rows marked whiteTransparent give files with an alpha channel.
            EXPECT_EQ(QImage(file).hasAlphaChannel(), format.whiteTransparent);
        }
    }
    EXPECT_EQ(PictureFormatOf(S("x.jpg")), nullptr);
    // "png" without its dot finds no row: an ending must start with the dot.
    EXPECT_EQ(PictureFormatOf(S("png")), nullptr);
    // The text joins all endings but the last with ", " and adds the last after " or ". For
    // endings a, b and c it reads "a, b or c".
    EXPECT_EQ(PictureEndingsText(), endings.mid(0, endings.size() - 1).join(S(", ")) + S(" or ") + endings.last());
}
