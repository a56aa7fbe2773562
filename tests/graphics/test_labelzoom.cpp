// Labels keep their words at every zoom: the lines a diagram's texts are broken into at 100 % are
// the lines at any higher zoom, and a lower zoom shows no word that 100 % does not.
#include "graphics/canvas.h"
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "model/project.h"
#include "options/options.h"

#include "testsupport.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace {

/// Every text line the drawing writes, in drawing order, as a vector picture keeps them.
QStringList drawnLines(TBarrierDiagram &diagram, double zoom)
{
    TGraphElements graph(&diagram);
    TDiagramScale scale;
    scale.SetPixelPerAbsUnit(zoom);
    const QSize size = PlaceDiagramPicture(diagram, scale).expandedTo(QSize(1, 1));
    QByteArray svg;
    {
        QBuffer buffer(&svg);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        TCanvas canvas(&generator);
        graph.DrawElements(canvas, scale);
    }
    QStringList lines;
    const QRegularExpression text(QStringLiteral("<text[^>]*>([^<]*)</text>"));
    for (const QRegularExpressionMatch &match : text.globalMatch(QString::fromUtf8(svg)))
        lines << QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText().trimmed();
    return lines;
}

QStringList wordsOf(const QStringList &lines)
{
    QStringList words;
    for (const QString &line : lines)
        words << line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    words.sort();
    return words;
}

TEST(LabelZoom, TheWordsAndLinesOf100PercentAtEveryZoom)
{
    const TOpenedProject opened = OpenProjectWithOptions(QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx"));
    ASSERT_TRUE(opened.Project);
    TBarrierDiagram &diagram = *opened.Project->GetDiagram(0);
    const QStringList at100 = drawnLines(diagram, 1);
    // The barrier's name takes two lines at 100 %, both whole.
    const qsizetype first = at100.indexOf(S("Pressure relief"));
    ASSERT_GE(first, 0) << at100.join(S(" | ")).toStdString();
    ASSERT_EQ(at100.value(first + 1), S("valve PSV-101"));

    const QStringList words100 = wordsOf(at100);
    for (const int percent : {25, 50, 75, 90, 110, 125, 150, 200, 250, 300, 400, 800}) {
        const QStringList lines = drawnLines(diagram, percent / 100.0);
        if (percent > 100) {
            EXPECT_EQ(lines, at100) << percent << " %";
            continue;
        }
        // Fewer words may show below 100 %, never more nor others.
        QStringList rest = words100;
        for (const QString &word : wordsOf(lines))
            EXPECT_TRUE(rest.removeOne(word)) << percent << " %: \"" << word.toStdString() << "\" is not shown at 100 %";
    }
}

} // namespace
