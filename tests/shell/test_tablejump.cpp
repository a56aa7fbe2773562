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
#include "shell/findpanel.h"
#include "shell/mainwindow.h"
#include "shell/projectfiles.h"
#include "shell/reportform.h"
#include "shell/riskevaluationform.h"
#include "shell/tablejump.h"
#include "openedwindow.h"
#include "testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test opens a fresh main window on the find project. Every form used below belongs to that
// window.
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
        // The click point is the centre of the row's first cell, in viewport coordinates, which is
        // where the mouse events are sent.
        const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
        // A single click comes before the double click, so the row is current when the double
        // click arrives, as with a user's two clicks.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    QString selectedName() const
    {
        // This returns an empty name when nothing is selected, so the tests can expect QString()
        // when no jump happened.
        const TGraphElement *selected = window->diagramView()->SelectedElement();
        return selected ? selected->ObjectElement()->Name() : QString();
    }
    TReportForm &report(ReportKind kind)
    {
        TReportForm &form = *window->reportForm();
        form.show();
        // The box index is taken as the ReportKind value, so the box's entries must follow the
        // enum's order. Each call reruns the report in the same form, so a reference returned
        // earlier now shows the new kind.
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
    // In the table, row 0 is the heading, so table row 1 is grid data row 0, the row
    // double-clicked next.
    ASSERT_EQ(consequences.grid()->table().cell(1, 1).text, S("Fire in pump house"));
    doubleClickRow(consequences, 0);
    EXPECT_EQ(CurrentDiagram, 1);
    EXPECT_EQ(selectedName(), S("Fire in pump house"));
    // The jump also writes the element's information page to the file read here.
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(InformationPageFileName())).contains(S("Fire in pump house")));

    consequences.ShowEvaluation(coCritical);
    ASSERT_EQ(consequences.grid()->table().cell(1, 1).text, S("Leak at flange"));
    doubleClickRow(consequences, 0);
    EXPECT_EQ(CurrentDiagram, 0);
    EXPECT_EQ(selectedName(), S("Leak at flange"));

    // The empty rows below the table do nothing.
    doubleClickRow(consequences, 3);
    // The selection left by the previous jump is unchanged.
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
    // A diagram's row switches to that diagram without selecting any element.
    EXPECT_EQ(selectedName(), QString());

    // A condition or measure listed once shows where it shows first; a measure while measures
    // are hidden marks its barrier and shows its own page.
    TReportForm &conditions = report(ReportKind::Conditions);
    const AnalysisTable &table = conditions.grid()->table();
    int row = 0;
    // The row is found by name rather than fixed, and table rows sit one below grid rows because
    // of the heading.
    while (row < table.dataRowCount() && table.gridCell(row + 1, 0).text != S("Far corner"))
        ++row;
    ASSERT_LT(row, table.dataRowCount());
    doubleClickRow(conditions, row);
    EXPECT_EQ(CurrentDiagram, 1);
    EXPECT_EQ(selectedName(), S("Far corner"));

    TReportForm &measures = report(ReportKind::Measures);
    doubleClickRow(measures, 0);
    // With measures hidden, the measure's barrier is selected while the page written is the
    // measure's own.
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
        // Both barriers share one name. The grid row sets the occurrence (row 1 gives 0, row 2
        // gives 1), and that picks B1 on diagram 0 or B2 on diagram 1.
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
    // Grid row 3 lies past the report's two barrier rows, so no element is found.
    EXPECT_FALSE(TableRowElementAt(barriers, 3, 0, 1, {FindKind::Barrier}).has_value());
}

TEST_F(TableJumpTest, TheElementShowsBesideTheAskingWindowWhichMovesAsideWhenItLeavesNoRoom)
{
    // A screen-sized main window, so that a window over all of its view still has room to go.
    const QRect screen = window->screen()->availableGeometry();
    // The window is shrunk by an eighth each way, so an asker laid over the whole view still has
    // screen left to move into.
    window->setGeometry(screen.adjusted(0, 0, -screen.width() / 8, -screen.height() / 8));
    QCoreApplication::processEvents();
    TDiagramView *view = window->diagramView();
    // The viewport's rectangle in global coordinates, to compare with the asker's frame and the
    // element's box.
    const auto viewOnScreen = [view] { return QRect(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size()); };

    TRiskEvaluationForm &table = *window->riskEvaluationForm();
    table.ShowEvaluation(coConsequence);
    TFindPanel &find = *window->findPanel();
    window->action(S("Find1"))->trigger();
    const auto jumpFromTable = [&] { doubleClickRow(table, 0); };
    const auto jumpFromFind = [&] {
        find.textField()->clear();
        QTest::keyClicks(find.textField(), S("Fire in pump house"));
        QTest::keyClick(find.textField(), Qt::Key_Return);
    };
    struct Case
    {
        const char *what;
        QWidget *asker;
        std::function<void()> jump;
        bool wholeView; // the asker lies over all of the view, else over its middle and right
    };
    const Case cases[] = {
        {"table over the right", &table, jumpFromTable, false},
        {"table over all", &table, jumpFromTable, true},
        {"find over the right", &find, jumpFromFind, false},
        {"find over all", &find, jumpFromFind, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Going back first makes every jump switch diagrams, so the view has to bring the element
        // in.
        window->action(S("PreviousDiagram1"))->trigger(); // the jump goes to the other diagram
        const QRect shown = viewOnScreen();
        // For the whole view, the asker overhangs the view by 10 px on every side. Otherwise it
        // covers the right two thirds, overhanging by 10 px top, bottom and right.
        const QRect over = c.wholeView ? shown.adjusted(-10, -10, 10, 10)
                                       : QRect(shown.left() + shown.width() / 3, shown.top() - 10,
                                               shown.width() * 2 / 3 + 10, shown.height() + 20);
        // Only the asker is left visible, so the other window cannot affect where the element is
        // placed.
        for (QWidget *other : {static_cast<QWidget *>(&table), static_cast<QWidget *>(&find)})
            if (other != c.asker)
                other->hide();
        c.asker->show();
        c.asker->setGeometry(over);
        QCoreApplication::processEvents();
        const QRect placed = c.asker->frameGeometry();
        // This checks that the window system really placed the asker over the intended area;
        // without that the later checks prove nothing.
        ASSERT_TRUE(placed.contains(c.wholeView ? shown : QRect(over.topLeft(), shown.bottomRight()) & shown));

        c.jump();

        TGraphElement *element = view->SelectedElement();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->ObjectElement()->Name(), S("Fire in pump house"));
        const QRect box = view->screenRectOf(element);
        EXPECT_TRUE(viewOnScreen().contains(box)) << "in view";
        EXPECT_FALSE(c.asker->frameGeometry().intersects(box)) << "not under the window that asked";
        // The asker must keep its place when the free third of the view can take the element, and
        // move only when it covers everything.
        EXPECT_EQ(c.asker->frameGeometry() != placed, c.wholeView) << "it moved only where it left no room";
        if (!c.wholeView)
            EXPECT_GE(box.left(), shown.left()) << "in the part left free";
        // For a look at it: VANTRIX_SCREENSHOTS names a folder.
        const QString folder = qEnvironmentVariable("VANTRIX_SCREENSHOTS");
        if (!folder.isEmpty()) {
            // The wait lets the moved windows repaint before the screen is grabbed.
            QTest::qWait(200);
            window->screen()->grabWindow(0).save(
                QStringLiteral("%1/jump_%2.png").arg(folder, QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('_'))));
        }
        c.asker->hide();
    }
}

TEST_F(TableJumpTest, AfterAJumpTheDiagramsListShowsTheCurrentDiagram)
{
    // A list too short for its rows: the current diagram's row is scrolled into view.
    window->diagramList()->setFixedHeight(window->diagramList()->sizeHintForRow(0) + 4);
    TRiskEvaluationForm &table = *window->riskEvaluationForm();
    table.ShowEvaluation(coConsequence);
    doubleClickRow(table, 0);
    ASSERT_EQ(CurrentDiagram, 1);
    QListWidget *list = window->diagramList();
    EXPECT_EQ(list->currentRow(), 1);
    const QRect row = list->visualItemRect(list->item(1));
    EXPECT_TRUE(list->viewport()->rect().intersects(row)) << "row 1 at " << row.y();
}

} // namespace
