/*
 * Builds risk evaluation tables with BuildRiskEvaluationTable and checks their grid texts, fills,
 * units, captions, column widths and the workbook written from them. chainProjectFile writes a
 * project of chained diagrams to a temporary file for OpenProjectWithOptions; the other tests open
 * the shared analysis fixture or use an empty TBarrierProject. Some tests change global state
 * first (RiskMatrixCells, MatrixColorsConseq, term texts), which the builder reads when it runs,
 * so the order of setting and building matters.
 */
#include "analysis/riskevaluation.h"
#include "appearance/graphicsoptions.h"
#include "model/projectfile.h"
#include "quantification/quantification.h"
#include "quantification/riskmatrix.h"
#include "settings/terms.h"
#include "support/messages.h"

#include "analysisfixture.h"

#include <QFile>

namespace {

/// A project of count diagrams, each an initial event, a barrier, its critical event, a barrier
/// and a consequence.
QString chainProjectFile(int count)
{
    // Each n adds three conditions and one diagram whose two barriers of PFD 0.1 lead from Start
    // to Top to End; the frequencies follow the chain, 1E-3 times 0.1 giving the 1E-4 of Top.
    QString conditions, diagrams;
    for (int n = 1; n <= count; ++n) {
        const QString i = QString::number(n);
        // arg fills every %1 in the fragment, so all names of one diagram share its number.
        conditions += S("<Condition Name=\"Start %1\" ExpectedFreq=\"1E-3\" EventOrCondition=\"Event\" TypeOf=\"Initial\"/>"
                        "<Condition Name=\"Top %1\" ExpectedFreq=\"1E-4\" EventOrCondition=\"Event\" TypeOf=\"Intermediate\"/>"
                        "<Condition Name=\"End %1\" ExpectedFreq=\"1E-5\" EventOrCondition=\"Event\" TypeOf=\"Consequence\"/>")
                          .arg(i);
        diagrams += S("<BarrierDiagram Name=\"D%1\"><DiagramBarriers>"
                      "<Barrier Name=\"B%1a\" PFD=\"0.1\"><AbsPos X=\"100\" Y=\"0\"/><DemandCondition Name=\"Start %1\"/>"
                      "<ConditionOnFailure Name=\"Top %1\"/></Barrier>"
                      "<Barrier Name=\"B%1b\" PFD=\"0.1\"><AbsPos X=\"300\" Y=\"0\"/><DemandCondition Name=\"Top %1\"/>"
                      "<ConditionOnFailure Name=\"End %1\"/></Barrier></DiagramBarriers>"
                      "<InitialConditions><ConditionReference Name=\"Start %1\"><AbsPos X=\"0\" Y=\"0\"/></ConditionReference></InitialConditions>"
                      "<IntermediateConditions><ConditionReference Name=\"Top %1\"><AbsPos X=\"200\" Y=\"0\"/></ConditionReference></IntermediateConditions>"
                      "<CriticalEvent Name=\"Top %1\"/>"
                      "<Consequences><ConditionReference Name=\"End %1\"><AbsPos X=\"400\" Y=\"0\"/></ConditionReference></Consequences>"
                      "</BarrierDiagram>")
                        .arg(i);
    }
    const QString file = MakeTempFolder(S("risk-chain")) + S("/chain.vtlx");
    QFile out(file);
    // EXPECT rather than ASSERT, since gtest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    // The QFile closes when out leaves scope at the return, so the whole file is on disk before
    // the caller opens it.
    out.write((S("<?xml version=\"1.0\" encoding=\"UTF-8\"?><BarrierProject Name=\"Chain\"><AllConditions>") + conditions
               + S("</AllConditions><BarrierDiagrams>") + diagrams + S("</BarrierDiagrams></BarrierProject>"))
                  .toUtf8());
    return file;
}

} // namespace

TEST(RiskEvaluation, EveryCriticalEventOfEveryDiagramIsListed)
{
    TOpenedProject opened = OpenProjectWithOptions(chainProjectFile(8));
    ASSERT_TRUE(opened.Loaded);
    const AnalysisTable table = BuildRiskEvaluationTable(*opened.Project, coCritical);
    // Eight diagrams give eight critical-event rows plus the heading.
    EXPECT_EQ(table.rows.size(), 9u);
    EXPECT_EQ(table.gridRowCount, 9);
    EXPECT_EQ(GridRowTexts(table, 0), (QStringList{S("Barrier Diagram"), S("Critical Event"), S("Prob./Expected Freq."),
                                                   S("(Unit)"), S("Severity")}));
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(table.gridCell(n, 0).displayText(), S("D%1").arg(n));
        EXPECT_EQ(table.gridCell(n, 1).displayText(), S("Top %1").arg(n));
        // Critical events are left without a fill, unlike the consequences in the next test.
        EXPECT_FALSE(table.gridCell(n, 1).fill.has_value());
    }
    EXPECT_EQ(RiskEvaluationCaption(coCritical), S("Risk Evaluation: Critical Events"));
    EXPECT_EQ(RiskEvaluationCaption(coConsequence), S("Risk Evaluation: Consequences"));
}

TEST(RiskEvaluation, ConsequencesInTheirMatrixColours)
{
    TOpenedProject opened = OpenAnalysisFixture();
    ASSERT_TRUE(opened.Loaded);
    const AnalysisTable table = BuildRiskEvaluationTable(*opened.Project, coConsequence);
    // Six consequences (one of them in both diagrams) and the heading.
    EXPECT_EQ(table.gridRowCount, 7);
    // The expected fill of rows 1 to 6, in the order the fixture yields them.
    const std::vector<TColor> fills = {clMatrixNotDefined, 0xFFFFFF, clMatrixNotDefined, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    for (int row = 1; row <= 6; ++row) {
        const TableCell &name = table.gridCell(row, 1);
        ASSERT_TRUE(name.fill.has_value()) << row;
        EXPECT_EQ(*name.fill, fills[std::size_t(row - 1)]) << row;
        EXPECT_FALSE(name.textColor.has_value());
    }
    // The value with six digits; an undetermined consequence has no unit, the next row its own.
    EXPECT_EQ(table.gridCell(1, 2).displayText(), S("4.38"));
    // Row 5 has no unit and row 4 no severity, while row 5 shows Minor.
    EXPECT_EQ(table.gridCell(5, 3).displayText(), S(""));
    EXPECT_EQ(table.gridCell(6, 3).displayText(), S("Expected Frequency of Occurrence per Year"));
    EXPECT_EQ(table.gridCell(4, 4).displayText(), S(""));
    EXPECT_EQ(table.gridCell(5, 4).displayText(), S("Minor"));
}

TEST(RiskEvaluation, WithoutAMatrixTheColourOptionGoesOffQuietly)
{
    TOpenedProject opened = OpenAnalysisFixture();
    ASSERT_TRUE(opened.Loaded);
    // With no matrix cells the builder switches the colour option off without a message, and row 1
    // falls back to white instead of the clMatrixNotDefined it has when the matrix is present.
    RiskMatrixCells.clear();
    MatrixColorsConseq = true;
    MessageRecorder messages;
    const AnalysisTable table = BuildRiskEvaluationTable(*opened.Project, coConsequence);
    EXPECT_FALSE(MatrixColorsConseq);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(*table.gridCell(1, 1).fill, 0xFFFFFF);
}

TEST(RiskEvaluation, EmptyProjectShowsHeadingsAndSixEmptyRows)
{
    TBarrierProject project;
    const AnalysisTable table = BuildRiskEvaluationTable(project, coConsequence);
    // No data rows, yet the grid keeps its heading and six blank rows, and the five column widths
    // stay fixed.
    EXPECT_EQ(table.dataRowCount(), 0);
    EXPECT_EQ(table.gridRowCount, 7);
    EXPECT_EQ(table.gridColumnWidths, (std::vector<int>{129, 130, 128, 91, 85}));
}

TEST(RiskEvaluation, HeadingsAndSheetFollowTheTerms)
{
    // Terms are looked up when the table is built, so headings and sheet name follow the changed
    // texts; SafeWorksheetName then turns the ":", "[" and "]" of "Risk: [review]" into "_".
    SetTermText(TermIndexOfNative(S("Consequence")), S("Outcome"));
    SetTermText(TermIndexOfNative(S("Risk Evaluation")), S("Risk: [review]"));
    TBarrierProject project;
    const AnalysisTable table = BuildRiskEvaluationTable(project, coConsequence);
    EXPECT_EQ(table.gridCell(0, 1).displayText(), S("Outcome"));
    EXPECT_EQ(table.worksheetName, S("Risk: [review]"));
    EXPECT_EQ(SafeWorksheetName(table.worksheetName), S("Risk_ _review_"));
}

TEST(RiskEvaluation, WorkbookHoldsNumbersAndNameColours)
{
    TOpenedProject opened = OpenAnalysisFixture();
    ASSERT_TRUE(opened.Loaded);
    const std::optional<XlsxWorkbook> workbook =
        WrittenWorkbook(BuildRiskEvaluationTable(*opened.Project, coConsequence), S("risk-workbook"));
    ASSERT_TRUE(workbook);
    EXPECT_EQ(workbook->sheetName, S("Risk Evaluation"));
    EXPECT_EQ(workbook->text(S("B1")), S("Consequence"));
    // Columns A to E carry the heading fill A6CAF0, G1 is bold without a fill and nothing is
    // written from H1 on.
    for (const QString &address : {S("A1"), S("E1")}) {
        EXPECT_TRUE(workbook->style(address).bold);
        EXPECT_EQ(workbook->style(address).fill, S("A6CAF0"));
    }
    EXPECT_TRUE(workbook->style(S("G1")).bold);
    EXPECT_TRUE(workbook->style(S("G1")).fill.isEmpty());
    EXPECT_FALSE(workbook->has(S("H1")));
    for (int column = 1; column <= 7; ++column)
        EXPECT_NEAR(workbook->columnWidth(column), 25.71, 0.01) << column;
    // Of the two columns checked, only column 5 wraps.
    EXPECT_TRUE(workbook->columnStyle(5).wrap);
    EXPECT_FALSE(workbook->columnStyle(6).wrap);

    // C2 is a number cell, not text, whose value reads back as 4.38.
    EXPECT_TRUE(workbook->cell(S("C2")).isNumber());
    EXPECT_EQ(workbook->text(S("C2")), S("4.38"));
    EXPECT_EQ(workbook->text(S("C4")), S("1.752"));
    // B2 holds row 1's clMatrixNotDefined as 800080 and B3 white, while the diagram column A has
    // no fill.
    EXPECT_EQ(workbook->style(S("B2")).fill, S("800080"));
    EXPECT_EQ(workbook->style(S("B3")).fill, S("FFFFFF"));
    EXPECT_TRUE(workbook->style(S("A2")).fill.isEmpty());
    EXPECT_EQ(workbook->text(S("A7")), S("Tank"));
    // Six data rows end at A7, so A8 does not exist.
    EXPECT_FALSE(workbook->has(S("A8")));
}
