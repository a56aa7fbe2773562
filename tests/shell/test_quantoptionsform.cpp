// The Units and Quantification Options dialog driven as a user would: choosing scales with the
// mouse and the keys, typing severities, viewing tabs, "Define Areas in Risk Matrix", Accept,
// "Accept w/o close" and Cancel; what reaches the scales, the stores, the information page, an
// open risk evaluation and an autosaved project.
#include "analysis/riskmatrixtable.h"
#include "browser/informationpage.h"
#include "graphics/graphelements.h"
#include "options/options.h"
#include "quantification/quantification.h"
#include "settings/settingsstore.h"
#include "shell/analysistablemodel.h"
#include "shell/diagramview.h"
#include "shell/helpviewer.h"
#include "shell/mainwindow.h"
#include "shell/projectfiles.h"
#include "shell/quantoptionsform.h"
#include "shell/riskevaluationform.h"
#include "shell/riskmatrixform.h"
#include "support/clock.h"
#include "support/environment.h"
#include "support/messages.h"
#include "modaldialog.h"
#include "shellfixture.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives a TQuantOptionsForm on its own, outside the main window. showRiskMatrix is replaced by a
// counter, so "Define Areas" can be checked without opening the matrix form.
class QuantOptionsFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The US locale gives the dot decimals that the expected texts use, such as
        // 52.1428571428571 and 0.000273973.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        EnsureLocalOptions();
        // The form records each choice in `changes`, which the tests read through Lines and Count.
        form = std::make_unique<TQuantOptionsForm>(changes);
        form->showRiskMatrix = [this] { ++matrixShown; };
    }
    void open()
    {
        // Waiting until the window is active matters, because activation changes controls. The
        // memo is disabled, and the mark set by viewing the time tab is cleared.
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    template<class W> W *control(const QString &name) const
    {
        // A child is found by its object name. On a miss, EXPECT records the failure and nullptr
        // is returned, because ASSERT cannot be used in a function that returns a value.
        W *found = form->findChild<W *>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QRadioButton *radio(const char *group, int position) const
    {
        // Buttons are named group, underscore, position, e.g. RadioGroupEventQuant_4.
        return control<QRadioButton>(S(group) + QLatin1Char('_') + QString::number(position));
    }
    /// The position checked in a radio group; -1 for none.
    int checked(const char *group) const
    {
        // The loop ends at the first position with no button, so a group must be numbered from 0
        // without gaps.
        for (int i = 0;; ++i) {
            auto *button = form->findChild<QRadioButton *>(S(group) + QLatin1Char('_') + QString::number(i));
            if (!button)
                return -1;
            if (button->isChecked())
                return i;
        }
    }
    void showTab(TQuantOptionsForm::Tab tab) { form->pages()->setCurrentIndex(tab); }
    /// A click on a radio button's mark, as the user makes it.
    void click(QRadioButton *button)
    {
        // The point 8 pixels in at half height is the spot the click lands on.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    QPlainTextEdit *memo() const { return control<QPlainTextEdit>(S("MemoSeverityList")); }
    QTableWidget *frequencyGrid() const { return control<QTableWidget>(S("StringGridFrequencyClass")); }

    TGenericSettings changes; // the main window's, kept for the run
    std::unique_ptr<TQuantOptionsForm> form;
    // Number of calls of showRiskMatrix since it was last reset.
    int matrixShown = 0;
};

TEST_F(QuantOptionsFormTest, OpensFilledWithTheFixedChoicesDisabled)
{
    // faqOrvak is expected to show as position 1 of the failure group.
    FailureQuantification = faqOrvak;
    open();
    EXPECT_EQ(form->windowTitle(), S("Units and Quantification Options"));
    const QStringList tabs = {S("Barriers"),       S("Conditions/Events"), S("Consequences"),
                              S("Time Relations"), S("Management"),        S("Risk Matrix")};
    ASSERT_EQ(form->pages()->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i)
        EXPECT_EQ(form->pages()->tabText(i).remove(QLatin1Char('&')), tabs.at(i));
    EXPECT_EQ(form->applyButton()->text().remove(QLatin1Char('&')), S("Accept w/o close"));
    EXPECT_EQ(form->acceptButton()->text().remove(QLatin1Char('&')), S("Accept"));
    auto *box = form->findChild<QDialogButtonBox *>();
    EXPECT_EQ(box->buttonRole(form->cancelButton()), QDialogButtonBox::RejectRole);
    EXPECT_EQ(box->buttonRole(form->helpButton()), QDialogButtonBox::HelpRole);
    // As the default button, Accept is the one Enter presses.
    EXPECT_TRUE(form->acceptButton()->isDefault());

    EXPECT_EQ(checked("RadioGroupFailureQuant"), 1);
    EXPECT_EQ(checked("RadioGroupCondQuant"), 0);
    // Position 4 of the event group is the per-hour scale, which matches LabelFreqUnit below.
    EXPECT_EQ(checked("RadioGroupEventQuant"), 4);
    EXPECT_EQ(checked("RadioGroupConseqQuant"), 0);
    EXPECT_EQ(checked("RadioGroupManagementQuant"), 0); // no project
    EXPECT_EQ(radio("RadioGroupFailureQuant", 2)->text(),
              S("Safety Integrity Level (SIL)/Level of Confidence (SIL1 - SIL4)"));
    EXPECT_EQ(radio("RadioGroupEventQuant", 5)->text(), S("Categories consistent with Barrier point system (Orvak)"));

    // Shown, not changed in this edition.
    EXPECT_FALSE(control<QGroupBox>(S("RadioGroupConseqQuant"))->isEnabled());
    EXPECT_FALSE(memo()->isEnabled());
    EXPECT_FALSE(control<QLabel>(S("LabelSeverityMemo"))->isEnabled());
    EXPECT_FALSE(form->pages()->widget(TQuantOptionsForm::TabSheetTime)->isEnabled());
    EXPECT_FALSE(control<QGroupBox>(S("RadioGroupManagementQuant"))->isEnabled());
    EXPECT_FALSE(frequencyGrid()->isEnabled());
    EXPECT_TRUE(control<QPushButton>(S("BtnShowMatrix"))->isEnabled());
    EXPECT_TRUE(control<QGroupBox>(S("RadioGroupFailureQuant"))->isEnabled());

    // Derived from a 365-day year: weeks a year are 365 / 7 = 52.1428571428571, days a month 365 /
    // 12 = 30.4166666666667, weeks a month 30.4166666666667 / 7 = 4.3452380952381, and hours a
    // month 8760 / 12 = 730.
    const std::pair<const char *, const char *> times[] = {
        {"EditMonthsYear", "12"},   {"EditWeeksYear", "52.1428571428571"}, {"EditDaysYear", "365"},
        {"EditHoursYear", "8760"},  {"EditWeeksMonth", "4.3452380952381"}, {"EditDaysMonth", "30.4166666666667"},
        {"EditHoursMonth", "730"},  {"EditDaysWeek", "7"},                 {"EditHoursWeek", "168"},
        {"EditHoursDay", "24"},
    };
    for (const auto &[name, text] : times)
        EXPECT_EQ(control<QLineEdit>(S(name))->text(), S(text)) << name;

    EXPECT_EQ(control<QLabel>(S("LabelFreqUnit"))->text(), S("Expected Frequency of Occurrence per Hour"));
    EXPECT_EQ(frequencyGrid()->horizontalHeaderItem(0)->text(), S("Class Title"));
    EXPECT_EQ(frequencyGrid()->horizontalHeaderItem(1)->text(),
              S("Min. Frequency (Expected Frequency of Occurrence per Hour)"));
    EXPECT_EQ(frequencyGrid()->item(0, 0)->text(), S("Frequent"));
    EXPECT_EQ(frequencyGrid()->item(3, 0)->text(), S("Very Improbable"));
    // Four classes are shown; the last has minimum frequency 0, and there is no fifth row.
    EXPECT_EQ(frequencyGrid()->item(3, 1)->text(), S("0"));
    EXPECT_EQ(frequencyGrid()->item(4, 0), nullptr);

    // Showing changed nothing.
    EXPECT_FALSE(form->edit().OptionsChanged());
    EXPECT_EQ(changes.Count(), 0);
    EXPECT_EQ(FailureQuantification, faqOrvak);
}

TEST_F(QuantOptionsFormTest, ScalesChosenWithMouseAndKeysAreInForceAtOnce)
{
    open();
    showTab(TQuantOptionsForm::TabBarrier);
    // A click applies the scale to the global at once, without Accept.
    click(radio("RadioGroupFailureQuant", 2));
    EXPECT_EQ(FailureQuantification, faqSIL);

    showTab(TQuantOptionsForm::TabSheetCondEvents);
    QRadioButton *perHour = radio("RadioGroupEventQuant", 4);
    perHour->setFocus();
    // Up moves the checked button from position 4, per hour, to position 3, per day.
    QTest::keyClick(perHour, Qt::Key_Up);
    EXPECT_EQ(EventQuantification, evqFreqDay);
    click(radio("RadioGroupCondQuant", 1));
    EXPECT_EQ(ConditionQuantification, cdqOrvak);

    // One "Name=value" line per option, in the order the choices were made.
    EXPECT_EQ(changes.Lines(), QStringList({S("FailureQuantification=faqSIL"), S("EventQuantification=evqFreqDay"),
                                            S("ConditionQuantification=cdqOrvak")}));
    EXPECT_TRUE(form->edit().OptionsChanged());

    // The next tab shown uses the new event scale.
    showTab(TQuantOptionsForm::TabSheetRiskMatrix);
    EXPECT_EQ(control<QLabel>(S("LabelFreqUnit"))->text(), S("Expected Frequency of Occurrence per Day"));
    EXPECT_EQ(frequencyGrid()->horizontalHeaderItem(1)->text(),
              S("Min. Frequency (Expected Frequency of Occurrence per Day)"));
    // The class minimum of 0.1 a year, shown per day: 0.1 / 365 = 0.000273973 to six significant
    // digits.
    EXPECT_EQ(frequencyGrid()->item(0, 1)->text(), S("0.000273973")); // 0.1 a year, per day
}

TEST_F(QuantOptionsFormTest, ViewingTheTimeRelationsAloneMarksTheOptionsChanged)
{
    const struct
    {
        bool viewTime;
        bool changesSaved;
    } cases[] = {{false, true}, {true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.viewTime);
        ChangesSaved = true;
        // The form lives across rows, so it is put back on the Barrier tab before each opening.
        showTab(TQuantOptionsForm::TabBarrier);
        open();
        if (c.viewTime)
            showTab(TQuantOptionsForm::TabSheetTime);
        form->acceptButton()->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(ChangesSaved, c.changesSaved);
        // Accept has no option values to write, so no local options file appears.
        EXPECT_FALSE(QFileInfo::exists(LocalOptionsFile())); // nothing to merge
    }
    // Opened on that tab, the activation that follows the showing clears the mark again.
    ChangesSaved = true;
    // The loop's last row left the form on the time tab, so it opens there.
    open();
    form->acceptButton()->click();
    EXPECT_TRUE(ChangesSaved);
}

TEST_F(QuantOptionsFormTest, SeveritiesTypedUnderTheFreeTextScale)
{
    SeverityList = {S("Minor")};
    open();
    // Activation disables the memo; showing the tab under the free-text scale opens it for typing.
    showTab(TQuantOptionsForm::TabConsequences);
    ASSERT_TRUE(memo()->isEnabled());
    EXPECT_FALSE(memo()->isReadOnly());
    EXPECT_EQ(memo()->toPlainText(), S("Minor"));

    memo()->setFocus();
    // Ctrl+End puts the cursor after "Minor", so Return starts a new line for "Major".
    QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo(), Qt::Key_Return);
    QTest::keyClicks(memo(), S("Major"));
    // Leaving the memo commits its lines to SeverityList.
    QTest::keyClick(memo(), Qt::Key_Tab); // leaves the memo
    EXPECT_FALSE(memo()->hasFocus());
    EXPECT_EQ(SeverityList, QStringList({S("Minor"), S("Major")}));
    // Entries are joined with ")%(". A new severity list also writes MatrixColorString with one
    // '4' per cell of two severities times the class count: four classes give "44444444".
    EXPECT_EQ(changes.Lines(), QStringList({S("SeverityList=Minor)%(Major"),
                                            S("MatrixColorString=") + QString(2 * FrequencyClassList.size(), QLatin1Char('4'))}));

    // Accept with the focus still in the memo takes its lines too.
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo(), S(" Injury"));
    // Accept commits the memo even though the focus never left it.
    form->acceptButton()->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(SeverityList, QStringList({S("Minor"), S("Major Injury")}));
    EXPECT_EQ(SavedLocal(S("SeverityList")), S("Minor)%(Major Injury"));
}

TEST_F(QuantOptionsFormTest, ASeverityThatWouldNotReadBackKeepsTheDialogOpen)
{
    SeverityList = {S("Minor")};
    open();
    showTab(TQuantOptionsForm::TabConsequences);
    memo()->setFocus();
    QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
    // The typed separator would split the entry into more entries when read back.
    QTest::keyClicks(memo(), S(")%("));
    MessageRecorder messages;
    form->acceptButton()->click();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.requests().front().kind, MessageKind::Warning);
    EXPECT_TRUE(form->isVisible());
    // The warning leaves SeverityList and the local file as they were before Accept.
    EXPECT_EQ(SeverityList, QStringList({S("Minor")}));
    EXPECT_FALSE(QFileInfo::exists(LocalOptionsFile()));

    // Backspace removes the last "(", leaving "Minor)%", which reads back as one entry.
    QTest::keyClick(memo(), Qt::Key_Backspace);
    form->acceptButton()->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(SeverityList, QStringList({S("Minor)%")}));
}

TEST_F(QuantOptionsFormTest, StandardScalesShowTheirCategoriesReadOnly)
{
    // The risk-graph scale is expected to show as position 2 of the consequence group.
    ConsequenceQuantification = csqRiskGraph;
    open();
    showTab(TQuantOptionsForm::TabConsequences);
    EXPECT_EQ(checked("RadioGroupConseqQuant"), 2);
    EXPECT_FALSE(memo()->isEnabled());
    EXPECT_TRUE(memo()->isReadOnly());
    // A standard scale lists its fixed categories, here X1 to X6, read-only, and records nothing
    // in the change set.
    EXPECT_EQ(memo()->toPlainText(), S("X1\nX2\nX3\nX4\nX5\nX6"));
    EXPECT_EQ(changes.Count(), 0);
}

TEST_F(QuantOptionsFormTest, DefineAreasChecksTheListsFirst)
{
    const struct
    {
        QStringList severities;
        QStringList classes;
        QString message; // empty: the matrix opens
    } cases[] = {
        {{}, {S("0.001"), S("0")}, NoSeverityClassesMessage},
        {{S("Minor")}, {S("0.001")}, NoFrequencyClassesMessage},
        {{S("Minor")}, {}, NoFrequencyClassesMessage},
        {{S("Minor")}, {S("0.001"), S("0")}, QString()},
    };
    open();
    showTab(TQuantOptionsForm::TabSheetRiskMatrix);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        SeverityList = c.severities;
        FrequencyClassList = c.classes;
        matrixShown = 0;
        MessageRecorder messages;
        // The lists are checked before showRiskMatrix is called, so a message means the counter
        // stays at 0.
        QTest::mouseClick(control<QPushButton>(S("BtnShowMatrix")), Qt::LeftButton);
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(matrixShown, c.message.isEmpty() ? 1 : 0);
    }
    EXPECT_TRUE(form->isVisible());
}

TEST_F(QuantOptionsFormTest, CancelKeepsChoicesInForceAndALaterAcceptStoresThem)
{
    open();
    click(radio("RadioGroupFailureQuant", 1));
    ChangesSaved = true;
    // Cancel does not undo: the clicked scale stays in force, while nothing is saved and
    // ChangesSaved is untouched.
    form->cancelButton()->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(FailureQuantification, faqOrvak);
    EXPECT_FALSE(QFileInfo::exists(LocalOptionsFile()));
    EXPECT_TRUE(ChangesSaved);

    // Opened again, the group shows the choice; accepting untouched stores it from the change set.
    open();
    EXPECT_EQ(checked("RadioGroupFailureQuant"), 1);
    form->acceptButton()->click();
    // Accept stores what the change set holds, even when nothing was clicked in this opening.
    EXPECT_EQ(SavedLocal(S("FailureQuantification")), S("faqOrvak"));
    EXPECT_TRUE(ChangesSaved); // nothing changed since this opening
}

TEST_F(QuantOptionsFormTest, AcceptWithoutCloseTwice)
{
    open();
    ChangesSaved = true;
    click(radio("RadioGroupFailureQuant", 2));
    // Apply saves the local options and marks the project changed, but keeps the dialog open.
    form->applyButton()->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(ChangesSaved);
    EXPECT_EQ(SavedLocal(S("FailureQuantification")), S("faqSIL"));

    // The file changes behind the dialog's back; the second apply brings every choice back.
    LocalOptions->Clear();
    // An emptied file shows whether the second apply rewrites the whole change set or only the new
    // choice.
    LocalOptions->Save();
    ChangesSaved = true;
    showTab(TQuantOptionsForm::TabSheetCondEvents);
    click(radio("RadioGroupEventQuant", 0));
    form->applyButton()->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(ChangesSaved);
    EXPECT_EQ(SavedLocal(S("FailureQuantification")), S("faqSIL"));
    EXPECT_EQ(SavedLocal(S("EventQuantification")), S("evqFreqYear"));
    // Two options were chosen, so the change set holds two entries.
    EXPECT_EQ(changes.Count(), 2);
}

TEST_F(QuantOptionsFormTest, LocalOptionsOffWritesNoFile)
{
    // With local options off, Accept writes no file but still marks the project changed.
    KeepOptionsLocal = false;
    open();
    click(radio("RadioGroupFailureQuant", 2));
    form->acceptButton()->click();
    EXPECT_FALSE(QFileInfo::exists(LocalOptionsFile()));
    EXPECT_FALSE(ChangesSaved);
}

TEST_F(QuantOptionsFormTest, AFailedSaveIsReportedAndTheDialogStays)
{
    // A folder where saving local options cannot succeed; the test needs one to exist.
    const QString blocked = MakeBlockedAppDataFolder(S("quantform_blocked"));
    ASSERT_FALSE(blocked.isEmpty());
    open();
    click(radio("RadioGroupFailureQuant", 2));
    // For this scope the app data folder is the blocked one, and LocalOptions is remade so that it
    // saves there.
    AppDataScope scope(blocked);
    LocalOptions = std::make_unique<TMySettings>(S("VantraOptions"));
    MessageRecorder messages;
    form->acceptButton()->click();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.requests().front().kind, MessageKind::Error);
    // The error message names the store that failed, so the user can tell which file it was.
    EXPECT_TRUE(messages.texts().front().contains(S("VantraOptions"))) << messages.texts().front().toStdString();
    EXPECT_TRUE(form->isVisible());
    // The scale chosen before Accept stays in force although saving it failed.
    EXPECT_EQ(FailureQuantification, faqSIL);
}

TEST_F(QuantOptionsFormTest, HelpShowsTheDialogsAndTheManagementTopics)
{
    open();
    form->helpButton()->click();
    EXPECT_TRUE(HelpWindow::instance()->browser()->source().toString().endsWith(S("quantification.html")));
    showTab(TQuantOptionsForm::TabSheetManagementQuant);
    form->pages()->tabBar()->setFocus();
    // F1 on the tab bar opens the topic of the tab shown, not the dialog's own topic.
    QTest::keyClick(form->pages()->tabBar(), Qt::Key_F1);
    EXPECT_TRUE(HelpWindow::instance()->browser()->source().toString().endsWith(S("managementeffect.html")));
}

TEST_F(QuantOptionsFormTest, FitsASmallScreen)
{
    open();
    // Checked for every tab, not just the one shown.
    ExpectEveryTabFitsASmallScreen(*form, *form->pages(), S("quantoptionsform"));
}

// ---- through the main window

class QuantOptionsFormInWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test works on a copy of the example project, opened in the window.
        m_project = OpenExampleCopy(window, S("quantoptionsform"));
        ASSERT_TRUE(window->diagramView()->diagram());
    }
    /// Runs "&Units and Quantification" with the user's work done by work, then Accept.
    void runDialog(const std::function<void(TQuantOptionsForm &)> &work)
    {
        // RunModalDialog triggers the menu action, hands the open dialog to the lambda, and
        // returns whether the dialog ran.
        EXPECT_TRUE(RunModalDialog<TQuantOptionsForm>(window->action(S("UnitsQuantification")),
                                                      [&work](TQuantOptionsForm &dialog) {
                                                          work(dialog);
                                                          dialog.acceptButton()->click();
                                                      }));
    }
    static void choose(TQuantOptionsForm &dialog, const char *group, int position)
    {
        auto *button = dialog.findChild<QRadioButton *>(S(group) + QLatin1Char('_') + QString::number(position));
        ASSERT_TRUE(button);
        // The tab holding the button is shown first, so the click lands on a visible widget.
        for (int i = 0; i < dialog.pages()->count(); ++i)
            if (dialog.pages()->widget(i)->isAncestorOf(button))
                dialog.pages()->setCurrentIndex(i);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    std::unique_ptr<OpeningMainForm> window;
    QString m_project;
};

TEST_F(QuantOptionsFormInWindow, NewUnitsReachTheStoresThePageAndTheRiskEvaluation)
{
    EXPECT_TRUE(window->action(S("UnitsQuantification"))->isEnabled());
    // A barrier selected: its page names the failure scale.
    TGraphElement *barrier = GraphElements->GetBarrier(0);
    // Clicking the barrier selects it, so the information page describes its failure scale.
    QTest::mouseClick(window->diagramView()->widget(), Qt::LeftButton, {}, barrier->CanvasPos());
    ASSERT_EQ(window->diagramView()->SelectedElement(), barrier);
    // The page file is read anew on each call, so later calls see it rewritten.
    const auto page = [] { return QString::fromUtf8(ReadWholeFile(InformationPageFileName())); };
    EXPECT_TRUE(page().contains(S("Probability of Failure on Demand (PFD)")));
    // An open risk evaluation shows the consequences' frequencies per year, as the project keeps them.
    window->action(S("ConsequenceRisk1"))->trigger();
    TRiskEvaluationForm *evaluation = window->riskEvaluationForm();
    ASSERT_TRUE(evaluation->isVisible());
    // Scans every cell's display text in the evaluation grid.
    const auto evaluationShows = [evaluation](const QString &text) {
        const AnalysisTable &table = evaluation->grid()->table();
        for (int row = 0; row < int(table.rows.size()); ++row)
            for (int column = 0; column < table.columnCount(); ++column)
                if (table.cell(row, column).displayText() == text)
                    return true;
        return false;
    };
    EXPECT_TRUE(evaluationShows(S("Expected Frequency of Occurrence per Year")));

    ChangesSaved = true;
    runDialog([](TQuantOptionsForm &dialog) {
        choose(dialog, "RadioGroupFailureQuant", 2);
        // Position 3 of the event group is the per-day scale.
        choose(dialog, "RadioGroupEventQuant", 3);
    });

    EXPECT_FALSE(ChangesSaved);
    // The choices must reach both the project document's ProjectSettings node and the local
    // options file.
    const TXMLNode settings = FindNode(CurrentProject.Document->DocumentElement(), "ProjectSettings");
    ASSERT_TRUE(FindNode(settings, "FailureQuantification"));
    EXPECT_STREQ(FindNode(settings, "FailureQuantification").attribute("Value").value(), "faqSIL");
    EXPECT_STREQ(FindNode(settings, "EventQuantification").attribute("Value").value(), "evqFreqDay");
    EXPECT_EQ(SavedLocal(S("FailureQuantification")), S("faqSIL"));
    EXPECT_EQ(SavedLocal(S("EventQuantification")), S("evqFreqDay"));

    // The selection survives the dialog; the page and the open evaluation are rebuilt with the new
    // scales.
    EXPECT_EQ(window->diagramView()->SelectedElement(), GraphElements->GetBarrier(0));
    EXPECT_TRUE(page().contains(S("Safety Integrity Level (IEC 61508 1-4)")));
    EXPECT_FALSE(page().contains(S("Probability of Failure on Demand (PFD)")));
    EXPECT_TRUE(evaluationShows(S("Expected Frequency of Occurrence per Day")));
    EXPECT_FALSE(evaluationShows(S("Expected Frequency of Occurrence per Year")));
}

TEST_F(QuantOptionsFormInWindow, TheManagementTabShowsTheProjectsMethod)
{
    runDialog([](TQuantOptionsForm &dialog) {
        dialog.pages()->setCurrentIndex(TQuantOptionsForm::TabSheetManagementQuant);
        // With a project open, the group shows the project's method; without one, position 0 is
        // checked.
        EXPECT_TRUE(dialog.findChild<QRadioButton *>(S("RadioGroupManagementQuant_1"))->isChecked()); // MultiplicativePFD
    });
}

TEST_F(QuantOptionsFormInWindow, DefineAreasOpensTheMatrixWithoutConsequenceNames)
{
    bool matrixOpened = false;
    runDialog([&](TQuantOptionsForm &dialog) {
        dialog.pages()->setCurrentIndex(TQuantOptionsForm::TabSheetRiskMatrix);
        // A zero-delay timer fires inside the matrix form's modal loop, because the click below
        // returns only after that loop ends.
        QTimer::singleShot(0, &dialog, [&] {
            auto *matrix = dynamic_cast<TRiskMatrixForm *>(QApplication::activeModalWidget());
            ASSERT_TRUE(matrix);
            matrixOpened = true;
            EXPECT_FALSE(matrix->showsConsequences());
            matrix->close();
        });
        dialog.findChild<QPushButton *>(S("BtnShowMatrix"))->click();
        EXPECT_TRUE(matrixOpened);
        // Once the matrix is closed, the options dialog is again the active modal widget.
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    });
    EXPECT_TRUE(matrixOpened);
}

TEST_F(QuantOptionsFormInWindow, AnAutosavedProjectKeepsItsUnits)
{
    const QDateTime start = QDateTime::currentDateTime();
    // More than five minutes past the open, the change made on Accept is autosaved at once, which
    // leaves ChangesSaved true.
    ClockOverride clock(start.addSecs(301)); // the open was more than five minutes ago
    runDialog([](TQuantOptionsForm &dialog) { choose(dialog, "RadioGroupFailureQuant", 1); });
    const QString autosave = AppDataFolder() + S("/AutoSave.xml");
    ASSERT_TRUE(QFileInfo::exists(autosave));
    EXPECT_TRUE(ChangesSaved);

    // Reopened without local options, the copy brings the scale back.
    LocalOptions->Clear();
    LocalOptions->Save();
    // After local options are cleared and the scale is set elsewhere, only the autosaved copy can
    // bring faqOrvak back.
    FailureQuantification = faqPFD;
    // The window's open prompt answers with the autosave path, so OpenProject1Click opens that
    // copy.
    window->openAnswer = autosave;
    window->OpenProject1Click(nullptr);
    EXPECT_EQ(FailureQuantification, faqOrvak);
}

} // namespace
