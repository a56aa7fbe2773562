// The risk matrix window driven as a user would: opened from the menu, the colour buttons, the
// popup menu, copying its picture; and the projects it refuses to show.
#include "analysis/riskmatrixtable.h"
#include "appearance/colortools.h"
#include "graphics/canvas.h"
#include "options/options.h"
#include "quantification/quantification.h"
#include "settings/settingsstore.h"
#include "shell/riskmatrixform.h"
#include "support/environment.h"
#include "support/messages.h"
#include "analysisformtest.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

using ScriptedRiskMatrixForm = ColorAnsweredForm<ScriptedAnalysisForm<TRiskMatrixForm>>;

// The example's matrix: codes by severity (Minor, Moderate, Major, Catastrophic) and frequency class
// (Frequent, Probable, Improbable, Very Improbable): 1 green, 2 yellow, 3 red.
constexpr int kCodes[4][4] = {{2, 1, 1, 1}, {3, 2, 1, 1}, {3, 3, 2, 1}, {3, 3, 3, 2}};

// Codes other than 1 and 2 all map to red. The clMatrix* globals are read at call time, so after a
// colour button changes clMatrixRed, code 3 maps to the new colour.
QColor colorOfCode(int code)
{
    return ToQColor(code == 1 ? clMatrixGreen : code == 2 ? clMatrixYellow : clMatrixRed);
}

/// Every matrix cell has the colour of its code and the text colour that contrasts with it.
void ExpectMatrixColours(const QAbstractItemModel &model)
{
    // kCodes is indexed [severity][frequencyClass], but the model puts the frequency class in the
    // row and the severity in column RiskMatrixFirstColumn + severity. For example, kCodes[1][0] =
    // 3 (Moderate, Frequent) is checked at row 0, column RiskMatrixFirstColumn + 1.
    for (int severity = 0; severity < 4; ++severity)
        for (int frequencyClass = 0; frequencyClass < 4; ++frequencyClass) {
            SCOPED_TRACE(QStringLiteral("severity %1, class %2").arg(severity).arg(frequencyClass).toStdString());
            const QColor fill = colorOfCode(kCodes[severity][frequencyClass]);
            EXPECT_EQ(CellFill(model, frequencyClass, RiskMatrixFirstColumn + severity), fill);
            // The expected text colour is derived from the expected fill, so the check also holds
            // after a colour button has replaced a matrix colour.
            EXPECT_EQ(CellTextColor(model, frequencyClass, RiskMatrixFirstColumn + severity),
                      ToQColor(ContrastTextColor(FromQColor(fill))));
        }
}

// SetUp runs before each test and opens a copy of the example project. The tests then reach it
// through CurrentFileName and the global severity, frequency and colour values that it and the
// options fill.
class RiskMatrixFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartAppSettings();
        EnsureLocalOptions();
        OpenChosenFile(CopyExampleProject(QStringLiteral("riskmatrixform")));
    }

    /// The window as "Show Risk Matrix" fills it, shown without waiting.
    void showForm()
    {
        FillStandardSeverityList();
        form = std::make_unique<ScriptedRiskMatrixForm>();
        // This is set before FormShow, which is where the grid is filled, so the consequence names
        // land in their cells.
        form->ShowConsequences = true;
        form->FormShow();
        form->show();
        // An ASSERT in a helper returns only from the helper, so a test that calls showForm
        // carries on with an unexposed window after this failure.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // This is only valid after showForm, since form is empty until then.
    QAbstractItemModel &model() const { return *form->grid()->model(); }

    std::unique_ptr<ScriptedRiskMatrixForm> form;
};

TEST_F(RiskMatrixFormTest, ShowRiskMatrixFromTheMenuShowsTheNamesInTheirCellsInTheMatrixColours)
{
    OpeningMainForm window;
    OpenInWindow(window, CurrentFileName);
    bool shown = false;
    // The zero-time timer is queued before the action is triggered. The action opens the matrix
    // modally, so the lambda runs inside that modal loop. Clicking Close ends the loop and lets
    // trigger() return.
    QTimer::singleShot(0, &window, [&] {
        auto *matrix = qobject_cast<TRiskMatrixForm *>(QApplication::activeModalWidget());
        // A failed ASSERT here returns only from the lambda, leaving shown false so that the check
        // after trigger() reports it.
        ASSERT_NE(matrix, nullptr);
        shown = true;
        EXPECT_EQ(matrix->windowTitle(), S("RiskMatrixForm"));
        EXPECT_TRUE(matrix->isModal());
        EXPECT_EQ(matrix->size(), QSize(660, 424));
        const QAbstractItemModel &grid = *matrix->grid()->model();
        EXPECT_EQ(HeadingTexts(grid), (QStringList{QString(), EventQuantText[evqFreqYear], S("Minor"), S("Moderate"),
                                                   S("Major"), S("Catastrophic")}));
        ASSERT_EQ(grid.rowCount(), 4);
        EXPECT_EQ(RowTexts(grid, 0).mid(0, 2), (QStringList{S("Frequent"), S("More likely than: 0.1")}));
        EXPECT_EQ(RowTexts(grid, 3).mid(0, 2), (QStringList{S("Very Improbable"), S("Less likely than: 0.00001")}));
        // Two consequences in one cell: both names, one per line; the row shows both lines.
        EXPECT_EQ(grid.index(1, 2).data().toString(), S("Small release isolated; \nSpill contained in bund"));
        EXPECT_EQ(grid.index(2, 2).data().toString(), S("Minor health effects"));
        // Row 1 holds two names, one per line, so it must be at least two line spacings high. Row
        // 0 holds single lines and stays below that.
        EXPECT_GE(matrix->grid()->rowHeight(1), 2 * matrix->grid()->fontMetrics().lineSpacing());
        EXPECT_LT(matrix->grid()->rowHeight(0), 2 * matrix->grid()->fontMetrics().lineSpacing());
        ExpectMatrixColours(grid);
        // Columns 0 and 1 are white with black text.
        EXPECT_EQ(CellFill(grid, 0, 0), QColor(Qt::white));
        EXPECT_EQ(CellTextColor(grid, 0, 1), QColor(Qt::black));
        // PaintedFill samples what the view actually draws, not the model's fill data. In the
        // heading row, severities begin at column 2, so column 3 is Moderate, and kCodes[1][0] is
        // 3.
        EXPECT_EQ(PaintedFill(*matrix->grid(), 0, 3), colorOfCode(3));
        EXPECT_EQ(matrix->shapeRed()->palette().color(QPalette::Window), ToQColor(clMatrixRed));
        matrix->findChild<QPushButton *>(S("BtnClose"))->click();
    });
    window.action(S("ShowRiskMAtrix1"))->trigger();
    EXPECT_TRUE(shown);
    // Closing hides the form the main window keeps, without destroying it.
    EXPECT_FALSE(window.riskMatrixForm()->isVisible());
}

TEST_F(RiskMatrixFormTest, WithoutSeverityOrFrequencyClassesSaysWhyAndOpensNothing)
{
    const struct
    {
        const char *what;
        std::function<void()> change;
        const char *message;
    } cases[] = {
        {"no severity classes", [] { SeverityList.clear(); }, "No Severity classes defined, go to: Consequences tab"},
        {"one frequency class", [] { FrequencyClassList = {S("1E-5")}; },
         "No Frequency classes defined, fill list in Risk Matrix tab"},
        {"no frequency classes", [] { FrequencyClassList.clear(); },
         "No Frequency classes defined, fill list in Risk Matrix tab"},
    };
    OpeningMainForm window;
    const QString project = CurrentFileName;
    // Each case reopens the project from the name taken before the loop, so the list cleared by
    // one case is back for the next.
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        OpenInWindow(window, project);
        test.change();
        // ShowMatrix must refuse with either value of its argument: it returns false, gives
        // exactly one message and stays hidden.
        for (const bool names : {true, false}) {
            // A fresh recorder for each call, so each holds only that call's messages.
            MessageRecorder messages;
            EXPECT_FALSE(window.riskMatrixForm()->ShowMatrix(names));
            EXPECT_EQ(messages.texts(), QStringList{S(test.message)});
            EXPECT_FALSE(window.riskMatrixForm()->isVisible());
        }
        MessageRecorder messages;
        // Should the window open after all, the test goes on.
        QTimer::singleShot(0, &window, [] {
            if (QWidget *opened = QApplication::activeModalWidget())
                opened->close();
        });
        // The menu path must give the same single message as the direct call.
        window.action(S("ShowRiskMAtrix1"))->trigger();
        EXPECT_EQ(messages.texts(), QStringList{S(test.message)});
    }
}

TEST_F(RiskMatrixFormTest, ColourButtonsTakeTheChosenColourIntoShapeCellsAndOptions)
{
    showForm();
    const QColor newRed(200, 30, 90);
    // The scripted form answers the colour dialog with this colour. colorAsked records the colour
    // the dialog was opened with, which is the current red.
    form->colorAnswer = newRed;
    // Setting ChangesSaved true first lets the check at the end show that picking a colour marks
    // the project changed.
    ChangesSaved = true;
    const TColor oldRed = clMatrixRed;
    form->findChild<QPushButton *>(S("BtnRedColor"))->click();
    EXPECT_EQ(form->colorAsked, QList<QColor>{ToQColor(oldRed)});
    EXPECT_EQ(clMatrixRed, FromQColor(newRed));
    EXPECT_EQ(form->shapeRed()->palette().color(QPalette::Window), newRed);
    ExpectMatrixColours(model());
    EXPECT_EQ(PaintedFill(*form->grid(), 0, 3), newRed);
    EXPECT_FALSE(ChangesSaved);
    // Kept with the options, on disk and in the project.
    TMySettings saved(QStringLiteral("VantraOptions"));
    saved.Load();
    QString value;
    EXPECT_TRUE(saved.GetSettings(S("clMatrixRed"), value));
    EXPECT_EQ(value, QString::number(FromQColor(newRed)));

    // Cancelled: the colour stays, the cells are coloured again from the matrix all the same.
    form->popupMenu()->findChild<QAction *>(S("Fillwholematrixyellow1"))->trigger();
    // With no answer scripted, the dialog counts as cancelled, and green keeps its value.
    form->colorAnswer.reset();
    ChangesSaved = true;
    const TColor green = clMatrixGreen;
    form->findChild<QPushButton *>(S("BtnGreenColor"))->click();
    EXPECT_EQ(clMatrixGreen, green);
    ExpectMatrixColours(model());
    EXPECT_EQ(model().index(1, 2).data().toString(), QString()); // the names stay cleared
    // Even the cancelled pick clears ChangesSaved, which was set true just before the click.
    EXPECT_FALSE(ChangesSaved);
}

TEST_F(RiskMatrixFormTest, FillWholeMatrixYellowClearsTheCellsUntilTheNextShow)
{
    showForm();
    QMenu *popup = form->popupMenu();
    // These three popup entries are disabled on the shown matrix.
    for (const char *definition : {"Red1", "Yellow1", "Green1"})
        EXPECT_FALSE(popup->findChild<QAction *>(S(definition))->isEnabled()) << definition;
    ChangesSaved = true;
    popup->findChild<QAction *>(S("Fillwholematrixyellow1"))->trigger();
    for (int row = 0; row < 4; ++row) {
        for (int column = RiskMatrixFirstColumn; column < RiskMatrixFirstColumn + 4; ++column) {
            EXPECT_EQ(CellFill(model(), row, column), ToQColor(clMatrixYellow));
            EXPECT_EQ(CellTextColor(model(), row, column), QColor(Qt::black));
            EXPECT_EQ(model().index(row, column).data().toString(), QString());
        }
        // Only the severity cells are cleared; column 0 keeps the frequency class name.
        EXPECT_FALSE(model().index(row, 0).data().toString().isEmpty()); // class names stay
    }
    // With the two names gone, row 1 shrinks back below two lines.
    EXPECT_LT(form->grid()->rowHeight(1), 2 * form->grid()->fontMetrics().lineSpacing());
    EXPECT_FALSE(ChangesSaved);

    // A new FormShow rebuilds the grid from the codes and the consequences, so the yellow fill
    // lasts only until then.
    form->FormShow();
    ExpectMatrixColours(model());
    EXPECT_EQ(model().index(2, 2).data().toString(), S("Minor health effects"));
}

TEST_F(RiskMatrixFormTest, CopyPutsWhatTheGridShowsOnTheClipboard)
{
    showForm();
    TAnalysisTableView &grid = *form->grid();
    const int columns = grid.model()->columnCount();
    const int rows = grid.model()->rowCount();
    // The picture is expected to hold all columns, but no wider than the viewport, plus the
    // heading and every row at full height. For example, columns wider than the viewport give a
    // picture of the viewport's width.
    int width = 0;
    for (int column = 0; column < columns; ++column)
        width += grid.columnWidth(column);
    int height = grid.horizontalHeader()->height();
    for (int row = 0; row < rows; ++row)
        height += grid.rowHeight(row);
    const QSize expected(std::min(width, grid.viewport()->width()), height);

    const std::pair<const char *, std::function<void()>> ways[] = {
        {"button", [this] { form->findChild<QPushButton *>(S("BtnCopy"))->click(); }},
        {"Ctrl+C in the grid", [&grid] { QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier); }},
        {"popup menu", [this] { form->popupMenu()->findChild<QAction *>(S("Copy1"))->trigger(); }},
    };
    for (const auto &[way, copy] : ways) {
        SCOPED_TRACE(way);
        // The clipboard is emptied before each way, so an image left by the previous way cannot
        // pass for this one.
        QGuiApplication::clipboard()->clear();
        copy();
        const QImage picture = QGuiApplication::clipboard()->image();
        ASSERT_FALSE(picture.isNull());
        // The picture's size is divided by its device pixel ratio, so it compares in the same
        // logical pixels as the grid's widths.
        EXPECT_EQ(picture.size() / picture.devicePixelRatio(), expected);
        // Frequent x Moderate is red; below the heading row.
        const QRect cell = grid.visualRect(grid.model()->index(0, 3));
        // visualRect is in viewport coordinates, which start below the heading, so the heading's
        // height is added. The point sits 3 px inside the cell's right edge and 2 px below its
        // top, and is scaled by the pixel ratio for the lookup.
        const QPoint inPicture(cell.right() - 3, grid.horizontalHeader()->height() + cell.top() + 2);
        EXPECT_EQ(picture.pixelColor(inPicture * picture.devicePixelRatio()), colorOfCode(3));
    }
}

} // namespace
