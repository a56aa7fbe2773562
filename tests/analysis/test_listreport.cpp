/*
 * Tests of the list reports: the table of report kinds with its captions, command names and
 * columns; the tables BuildReportTable makes from the analysis fixture project; headings that
 * follow the terms set with SetTermText; and the workbook written and read back. Where a kind has
 * management factor columns, they follow its own columns as a weight and a rating column per
 * issue, in both grid and workbook. Tests that build a report from the fixture call PrepareReport
 * first where they need it.
 */
#include "analysis/listreport.h"
#include "browser/informationpage.h"
#include "model/project.h"
#include "model/projectfile.h"
#include "settings/terms.h"

#include <QRegularExpression>
#include <QSet>

#include "analysisfixture.h"

namespace {

/// The fixture's listing of the kind as a workbook, read back.
std::optional<XlsxWorkbook> exportedReport(ReportKind kind)
{
    // Each call opens the fixture anew, and the folder is named after the kind's command name, so
    // each kind writes its own file. A failed load has already been reported by
    // OpenAnalysisFixture.
    TOpenedProject opened = OpenAnalysisFixture();
    if (!opened.Loaded)
        return std::nullopt;
    // PrepareReport comes before BuildReportTable, in the same order the golden CSV tests use.
    PrepareReport(*opened.Project, kind);
    return WrittenWorkbook(BuildReportTable(*opened.Project, kind), S("report-") + ReportKindCommandName(kind));
}

} // namespace

TEST(ListReport, KindsHaveCaptionsAndCommandNames)
{
    QStringList captions;
    for (ReportKind kind : AllReportKinds()) {
        captions << ReportKindCaption(kind);
        // Each command name must lead back to its own kind.
        EXPECT_EQ(ReportKindFromCommandName(ReportKindCommandName(kind)), kind);
    }
    EXPECT_EQ(captions, (QStringList{S("Barriers"), S("Generic Barriers"), S("Barrier Types"), S("Common Elements"),
                                     S("Gates"), S("Conditions/Events"), S("Measures"), S("Management Issues"),
                                     S("Diagrams"), S("Event tree branches")}));
    // Command names are lower-case (see the pattern below), so the caption "Barriers" is not one
    // and gives nullopt, as does the empty text.
    EXPECT_EQ(ReportKindFromCommandName(S("Barriers")), std::nullopt);
    EXPECT_EQ(ReportKindFromCommandName(S("")), std::nullopt);
}

TEST(ListReport, EveryKindHasEveryPartOfItsRow)
{
    const std::vector<ReportKindRow> &rows = ReportKindRows();
    // Exactly one row per kind, so ReportKindRowOf can index the vector by the kind's number, and
    // the identity check below proves it returns that very row rather than a copy.
    ASSERT_EQ(int(rows.size()), ReportKindCount);
    QSet<QString> captions;
    QSet<QString> commandNames;
    for (int index = 0; index < int(rows.size()); ++index) {
        const ReportKindRow &row = rows[std::size_t(index)];
        SCOPED_TRACE(index);
        EXPECT_EQ(int(row.kind), index); // the row of a kind is found by its number
        EXPECT_EQ(&ReportKindRowOf(row.kind), &row);
        // caption and commandName are UTF-16 pointers, and listRows must be set for every kind.
        ASSERT_TRUE(row.caption && row.commandName && row.listRows);
        const QString caption = QString::fromUtf16(row.caption);
        const QString commandName = QString::fromUtf16(row.commandName);
        EXPECT_FALSE(caption.isEmpty());
        // Lower-case words joined by single hyphens: "abc-de" passes, while "Abc" or "abc--de"
        // fails.
        EXPECT_TRUE(commandName.contains(QRegularExpression(S("^[a-z]+(-[a-z]+)*$")))) << commandName.toStdString();
        captions.insert(caption);
        commandNames.insert(commandName);
        // Every column has a heading and a workbook width.
        ASSERT_FALSE(row.columns.empty());
        for (const ReportColumn &column : row.columns) {
            ASSERT_TRUE(column.term && column.separator);
            EXPECT_FALSE(QByteArray(column.term).isEmpty());
            // second is optional, but when it is present it must not be empty.
            EXPECT_TRUE(!column.second || !QByteArray(column.second).isEmpty()) << column.term;
            EXPECT_GT(column.width, 0) << column.term;
        }
        EXPECT_EQ(ReportHeadings(row.kind).size(), qsizetype(row.columns.size()));
        EXPECT_GE(row.wrapTo, 0);
        // The row finds its element through columns that the kind has.
        EXPECT_LT(row.lookup.diagramColumn, int(row.columns.size()));
        if (row.lookup.diagramColumn >= 0)
            EXPECT_FALSE(row.lookup.kinds.empty());
    }
    // Equal set and vector sizes mean no two kinds share a caption or a command name.
    EXPECT_EQ(captions.size(), rows.size());
    EXPECT_EQ(commandNames.size(), rows.size());
    // The joined list splits back into one name per kind only because no command name holds ", ".
    EXPECT_EQ(ReportKindCommandNames().split(S(", ")).size(), qsizetype(rows.size()));
}

TEST(ListReport, GateTypeIsTheKindLineOfTheInformationPage)
{
    TOpenedProject opened = OpenAnalysisFixture();
    ASSERT_TRUE(opened.Loaded);
    // Not a term: a terminology that renames the gate types leaves these words alone, on both.
    SetTermText(TermIndexOfNative(S("OR")), S("Any of"));
    SetTermText(TermIndexOfNative(S("AND")), S("All of"));
    const AnalysisTable gates = BuildReportTable(*opened.Project, ReportKind::Gates);
    ASSERT_EQ(gates.dataRowCount(), 2);
    const QStringList expected = {S("AND Gate"), S("OR Gate")};
    // Grid row 0 holds the headings, and rows 1 and 2 the two gates. Column 0 is the gate name,
    // column 1 its diagram and column 2 the type.
    for (int row = 1; row <= 2; ++row) {
        const QString type = gates.gridCell(row, 2).displayText();
        EXPECT_EQ(type, expected.at(row - 1));
        const TBarrierDiagram *diagram = opened.Project->GetFromName(gates.gridCell(row, 1).displayText());
        ASSERT_TRUE(diagram);
        const TAbstractElement *gate = diagram->DiagramBarriers.GetFromName(gates.gridCell(row, 0).displayText());
        ASSERT_TRUE(gate);
        // The information page shows the kind line in italics, and it must equal the report's
        // text.
        EXPECT_TRUE(DisplayInformationHtml(gate, {opened.Project.get(), {}}).contains(S("<i>") + type + S("</i>")))
            << type.toStdString();
    }
}

TEST(ListReport, GridShowsEveryManagementFactorColumnLabelledAsTheWorkbook)
{
    TOpenedProject opened = OpenAnalysisFixture();
    ASSERT_TRUE(opened.Loaded);
    // The fixture's two management issues, one named with a comma and quotes, each give a "name:
    // Weight" and a "name: Rating" heading in the grid.
    const QStringList factorHeadings = {S("Upkeep: Weight"), S("Upkeep: Rating"), S("Training, \"all\": Weight"),
                                        S("Training, \"all\": Rating")};
    for (const ReportKindRow &kind : ReportKindRows()) {
        SCOPED_TRACE(QString::fromUtf16(kind.caption).toStdString());
        const AnalysisTable table = BuildReportTable(*opened.Project, kind.kind);
        const int own = int(kind.columns.size());
        // The grid is never narrower than six columns; a kind with three own columns and factors
        // gets max(6, 3 + 4) = 7.
        if (!kind.factorColumns) {
            EXPECT_EQ(table.gridColumnCount(), 6);
            continue;
        }
        // Two issues: a weight and a rating column each, after the kind's own columns.
        ASSERT_EQ(table.gridColumnCount(), std::max(6, own + 4));
        EXPECT_EQ(GridRowTexts(table, 0).mid(own, 4), factorHeadings);
        EXPECT_EQ(GridRowTexts(table, 0).mid(0, own), ReportHeadings(kind.kind));
        // Every value of the workbook's factor columns shows in the grid, in its row.
        for (int row = 1; row <= table.dataRowCount(); ++row)
            for (int column = own; column < own + 4; ++column)
                EXPECT_EQ(GridRowTexts(table, row).at(column),
                          table.cell(table.rowOfGridRow(row), column).displayText());
    }
}

TEST(ListReport, HeadingsFollowTheTermsInForce)
{
    // Headings are built from the terms in force when ReportHeadings is called, so they show the
    // new names right away.
    SetTermText(TermIndexOfNative(S("Barrier")), S("Safeguard"));
    SetTermText(TermIndexOfNative(S("Barriers")), S("Safeguards"));
    EXPECT_EQ(ReportHeadings(ReportKind::Barriers).first(), S("Safeguard"));
    EXPECT_EQ(ReportHeadings(ReportKind::Measures).at(2), S("Applies to: Safeguards"));
    // The separator between term and second differs per column: ": " for most, " & " here.
    EXPECT_EQ(ReportHeadings(ReportKind::EventTreeBranches).at(3), S("Branches & Probability"));

    // A heading-only table pads its first grid row with empty texts to six columns and keeps two
    // grid rows with no data.
    const AnalysisTable table = ReportHeadingTable(ReportKind::Diagrams);
    EXPECT_EQ(GridRowTexts(table, 0),
              (QStringList{S("Diagram Name"), S("Number of: Safeguards"), S("Number of: Gates"), S("Description"),
                           S(""), S("")}));
    EXPECT_EQ(table.gridRowCount, 2);
    EXPECT_EQ(table.dataRowCount(), 0);
}

TEST(ListReport, PerDiagramKindsKeepARowForEveryOperation)
{
    TOpenedProject opened = OpenAnalysisFixture();
    ASSERT_TRUE(opened.Loaded);
    // Six operations in the two diagrams: two gates listed, the grid as long as the candidates.
    const AnalysisTable gates = BuildReportTable(*opened.Project, ReportKind::Gates);
    EXPECT_EQ(gates.dataRowCount(), 2);
    EXPECT_EQ(gates.gridRowCount, 2 + 6);
    EXPECT_EQ(gates.gridColumnWidths, (std::vector<int>{129, 129, 129, 129, 129, 64}));
    EXPECT_EQ(GridRowTexts(gates, 2),
              (QStringList{S("Either"), S("Reactor"), S("OR Gate"), S("Any path"), S(""), S("")}));
    // Grid rows past the listed gates but within gridRowCount stay blank.
    EXPECT_TRUE(GridRowTexts(gates, 3).join(QString()).isEmpty());

    const AnalysisTable branches = BuildReportTable(*opened.Project, ReportKind::EventTreeBranches);
    EXPECT_EQ(branches.dataRowCount(), 1);
    EXPECT_EQ(branches.gridRowCount, 2 + 6);

    const AnalysisTable measures = BuildReportTable(*opened.Project, ReportKind::Measures);
    EXPECT_EQ(measures.gridRowCount, 2 + 3);
}

TEST(ListReport, ShownNumbersHaveFifteenDigitsInTheUsersLocale)
{
    TOpenedProject opened = OpenAnalysisFixture();
    ASSERT_TRUE(opened.Loaded);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PrepareReport(*opened.Project, ReportKind::Conditions);
    const AnalysisTable conditions = BuildReportTable(*opened.Project, ReportKind::Conditions);
    // The grid shows the value in the German form, and the cell still counts as a number.
    EXPECT_EQ(conditions.gridCell(3, 2).displayText(), S("1,0512"));
    EXPECT_TRUE(conditions.gridCell(3, 2).isNumber());
    const AnalysisTable branches = BuildReportTable(*opened.Project, ReportKind::EventTreeBranches);
    // Branches are joined by "; " and CR LF and closed with ".", and an unnamed branch shows as
    // "(No Name)".
    EXPECT_EQ(branches.gridCell(1, 3).displayText(), S("Ignited: 0,3; \r\n(No Name): 0,6; \r\nLate: 0,1."));
}

TEST(ListReport, EmptyProjectListsOnlyTheHeadings)
{
    TBarrierProject project;
    // With nothing to list, each kind still has two grid rows, and its CSV is the single heading
    // line.
    for (ReportKind kind : AllReportKinds()) {
        const AnalysisTable table = BuildReportTable(project, kind);
        EXPECT_EQ(table.dataRowCount(), 0) << ReportKindCommandName(kind).toStdString();
        EXPECT_EQ(table.gridRowCount, 2);
        EXPECT_EQ(TableToCsv(table).count("\r\n"), 1);
    }
}

TEST(ListReport, WorkbookHoldsHeadingsValuesAndManagementFactors)
{
    const std::optional<XlsxWorkbook> workbook = exportedReport(ReportKind::Barriers);
    ASSERT_TRUE(workbook);
    EXPECT_EQ(workbook->sheetName, S("List Report"));

    // Rows 1 and 2, A to AA: bold on the heading fill, written or not.
    for (const QString &address : {S("A1"), S("F1"), S("AA1"), S("A2"), S("AA2")}) {
        const XlsxStyle style = workbook->style(address);
        EXPECT_TRUE(style.bold) << address.toStdString();
        EXPECT_EQ(style.fill, S("A6CAF0")) << address.toStdString();
    }
    EXPECT_FALSE(workbook->has(S("AB1")));
    EXPECT_EQ(workbook->text(S("A1")), S("Barrier"));
    EXPECT_EQ(workbook->text(S("F1")), S("Description"));
    // Two columns per management issue from G on: name over "Weight", then "Rating".
    EXPECT_EQ(workbook->text(S("G1")), S("Upkeep"));
    EXPECT_EQ(workbook->text(S("G2")), S("Weight"));
    EXPECT_EQ(workbook->text(S("H2")), S("Rating"));
    EXPECT_EQ(workbook->text(S("I1")), S("Training, \"all\""));
    EXPECT_TRUE(workbook->text(S("H1")).isEmpty());

    // Listed elements from row 3: texts, numbers, the factors of the effective list.
    EXPECT_EQ(workbook->text(S("A3")), S("Temperature trip"));
    EXPECT_TRUE(workbook->cell(S("E3")).isNumber());
    EXPECT_EQ(workbook->text(S("E3")), S("0.012"));
    EXPECT_EQ(workbook->text(S("G3")), S("2"));
    EXPECT_TRUE(workbook->cell(S("H3")).isNumber());
    EXPECT_EQ(workbook->text(S("H3")), S("0.5"));
    // I3 is not written, since the first barrier has no value for the second issue.
    EXPECT_FALSE(workbook->has(S("I3")));
    EXPECT_EQ(workbook->text(S("G4")), S("5"));  // the barrier's own custom factors
    EXPECT_EQ(workbook->text(S("G5")), S("4"));  // its custom generic barrier's
    // Exactly three barriers are listed, in rows 3 to 5.
    EXPECT_FALSE(workbook->has(S("A6")));
    EXPECT_FALSE(workbook->style(S("A3")).bold);

    // The kind's widths over the common 20 of A to AA; whole columns wrapped and at the top.
    EXPECT_NEAR(workbook->columnWidth(1), 25.71, 0.01);
    EXPECT_NEAR(workbook->columnWidth(5), 10.71, 0.01);
    EXPECT_NEAR(workbook->columnWidth(6), 60.71, 0.01);
    EXPECT_NEAR(workbook->columnWidth(7), 20.71, 0.01);
    EXPECT_NEAR(workbook->columnWidth(27), 20.71, 0.01);
    EXPECT_EQ(workbook->columnWidth(28), 0);
    EXPECT_TRUE(workbook->columnStyle(27).wrap && workbook->columnStyle(27).alignTop);
    EXPECT_TRUE(workbook->style(S("A3")).wrap && workbook->style(S("A3")).alignTop);
}

TEST(ListReport, WorkbookKeepsHostileNamesAsTexts)
{
    const std::optional<XlsxWorkbook> conditions = exportedReport(ReportKind::Conditions);
    ASSERT_TRUE(conditions);
    // The workbook keeps names exactly as texts: no apostrophe is added, and a leading +, = or @
    // is not made a formula.
    EXPECT_EQ(conditions->text(S("A3")), S("Leak, \"big\""));
    EXPECT_TRUE(conditions->cell(S("A4")).isText());
    EXPECT_EQ(conditions->text(S("A4")), S("+Corrosion"));
    EXPECT_EQ(conditions->text(S("A7")), S("Fire\nflash"));
    EXPECT_TRUE(conditions->cell(S("E7")).isText());
    EXPECT_EQ(conditions->text(S("E7")), S("=1+1"));
    EXPECT_EQ(conditions->text(S("A13")), S("@Spare"));
    EXPECT_DOUBLE_EQ(conditions->text(S("C3")).toDouble(), 87.6);
    EXPECT_TRUE(conditions->cell(S("C3")).isNumber());
    // The line break in A7 makes row 7 taller than a one-line row.
    EXPECT_GT(conditions->rowHeight(7), 15);

    const std::optional<XlsxWorkbook> measures = exportedReport(ReportKind::Measures);
    ASSERT_TRUE(measures);
    EXPECT_TRUE(measures->cell(S("A4")).isText());
    EXPECT_EQ(measures->text(S("A4")), S("=SUM(A1)"));
    // Several applied-to elements share one cell, joined by CR LF.
    EXPECT_EQ(measures->text(S("C3")), S("Temperature trip\r\nTemperature trip"));
    EXPECT_FALSE(measures->has(S("E4")));
    EXPECT_EQ(measures->text(S("E5")), S("Training, \"all\""));
    // No management factor columns for measures.
    EXPECT_TRUE(measures->text(S("F1")).isEmpty());
    EXPECT_TRUE(measures->text(S("F2")).isEmpty());
}
