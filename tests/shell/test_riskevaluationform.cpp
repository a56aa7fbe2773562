// The risk evaluation window driven as a user would: both evaluations opened from the menu, the
// matrix colours of the consequences, and the table rebuilt when the user comes back to it after
// changing units or terms.
#include "graphics/canvas.h"
#include "quantification/quantification.h"
#include "settings/terms.h"
#include "shell/projectfiles.h"
#include "shell/riskevaluationform.h"
#include "analysisformtest.h"

#include <QAction>
#include <QApplication>
#include <QTest>

namespace {

class RiskEvaluationFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartAppSettings();
        OpenInWindow(window, CopyExampleProject(QStringLiteral("riskevaluationform")));
    }
    TRiskEvaluationForm *open(const char *menuItem)
    {
        window.action(S(menuItem))->trigger();
        return window.riskEvaluationForm();
    }

    OpeningMainForm window;
};

TEST_F(RiskEvaluationFormTest, TheMenuOpensEitherEvaluationAboveTheMainWindowWithoutWaiting)
{
    TRiskEvaluationForm *form = open("ConsequenceRisk1");
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->parentWidget(), &window); // kept above it by the window manager
    EXPECT_EQ(form->size(), QSize(737, 423));
    EXPECT_EQ(form->windowTitle(), S("Risk Evaluation: Consequences"));
    const QAbstractItemModel &grid = *form->grid()->model();
    EXPECT_EQ(HeadingTexts(grid), (QStringList{S("Barrier Diagram"), S("Outcome"), S("Prob./Expected Freq."),
                                               S("(Unit)"), S("Severity")}));
    ASSERT_EQ(grid.rowCount(), 7);
    EXPECT_EQ(RowTexts(grid, 0), (QStringList{S("Reactor R-101 loss of containment"), S("Small release isolated"),
                                              QLocale().toString(0.0950001, 'g', 6), EventQuantText[evqFreqYear],
                                              S("Minor")}));
    // Name cells in the colour of their matrix cell, all other cells white.
    const std::pair<const char *, TColor> names[] = {
        {"Small release isolated", clMatrixGreen}, {"Vapour cloud explosion", clMatrixRed},
        {"Escalation to adjacent units", clMatrixRed}, {"Serious injury", clMatrixYellow},
        {"Minor health effects", clMatrixGreen},   {"Spill outside bund", clMatrixYellow},
        {"Spill contained in bund", clMatrixGreen},
    };
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(names[row].first);
        EXPECT_EQ(grid.index(row, 1).data().toString(), S(names[row].first));
        EXPECT_EQ(CellFill(grid, row, 1), ToQColor(names[row].second));
        for (int column : {0, 2, 3, 4})
            EXPECT_EQ(CellFill(grid, row, column), QColor(Qt::white));
    }
    EXPECT_EQ(PaintedFill(*form->grid(), 1, 1), ToQColor(clMatrixRed));

    form = open("CriticalEventRisk1");
    EXPECT_EQ(form->windowTitle(), S("Risk Evaluation: Critical Events"));
    EXPECT_EQ(HeadingTexts(grid).at(1), S("Top Event")); // the project's term
    ASSERT_GE(grid.rowCount(), 6); // at least 7 rows with the heading
    EXPECT_EQ(grid.index(0, 1).data().toString(), S("Loss of containment"));
    for (int row = 0; row < grid.rowCount(); ++row) {
        EXPECT_EQ(grid.index(row, 4).data().toString(), QString()) << row;
        EXPECT_EQ(CellFill(grid, row, 1), QColor(Qt::white)) << row;
    }
}

TEST_F(RiskEvaluationFormTest, EveryHeadingAndTextShowsWholeAndAWidthTheUserGaveStays)
{
    TRiskEvaluationForm *form = open("ConsequenceRisk1");
    TAnalysisTableView &grid = *form->grid();
    ASSERT_EQ(grid.model()->index(0, 3).data().toString(), EventQuantText[evqFreqYear]);
    ExpectEveryTextFitsItsColumn(grid);

    // A column the user sized keeps its width when the table is filled again.
    grid.horizontalHeader()->resizeSection(0, 60);
    form = open("CriticalEventRisk1");
    EXPECT_EQ(grid.columnWidth(0), 60);
    grid.horizontalHeader()->resizeSection(0, 400);
    ExpectEveryTextFitsItsColumn(grid);
}

TEST_F(RiskEvaluationFormTest, ComingBackFromTheMainWindowShowsTheUnitsAndTermsInForce)
{
    window.show();
    ASSERT_TRUE(FocusWindow(window));
    TRiskEvaluationForm *form = open("ConsequenceRisk1");
    ASSERT_TRUE(FocusWindow(*form));
    const QAbstractItemModel &grid = *form->grid()->model();
    const double perYear = QLocale().toDouble(grid.index(0, 2).data().toString());

    // Changed in the main window as its dialogs do, the change noted, then back to the evaluation.
    ASSERT_TRUE(FocusWindow(window));
    EventQuantification = evqFreqHour;
    SetTermText(TermIndexOfNative(S("Barrier Diagram")), S("Drawing"));
    RefreshQuantificationTexts();
    NoteProjectChange();
    ASSERT_TRUE(FocusWindow(*form));

    EXPECT_EQ(HeadingTexts(grid).at(0), S("Drawing"));
    EXPECT_EQ(grid.index(0, 3).data().toString(), EventQuantText[evqFreqHour]);
    EXPECT_NEAR(QLocale().toDouble(grid.index(0, 2).data().toString()) * 8760, perYear, perYear * 1e-4);
}

TEST_F(RiskEvaluationFormTest, ComingBackWithNothingChangedKeepsTheTableItBuilt)
{
    window.show();
    ASSERT_TRUE(FocusWindow(window));
    TRiskEvaluationForm *form = open("ConsequenceRisk1");
    ASSERT_TRUE(FocusWindow(*form));
    const QAbstractItemModel &grid = *form->grid()->model();
    const QString unit = grid.index(0, 3).data().toString();

    // A scale changed behind the windows' back, no change noted: a rebuild would show it.
    ASSERT_TRUE(FocusWindow(window));
    EventQuantification = evqFreqHour;
    RefreshQuantificationTexts();
    ASSERT_TRUE(FocusWindow(*form));
    EXPECT_EQ(grid.index(0, 3).data().toString(), unit);

    // The other evaluation is a table of its own.
    form = open("CriticalEventRisk1");
    EXPECT_EQ(form->windowTitle(), S("Risk Evaluation: Critical Events"));
    EXPECT_EQ(HeadingTexts(grid).at(1), S("Top Event"));

    ASSERT_TRUE(FocusWindow(window));
    NoteProjectChange();
    form = open("ConsequenceRisk1");
    ASSERT_TRUE(FocusWindow(*form));
    EXPECT_EQ(grid.index(0, 3).data().toString(), EventQuantText[evqFreqHour]);
}

TEST_F(RiskEvaluationFormTest, AProjectWithoutDiagramsShowsTheHeadingsOverSixEmptyRows)
{
    OpenInWindow(window, QString()); // the open dialog cancelled: the empty project
    TRiskEvaluationForm *form = open("ConsequenceRisk1");
    const QAbstractItemModel &grid = *form->grid()->model();
    EXPECT_EQ(HeadingTexts(grid).at(2), S("Prob./Expected Freq."));
    ASSERT_EQ(grid.rowCount(), 6);
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(RowTexts(grid, row).join(QString()), QString()) << row;
}

} // namespace
