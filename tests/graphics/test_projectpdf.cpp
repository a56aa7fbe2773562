// The whole project as one PDF: a page per diagram, each page as large as its diagram needs and
// turned where the diagram is wider than high, the printed title on each, texts kept as text.
#include "graphics/projectpdf.h"
#include "model/project.h"
#include "model/projectfile.h"
#include "support/errors.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <QImage>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace {

/// The pages' sizes in points, in document order, as their media boxes give them.
std::vector<QSizeF> pageSizes(const QByteArray &pdf)
{
    std::vector<QSizeF> sizes;
    const QRegularExpression box(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])"));
    for (const QRegularExpressionMatch &match : box.globalMatch(QString::fromLatin1(pdf)))
        sizes.emplace_back(match.captured(1).toDouble(), match.captured(2).toDouble());
    return sizes;
}

/// The text of one page (from 1) as pdftotext reads it; a null string when it is not installed.
QString pageText(const QString &fileName, int page)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool, {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                         QStringLiteral("-enc"), QStringLiteral("UTF-8"), fileName, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("(pdftotext failed)");
    // Words of one line may be spaced out; the checks look for single words and whole titles.
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

TEST(ProjectPdfPage, SmallestPageThatHoldsThePicture)
{
    const struct
    {
        QSizeF picture;
        QPageSize::PageSizeId size;
        bool landscape;
        bool scaled;
    } cases[] = {
        {{300, 400}, QPageSize::A4, false, false},
        {{400, 300}, QPageSize::A4, true, false},
        {{0, 0}, QPageSize::A4, false, false},
        {{500, 1000}, QPageSize::A3, false, false},   // too high for A4
        {{1600, 1000}, QPageSize::A2, true, false},
        {{3000, 2000}, QPageSize::A0, true, false},
        {{60000, 300}, QPageSize::A0, true, true},    // larger than any page: shrunk onto A0
    };
    for (const auto &row : cases) {
        const ProjectPdfPage page = ChooseProjectPdfPage(row.picture, 14);
        EXPECT_EQ(page.size.id(), row.size) << row.picture.width() << "x" << row.picture.height();
        EXPECT_EQ(page.landscape, row.landscape) << row.picture.width() << "x" << row.picture.height();
        EXPECT_EQ(page.scale < 1, row.scaled) << row.picture.width() << "x" << row.picture.height();
        if (row.scaled)
            EXPECT_LE(row.picture.width() * page.scale, QPageSize(QPageSize::A0).size(QPageSize::Point).height());
    }
}

TEST(ProjectPdf, OnePagePerDiagramWithItsTitle)
{
    const TOpenedProject opened = LoadProjectFile(TestDataPath(S("shell/pdf_pages.vtlx")));
    ASSERT_EQ(opened.Project->Count(), 3);
    const QString file = MakeTempFolder(S("projectpdf")) + S("/all.pdf");
    SaveProjectPdf(*opened.Project, S("pages.vtlx"), file);
    const QByteArray pdf = ReadWholeFile(file);
    ASSERT_TRUE(pdf.startsWith("%PDF"));

    const std::vector<QSizeF> sizes = pageSizes(pdf);
    ASSERT_EQ(sizes.size(), 3u);
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    const QSizeF a3 = QPageSize(QPageSize::A3).size(QPageSize::Point);
    const QSizeF a0 = QPageSize(QPageSize::A0).size(QPageSize::Point);
    EXPECT_NEAR(sizes[0].width(), a4.height(), 1); // wide: turned
    EXPECT_NEAR(sizes[0].height(), a4.width(), 1);
    EXPECT_NEAR(sizes[1].width(), a3.width(), 1); // tall: upright, and too high for A4
    EXPECT_NEAR(sizes[1].height(), a3.height(), 1);
    EXPECT_NEAR(sizes[2].width(), a0.height(), 1);
    EXPECT_NEAR(sizes[2].height(), a0.width(), 1);

    const QString first = pageText(file, 1);
    if (first.isNull())
        GTEST_SKIP() << "pdftotext is not installed: the page texts are not checked";
    // The names are text in the document, markup characters and all.
    EXPECT_TRUE(first.contains(S("Vantrel - pages.vtlx - Wide <one>"))) << first.toStdString();
    EXPECT_TRUE(first.contains(S("Gas"))) << first.toStdString();
    EXPECT_TRUE(first.contains(S("<b>&"))) << first.toStdString();
    const QString second = pageText(file, 2);
    EXPECT_TRUE(second.contains(S("Vantrel - pages.vtlx - Tall"))) << second.toStdString();
    EXPECT_TRUE(second.contains(S("bottom"))) << second.toStdString();
    EXPECT_FALSE(second.contains(S("Gas"))) << second.toStdString();
    const QString third = pageText(file, 3);
    EXPECT_TRUE(third.contains(S("Vantrel - pages.vtlx - Huge"))) << third.toStdString();
}

/// The median over the inked columns of a page region of how many pixels of ink each holds: the
/// width of the lines that run across it. -1 when pdftoppm is not installed.
double lineWidthOnPage(const QString &fileName, const QRect &region, int dpi)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty())
        return -1;
    const QString out = QFileInfo(fileName).absolutePath() + S("/region");
    QProcess process;
    process.start(tool, {S("-r"), QString::number(dpi), S("-f"), S("1"), S("-l"), S("1"), S("-x"), QString::number(region.x()),
                         S("-y"), QString::number(region.y()), S("-W"), QString::number(region.width()), S("-H"),
                         QString::number(region.height()), S("-gray"), S("-singlefile"), fileName, out});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -2;
    const QImage page = QImage(out + S(".pgm")).convertToFormat(QImage::Format_Grayscale8);
    std::vector<double> inks;
    for (int x = 0; x < page.width(); ++x) {
        double ink = 0;
        for (int y = 0; y < page.height(); ++y)
            ink += (255 - page.constScanLine(y)[x]) / 255.0;
        if (ink > 0.3)
            inks.push_back(ink);
    }
    if (inks.empty())
        return 0;
    std::sort(inks.begin(), inks.end());
    return inks[inks.size() / 2];
}

TEST(ProjectPdf, APictureLargerThanA0ShrinksWithItsPens)
{
    const TOpenedProject opened = LoadProjectFile(TestDataPath(S("graphics/long_chain.vtlx")));
    const QString file = MakeTempFolder(S("projectpdf-a0")) + S("/long.pdf");
    SaveProjectPdf(*opened.Project, S("long.vtlx"), file);
    ASSERT_EQ(pageSizes(ReadWholeFile(file)).size(), 1u);
    // At 300 dpi a pen of one picture pixel left unscaled would be three pixels wide; shrunk with the
    // picture to a twentieth, it is a hairline.
    const double width = lineWidthOnPage(file, QRect(150, 200, 2000, 400), 300);
    if (width == -1)
        GTEST_SKIP() << "pdftoppm is not installed: the page is not looked at";
    EXPECT_GT(width, 0.3);
    EXPECT_LT(width, 2);
}

TEST(ProjectPdf, CancelledByItsProgressWritesNothing)
{
    const TOpenedProject opened = LoadProjectFile(TestDataPath(S("shell/pdf_pages.vtlx")));
    const QString file = MakeTempFolder(S("projectpdf-cancel")) + S("/all.pdf");
    std::vector<qint64> seen;
    const auto stopAtSecond = [&](const ProgressStep &step) {
        seen.push_back(step.Done);
        EXPECT_EQ(step.Total, 3);
        return step.Done < 1;
    };
    EXPECT_THROW(SaveProjectPdf(*opened.Project, S("pages.vtlx"), file, stopAtSecond), EWorkCancelled);
    EXPECT_EQ(seen, (std::vector<qint64>{0, 1}));
    EXPECT_FALSE(QFile::exists(file));
    // Let run, it hears of every diagram and of the end.
    seen.clear();
    SaveProjectPdf(*opened.Project, S("pages.vtlx"), file, [&](const ProgressStep &step) {
        seen.push_back(step.Done);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<qint64>{0, 1, 2, 3}));
    EXPECT_TRUE(QFile::exists(file));
}

TEST(ProjectPdf, RefusesAProjectWithoutDiagramsAndKeepsTheOldFileOnFailure)
{
    TBarrierProject empty;
    EXPECT_THROW(ProjectPdf(empty, S("empty.vtlx")), EVantrixError);

    const TOpenedProject opened = LoadProjectFile(TestDataPath(S("shell/pdf_pages.vtlx")));
    const QString folder = MakeTempFolder(S("projectpdf-blocked"));
    // A folder where the file should go: refused, the folder stays.
    const QString target = folder + S("/taken.pdf");
    ASSERT_TRUE(QDir().mkpath(target));
    EXPECT_THROW(SaveProjectPdf(*opened.Project, S("pages.vtlx"), target), EFileError);
    EXPECT_TRUE(QFileInfo(target).isDir());
}

} // namespace
