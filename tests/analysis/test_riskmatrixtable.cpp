/*
 * Checks when a risk matrix can be shown and how BuildRiskMatrixTable lays it out: frequency
 * classes down the rows, severity classes across the columns, each cell filled by the code
 * MatrixColorString gives it and holding the names of the consequences placed there. The tests set
 * the class lists, colour string and quantification globals directly or take them from the fixture
 * before building. FillRiskMatrixYellow and ColorRiskMatrixCells recolour an already built table,
 * and the last test checks the workbook written from one.
 */
#include "analysis/riskmatrixtable.h"
#include "appearance/colortools.h"
#include "model/projectfile.h"
#include "quantification/quantification.h"
#include "quantification/riskmatrix.h"
#include "support/messages.h"

#include "analysisfixture.h"

namespace {

/// The fill of every matrix cell, row by row.
std::vector<std::vector<TColor>> matrixFills(const AnalysisTable &table)
{
    // One inner vector per matrix row, starting at RiskMatrixFirstRow and RiskMatrixFirstColumn so
    // heading rows and columns are left out; a cell with no fill becomes -1.
    std::vector<std::vector<TColor>> fills;
    for (int row = RiskMatrixFirstRow; row < int(table.rows.size()); ++row) {
        fills.emplace_back();
        for (int column = RiskMatrixFirstColumn; column < table.gridColumnCount(); ++column)
            fills.back().push_back(table.cell(row, column).fill.value_or(-1));
    }
    return fills;
}

} // namespace

TEST(RiskMatrixTable, NeedsSeveritiesAndTwoFrequencyClasses)
{
    // Severities are checked first, so with none the severity message wins whatever the frequency
    // classes hold; a single class is not enough, two ending with "0" are.
    SeverityList.clear();
    EXPECT_EQ(RiskMatrixUnavailableReason(), S("No Severity classes defined, go to: Consequences tab"));
    SeverityList = QStringList{S("Low")};
    FrequencyClassList = QStringList{S("1E-3")};
    EXPECT_EQ(RiskMatrixUnavailableReason(), S("No Frequency classes defined, fill list in Risk Matrix tab"));
    FrequencyClassList = QStringList{S("1E-3"), S("0")};
    EXPECT_TRUE(RiskMatrixUnavailableReason().isEmpty());
}

TEST(RiskMatrixTable, CellsTakeTheColoursOfTheirCodes)
{
    TOpenedProject opened = OpenAnalysisFixture();
    ASSERT_TRUE(opened.Loaded);
    const AnalysisTable table = BuildRiskMatrixTable(opened.Project.get(), true);
    EXPECT_EQ(table.worksheetName, S("Risk Matrix"));
    EXPECT_EQ(table.gridColumnWidths, (std::vector<int>{200, 250, 64, 64}));
    // A heading row plus three frequency classes.
    EXPECT_EQ(table.gridRowCount, 4);
    // "120341": Minor 1 2 0, Major 3 4 1 down the three classes.
    const TColor white = 0xFFFFFF;
    // Read against "120341", code 0 gives white, 1 clMatrixGreen, 2 clMatrixYellow, 3 clMatrixRed
    // and 4 clMatrixNotDefined.
    EXPECT_EQ(matrixFills(table), (std::vector<std::vector<TColor>>{{clMatrixGreen, clMatrixRed},
                                                                    {clMatrixYellow, clMatrixNotDefined},
                                                                    {white, clMatrixGreen}}));
    // Text on the dark clMatrixNotDefined fill takes its contrast colour; on white it stays black.
    EXPECT_EQ(table.cell(2, 3).textColor, ContrastTextColor(clMatrixNotDefined));
    EXPECT_EQ(table.cell(3, 2).textColor, clBlack);
    // Placed by severity (letter case ignored) and frequency class; names joined on new lines.
    EXPECT_EQ(table.cell(2, 3).text, S("Fire\nflash; \r\nBurn"));
    // Heading cells get no fill.
    EXPECT_TRUE(table.cell(1, 0).fill == std::nullopt && table.cell(0, 2).fill == std::nullopt);
}

TEST(RiskMatrixTable, ColourStringOfTheWrongLengthShowsEveryCellYellow)
{
    TOpenedProject opened = OpenAnalysisFixture();
    ASSERT_TRUE(opened.Loaded);
    // Empty, five and seven characters all differ from the six cells of two severities times three
    // classes; each is met silently with an all-yellow matrix, black text and the names still in
    // place.
    for (const QString &colours : {S(""), S("12034"), S("1203411")}) {
        MatrixColorString = colours;
        MessageRecorder messages;
        const AnalysisTable table = BuildRiskMatrixTable(opened.Project.get(), true);
        EXPECT_EQ(messages.count(), 0) << colours.toStdString();
        for (const std::vector<TColor> &row : matrixFills(table))
            for (TColor fill : row)
                EXPECT_EQ(fill, clMatrixYellow) << colours.toStdString();
        EXPECT_EQ(table.cell(2, 3).textColor, clBlack);
        EXPECT_EQ(table.cell(2, 3).text, S("Fire\nflash; \r\nBurn"));
    }
}

TEST(RiskMatrixTable, FillWholeMatrixYellowEmptiesTheCells)
{
    TOpenedProject opened = OpenAnalysisFixture();
    ASSERT_TRUE(opened.Loaded);
    AnalysisTable table = BuildRiskMatrixTable(opened.Project.get(), true);
    // Matrix cells lose their names, while the class names in column 0 stay.
    FillRiskMatrixYellow(table);
    for (const std::vector<TColor> &row : matrixFills(table))
        for (TColor fill : row)
            EXPECT_EQ(fill, clMatrixYellow);
    EXPECT_TRUE(table.cell(2, 3).text.isEmpty());
    EXPECT_EQ(table.cell(2, 0).text, S("Sometimes"));
    // Colouring again restores the codes' colours but not the names.
    ColorRiskMatrixCells(table);
    EXPECT_EQ(*table.cell(2, 3).fill, clMatrixNotDefined);
    EXPECT_TRUE(table.cell(2, 3).text.isEmpty());
}

TEST(RiskMatrixTable, ClassesGainTheirTerminalZeroAndNamesMayRunShort)
{
    // Only two classes are given; building the table appends the terminal "0" to the global
    // FrequencyClassList itself.
    SeverityList = QStringList{S("Low"), S("High")};
    FrequencyClassList = QStringList{S("1E-3"), S("1E-6")};
    FrequencyClassNames = QStringList{S("Often")};
    MatrixColorString = S("123123");
    // Per-hour quantification changes the unit heading.
    EventQuantification = evqFreqHour;
    // Without a project no consequences are placed, so the matrix cells stay empty.
    const AnalysisTable table = BuildRiskMatrixTable(nullptr, false);
    EXPECT_EQ(FrequencyClassList, (QStringList{S("1E-3"), S("1E-6"), S("0")}));
    EXPECT_EQ(GridRowTexts(table, 0), (QStringList{S(""), S("Expected Frequency of Occurrence per Hour"), S("Low"), S("High")}));
    // The first row reads "More likely than" its own class, each further row "Less likely than"
    // the class above; with one class name the later rows have none.
    EXPECT_EQ(GridRowTexts(table, 1), (QStringList{S("Often"), S("More likely than: 0.001"), S(""), S("")}));
    EXPECT_EQ(GridRowTexts(table, 2), (QStringList{S(""), S("Less likely than: 0.001"), S(""), S("")}));
    EXPECT_EQ(GridRowTexts(table, 3), (QStringList{S(""), S("Less likely than: 1E-6"), S(""), S("")}));
    // The string fits the three classes now: Low 1 2 3, High 1 2 3.
    EXPECT_EQ(*table.cell(3, 3).fill, clMatrixRed);
}

TEST(RiskMatrixTable, WorkbookHasWidthsBordersAndColours)
{
    TOpenedProject opened = OpenAnalysisFixture();
    ASSERT_TRUE(opened.Loaded);
    const std::optional<XlsxWorkbook> workbook =
        WrittenWorkbook(BuildRiskMatrixTable(opened.Project.get(), true), S("matrix-workbook"));
    ASSERT_TRUE(workbook);
    EXPECT_EQ(workbook->sheetName, S("Risk Matrix"));
    // The two label columns are wider than the severity columns, and column 5 has no width set.
    EXPECT_NEAR(workbook->columnWidth(1), 25.71, 0.01);
    EXPECT_NEAR(workbook->columnWidth(2), 25.71, 0.01);
    EXPECT_NEAR(workbook->columnWidth(3), 15.71, 0.01);
    EXPECT_NEAR(workbook->columnWidth(4), 15.71, 0.01);
    EXPECT_EQ(workbook->columnWidth(5), 0);
    for (int column = 1; column <= 4; ++column)
        EXPECT_TRUE(workbook->columnStyle(column).wrap && workbook->columnStyle(column).alignTop);

    EXPECT_TRUE(workbook->has(S("A1")));
    EXPECT_EQ(workbook->text(S("B1")), S("Expected Frequency of Occurrence per Year"));
    EXPECT_EQ(workbook->text(S("C1")), S("Minor"));
    EXPECT_EQ(workbook->text(S("A2")), S("Often"));
    EXPECT_EQ(workbook->text(S("B2")), S("More likely than: 8.76"));
    EXPECT_EQ(workbook->text(S("B4")), S("Less likely than: 0.00876"));
    for (const QString &address : {S("A1"), S("D1")}) {
        EXPECT_TRUE(workbook->style(address).bold);
        EXPECT_EQ(workbook->style(address).fill, S("A6CAF0"));
    }
    // Only the heading row is bold.
    EXPECT_FALSE(workbook->style(S("A2")).bold);
    // Black borders from A1 to the last severity of the last class, nowhere else.
    for (const QString &address : {S("A1"), S("D1"), S("A4"), S("C4"), S("D4")})
        EXPECT_TRUE(workbook->style(address).blackBorders) << address.toStdString();
    EXPECT_FALSE(workbook->has(S("E1")));
    EXPECT_FALSE(workbook->has(S("A5")));

    // The fills of the in-table test as hex: green 50D092, red FF0000, yellow FFFF00,
    // clMatrixNotDefined 800080 and white FFFFFF.
    EXPECT_EQ(workbook->style(S("C2")).fill, S("50D092"));
    EXPECT_EQ(workbook->style(S("D2")).fill, S("FF0000"));
    EXPECT_EQ(workbook->style(S("C3")).fill, S("FFFF00"));
    EXPECT_EQ(workbook->style(S("D3")).fill, S("800080"));
    EXPECT_EQ(workbook->style(S("C4")).fill, S("FFFFFF"));
    // D3 keeps the joined names with their line breaks, while C2 has no consequences and no text.
    EXPECT_EQ(workbook->text(S("D3")), S("Fire\nflash; \r\nBurn"));
    EXPECT_TRUE(workbook->text(S("C2")).isEmpty());
}
