// The "Report, Search and Look-up" window driven as a user would: opened from the menu, every kind
// written in the table, emptied when the user comes back from the main window; names shown as
// they are.
#include "analysis/listreport.h"
#include "settings/terms.h"
#include "shell/helpviewer.h"
#include "shell/projectfiles.h"
#include "shell/reportform.h"
#include "analysisformtest.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>

namespace {

class ReportFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartAppSettings();
        OpenInWindow(window, CopyExampleProject(QStringLiteral("reportform")));
    }
    TReportForm *open()
    {
        window.action(S("ListSearch1"))->trigger();
        return window.reportForm();
    }
    static void choose(TReportForm &form, ReportKind kind)
    {
        form.kindBox()->setCurrentIndex(int(kind));
    }
    /// The grid holds the headings over one empty row.
    static void expectEmptied(TReportForm &form)
    {
        const QAbstractItemModel &grid = *form.grid()->model();
        QStringList headings = ReportHeadings(form.selectedKind());
        while (headings.size() < 6)
            headings << QString();
        EXPECT_EQ(HeadingTexts(grid), headings);
        ASSERT_EQ(grid.rowCount(), 1);
        EXPECT_EQ(RowTexts(grid, 0).join(QString()), QString());
    }

    OpeningMainForm window;
};

TEST_F(ReportFormTest, TheMenuOpensTheWindowWithTheKindsAndTheFirstKindsHeadings)
{
    TReportForm *form = open();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->windowTitle(), S("Report, Search and Look-up"));
    EXPECT_EQ(form->size(), QSize(841, 564));
    EXPECT_EQ(form->minimumSize(), QSize(665, 468));
    QStringList kinds;
    for (int i = 0; i < form->kindBox()->count(); ++i)
        kinds << form->kindBox()->itemText(i);
    EXPECT_EQ(kinds, (QStringList{S("Barriers"), S("Generic Barriers"), S("Barrier Types"), S("Common Elements"),
                                  S("Gates"), S("Conditions/Events"), S("Measures"), S("Management Issues"),
                                  S("Diagrams"), S("Event tree branches")}));
    EXPECT_EQ(form->kindBox()->currentIndex(), 0);
    EXPECT_TRUE(form->findChild<QRadioButton *>(S("RadioButton3"))->isChecked());
    EXPECT_TRUE(form->goButton()->isEnabled());
    EXPECT_TRUE(form->excelButton()->isEnabled());
    EXPECT_EQ(form->findChild<QPushButton *>(S("BtnGo"))->text(), S("Write in table"));
    const QAbstractItemModel &grid = *form->grid()->model();
    EXPECT_EQ(HeadingTexts(grid), (QStringList{S("Barrier"), S("Barrier Diagram"), S("Generic Barrier"),
                                               S("Barrier Type"), S("PFD"), S("Description")}));
    expectEmptied(*form);
    // The design widths, or wider where a heading needs it ("Description" does not fit 64).
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(form->grid()->columnWidth(column), 129);
    EXPECT_GT(form->grid()->columnWidth(5), 64);
    ExpectEveryTextFitsItsColumn(*form->grid());
}

TEST_F(ReportFormTest, WriteInTableListsEveryElementOfEachKind)
{
    const struct
    {
        ReportKind kind;
        int rows;
        const char *first;
    } cases[] = {
        {ReportKind::Barriers, 11, "High temperature trip"},
        {ReportKind::GenericBarriers, 4, "Safety instrumented function"},
        {ReportKind::BarrierTypes, 3, "Technical"},
        {ReportKind::CommonElements, 4, "Instrument air supply"},
        {ReportKind::Gates, 2, "Rupture requires both"},
        {ReportKind::Conditions, 24, "Runaway reaction"},
        {ReportKind::Measures, 3, "Annual proof test of trips"},
        {ReportKind::ManagementIssues, 3, "Maintenance"},
        {ReportKind::Diagrams, 3, "Reactor R-101 loss of containment"},
        {ReportKind::EventTreeBranches, 1, "Ignition"},
    };
    TReportForm *form = open();
    const QAbstractItemModel &grid = *form->grid()->model();
    for (const auto &test : cases) {
        SCOPED_TRACE(ReportKindCaption(test.kind).toStdString());
        choose(*form, test.kind);
        expectEmptied(*form);
        form->goButton()->click();
        ASSERT_GE(grid.rowCount(), test.rows);
        EXPECT_EQ(grid.index(0, 0).data().toString(), S(test.first));
        for (int row = 0; row < test.rows; ++row)
            EXPECT_FALSE(grid.index(row, 0).data().toString().isEmpty()) << row;
        for (int row = test.rows; row < grid.rowCount(); ++row)
            EXPECT_EQ(RowTexts(grid, row).join(QString()), QString()) << row;
    }
    // Gates list one row per gate and leave the rows of the diagrams' other elements empty.
    choose(*form, ReportKind::Gates);
    form->goButton()->click();
    EXPECT_GT(grid.rowCount(), 2);
}

TEST_F(ReportFormTest, TheManagementFactorColumnsShowEveryIssueLabelled)
{
    TReportForm *form = open();
    const QAbstractItemModel &grid = *form->grid()->model();
    choose(*form, ReportKind::BarrierTypes);
    form->goButton()->click();
    // Three issues: a weight and a rating column for each after the kind's two, named as in the CSV.
    const QStringList headings = HeadingTexts(grid);
    ASSERT_EQ(headings.size(), 2 + 2 * 3) << headings.join(S(" | ")).toStdString();
    for (int column = 2; column < headings.size(); ++column)
        EXPECT_TRUE(headings.at(column).endsWith(column % 2 == 0 ? S(": Weight") : S(": Rating")))
            << headings.at(column).toStdString();
    EXPECT_EQ(headings.at(2).chopped(8), headings.at(3).chopped(8)); // one issue over its pair
    // The gates name their kind as the information page does.
    choose(*form, ReportKind::Gates);
    form->goButton()->click();
    EXPECT_TRUE(grid.index(0, 2).data().toString().endsWith(S(" Gate")));
}

TEST_F(ReportFormTest, CellsShowAllTheirLinesAndWhatIsCutInATip)
{
    TReportForm *form = open();
    choose(*form, ReportKind::Measures);
    form->goButton()->click();
    TAnalysisTableView &grid = *form->grid();
    const QModelIndex barriers = grid.model()->index(0, 2); // four barriers, one per line
    const QString names = barriers.data().toString();
    ASSERT_EQ(names.count(QLatin1Char('\n')), 3);
    EXPECT_GE(grid.rowHeight(0), 4 * grid.fontMetrics().lineSpacing());
    EXPECT_LT(grid.rowHeight(1), 2 * grid.fontMetrics().lineSpacing()); // one line each
    EXPECT_EQ(grid.toolTipFor(barriers), QString()); // the column fits its longest line
    EXPECT_EQ(grid.toolTipFor(grid.model()->index(0, 4)), QString()); // "Maintenance" fits
    // Narrowed by the user, the column cuts the names: the tip shows them all.
    grid.setColumnWidth(2, 40);
    EXPECT_EQ(grid.toolTipFor(barriers), names);
    // Widened by the user, the column shows all of it and needs no tip.
    grid.setColumnWidth(2, 1000);
    EXPECT_EQ(grid.toolTipFor(barriers), QString());
}

TEST_F(ReportFormTest, NamesHoldingMarkupAreShownAsTheyAre)
{
    OpenInWindow(window, TestDataPath(S("shell/markup_names.vtlx")));
    TReportForm *form = open();
    choose(*form, ReportKind::Diagrams);
    form->goButton()->click();
    TAnalysisTableView &grid = *form->grid();
    const QString markup = S("<h1 style=\"color:red\">X</h1><a href=\"x-evil-scheme://payload\">y</a>");
    QModelIndex found;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        if (grid.model()->index(row, 0).data().toString() == markup)
            found = grid.model()->index(row, 0);
    ASSERT_TRUE(found.isValid());
    grid.setColumnWidth(0, 30); // too narrow for the name: it shows in the tip
    const QString tip = grid.toolTipFor(found);
    ASSERT_FALSE(tip.isEmpty());
    EXPECT_FALSE(tip.contains(S("<h1")));
    QTextDocument shown;
    shown.setHtml(tip);
    EXPECT_EQ(shown.toPlainText(), markup);
}

TEST_F(ReportFormTest, ComingBackAfterAChangeEmptiesTheTableButNotFromTheHelpOrWithNothingChanged)
{
    window.show();
    ASSERT_TRUE(FocusWindow(window));
    TReportForm *form = open();
    ASSERT_TRUE(FocusWindow(*form));
    choose(*form, ReportKind::Diagrams);
    form->goButton()->click();
    ASSERT_EQ(form->grid()->model()->rowCount(), 4);
    const QString heading = HeadingTexts(*form->grid()->model()).at(1);

    form->findChild<QPushButton *>(S("BitBtn2"))->click();
    ASSERT_TRUE(FocusWindow(*HelpWindow::instance()));
    ASSERT_TRUE(FocusWindow(*form));
    EXPECT_EQ(form->grid()->model()->rowCount(), 4);
    EXPECT_EQ(form->grid()->model()->index(0, 0).data().toString(), S("Reactor R-101 loss of containment"));

    // From the main window with nothing changed: the listing is what it would be again.
    ASSERT_TRUE(FocusWindow(window));
    ASSERT_TRUE(FocusWindow(*form));
    EXPECT_EQ(form->grid()->model()->rowCount(), 4);
    EXPECT_EQ(form->grid()->model()->index(0, 0).data().toString(), S("Reactor R-101 loss of containment"));

    // A term changed as the terminology dialog does, the change noted.
    ASSERT_TRUE(FocusWindow(window));
    SetTermText(TermIndexOfNative(S("Number of")), S("Count of"));
    NoteProjectChange();
    ASSERT_TRUE(FocusWindow(*form));
    EXPECT_EQ(form->selectedKind(), ReportKind::Diagrams);
    expectEmptied(*form);
    EXPECT_EQ(heading, S("Number of: Barriers"));
    EXPECT_EQ(HeadingTexts(*form->grid()->model()).at(1), S("Count of: Barriers"));
}

} // namespace
