// A double click on a row of the risk evaluation or the list report shows the row's element in its
// diagram, as a Find hit is shown; rows of what shows in no diagram do nothing.
#include "analysis/listreport.h"
#include "browser/informationpage.h"
#include "graphics/graphelements.h"
#include "model/project.h"
#include "model/projectfile.h"
#include "settings/settingsstore.h"
#include "shell/analysistablemodel.h"
#include "shell/diagramview.h"
#include "shell/mainwindow.h"
#include "shell/projectfiles.h"
#include "shell/reportform.h"
#include "shell/riskevaluationform.h"
#include "shell/tablejump.h"
#include "openedwindow.h"
#include "testsupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TableJumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = ShowWindowWithProject(TestDataPath(S("shell/find_project.vtlx")));
        ASSERT_TRUE(window);
    }

    /// A user's double click on the first cell of the grid's data row (0: the first).
    static void doubleClickRow(TAnalysisForm &form, int row)
    {
        TAnalysisTableView *grid = form.grid();
        const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    QString selectedName() const
    {
        const TGraphElement *selected = window->diagramView()->SelectedElement();
        return selected ? selected->ObjectElement()->Name() : QString();
    }
    TReportForm &report(ReportKind kind)
    {
        TReportForm &form = *window->reportForm();
        form.show();
        form.kindBox()->setCurrentIndex(int(kind));
        form.goButton()->click();
        return form;
    }

    std::unique_ptr<AnsweredMainForm> window;
};

TEST_F(TableJumpTest, RiskEvaluationRows)
{
    TRiskEvaluationForm &consequences = *window->riskEvaluationForm();
    consequences.ShowEvaluation(coConsequence);
    ASSERT_EQ(consequences.grid()->table().cell(1, 1).text, S("Fire in pump house"));
    doubleClickRow(consequences, 0);
    EXPECT_EQ(CurrentDiagram, 1);
    EXPECT_EQ(selectedName(), S("Fire in pump house"));
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(InformationPageFileName())).contains(S("Fire in pump house")));

    consequences.ShowEvaluation(coCritical);
    ASSERT_EQ(consequences.grid()->table().cell(1, 1).text, S("Leak at flange"));
    doubleClickRow(consequences, 0);
    EXPECT_EQ(CurrentDiagram, 0);
    EXPECT_EQ(selectedName(), S("Leak at flange"));

    // The empty rows below the table do nothing.
    doubleClickRow(consequences, 3);
    EXPECT_EQ(selectedName(), S("Leak at flange"));
}

TEST_F(TableJumpTest, ReportRowsOfPlacedElements)
{
    TReportForm &barriers = report(ReportKind::Barriers);
    doubleClickRow(barriers, 2);
    EXPECT_EQ(CurrentDiagram, 1);
    EXPECT_EQ(selectedName(), S("Pump trip"));

    TReportForm &diagrams = report(ReportKind::Diagrams);
    doubleClickRow(diagrams, 0);
    EXPECT_EQ(CurrentDiagram, 0);
    EXPECT_EQ(selectedName(), QString());

    // A condition or measure listed once shows where it shows first; a measure while measures
    // are hidden marks its barrier and shows its own page.
    TReportForm &conditions = report(ReportKind::Conditions);
    const AnalysisTable &table = conditions.grid()->table();
    int row = 0;
    while (row < table.dataRowCount() && table.gridCell(row + 1, 0).text != S("Far corner"))
        ++row;
    ASSERT_LT(row, table.dataRowCount());
    doubleClickRow(conditions, row);
    EXPECT_EQ(CurrentDiagram, 1);
    EXPECT_EQ(selectedName(), S("Far corner"));

    TReportForm &measures = report(ReportKind::Measures);
    doubleClickRow(measures, 0);
    EXPECT_EQ(selectedName(), S("Pump trip"));
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(InformationPageFileName())).contains(S("Monthly pump check")));

    // Common elements show in no diagram: nothing happens.
    window->action(S("PreviousDiagram1"))->trigger();
    TReportForm &commons = report(ReportKind::CommonElements);
    doubleClickRow(commons, 0);
    EXPECT_EQ(CurrentDiagram, 0);
    EXPECT_EQ(selectedName(), QString());
}

TEST(TableRowHit, RowsOfTheSameNamesAreToldApartByTheirPlace)
{
    const TOpenedProject opened = LoadProjectFile(TestDataPath(S("shell/same_names.vtlx")));
    const AnalysisTable barriers = BuildReportTable(*opened.Project, ReportKind::Barriers);
    for (int gridRow : {1, 2}) {
        const std::optional<TableRowElement> row = TableRowElementAt(barriers, gridRow, 0, 1, {FindKind::Barrier});
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->occurrence, gridRow - 1);
        const std::optional<FindHit> hit = HitOfTableRow(*opened.Project, *row);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->diagram, gridRow - 1);
        EXPECT_EQ(hit->element->ID(), gridRow == 1 ? S("B1") : S("B2"));
    }
    const AnalysisTable diagrams = BuildReportTable(*opened.Project, ReportKind::Diagrams);
    const std::optional<FindHit> second =
        HitOfTableRow(*opened.Project, *TableRowElementAt(diagrams, 2, 0, -1, {FindKind::Diagram}));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->element, opened.Project->GetDiagram(1));

    // A name the project no longer has, and a kind it does not show as.
    EXPECT_FALSE(HitOfTableRow(*opened.Project, {S("Gone"), S("Twin"), {FindKind::Barrier}}).has_value());
    EXPECT_FALSE(HitOfTableRow(*opened.Project, {S("Check"), S("Twin"), {FindKind::Gate}}).has_value());
    EXPECT_FALSE(TableRowElementAt(barriers, 3, 0, 1, {FindKind::Barrier}).has_value());
}

} // namespace
