// Find in the main window as a user works it: Ctrl+F, typing, Enter or a double click to show a hit,
// F3 and Shift+F3; and "Export All Diagrams to PDF...".
#include "browser/informationpage.h"
#include "graphics/finder.h"
#include "graphics/graphelements.h"
#include "graphics/graphicstools.h"
#include "appearance/graphicsoptions.h"
#include "model/project.h"
#include "settings/settingsstore.h"
#include "shell/diagramview.h"
#include "shell/findpanel.h"
#include "shell/jumpplacement.h"
#include "shell/mainwindow.h"
#include "shell/projectfiles.h"
#include "support/messages.h"
#include "openedwindow.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Each test copies the find test project into a temporary folder, opens it in a shown main window
// and opens the find panel through the Find action.
class FindPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTempFolder(S("findpanel"));
        project = folder + S("/find_project.vtlx");
        // The test works on a copy, so tests that export or write files never change the test data
        // file.
        ASSERT_TRUE(QFile::copy(TestDataPath(S("shell/find_project.vtlx")), project));
        window = ShowWindowWithProject(project);
        ASSERT_TRUE(window);
        window->action(S("Find1"))->trigger();
        panel = window->findPanel();
    }

    void type(const QString &text)
    {
        // The field is cleared first and the text typed key by key, so the hit list is rebuilt per
        // keystroke as it is for a user.
        panel->textField()->clear();
        QTest::keyClicks(panel->textField(), text);
    }
    /// The rows as shown: "name | kind | diagram".
    QStringList rows() const
    {
        QStringList lines;
        // The three columns of each row are read through the model, so the test sees the texts the
        // view displays.
        const QAbstractItemModel *model = panel->hitList()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            lines << QStringLiteral("%1 | %2 | %3")
                         .arg(model->index(r, 0).data().toString(), model->index(r, 1).data().toString(),
                              model->index(r, 2).data().toString());
        return lines;
    }
    QString selectedName() const
    {
        const TGraphElement *selected = window->diagramView()->SelectedElement();
        // Empty when nothing is selected, which is how a hit on a diagram itself or on an element
        // in no diagram shows.
        return selected ? selected->ObjectElement()->Name() : QString();
    }

    std::unique_ptr<AnsweredMainForm> window;
    TFindPanel *panel = nullptr;
    QString folder;
    QString project;
};

TEST_F(FindPanelTest, TheListFollowsEveryKeystroke)
{
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(window->action(S("Find1"))->shortcut(), QKeySequence(QKeySequence::Find));
    // Matching ignores case and the umlaut: UBER finds both ÜBERDRUCK and Überdruck.
    type(S("UBER"));
    EXPECT_EQ(rows(), (QStringList{S("Boiler ÜBERDRUCK | Barrier Diagram | Boiler ÜBERDRUCK"),
                                   S("Überdruck im Kessel | Initial Event | Boiler ÜBERDRUCK")}));
    EXPECT_EQ(panel->countLabel()->text(), S("2 found"));
    type(S("cavitation"));
    EXPECT_EQ(rows(), (QStringList{S("Pump cavitation | Consequence | Boiler ÜBERDRUCK"),
                                   S("Pump cavitation | Initial Condition | Pump house")}));
    type(S("month"));
    // A measure's row names its diagram and, in brackets, the barrier it stands beside.
    EXPECT_EQ(rows(), QStringList{S("Monthly pump check | Measure | Pump house (beside Pump trip)")});

    type(S("kessel"));
    EXPECT_EQ(rows().size(), 1);
    // With descriptions searched as well, a hit found only in a description is added, here one
    // placed in no diagram.
    panel->descriptionsBox()->setChecked(true);
    EXPECT_EQ(rows(), (QStringList{S("Überdruck im Kessel | Initial Event | Boiler ÜBERDRUCK"),
                                   S("Unplaced remark | Condition | (in no diagram)")}));
    type(S("xyz"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(panel->countLabel()->text(), S("Not found"));
    // An empty field clears the count label rather than showing Not found.
    panel->textField()->clear();
    EXPECT_TRUE(panel->countLabel()->text().isEmpty());
}

TEST_F(FindPanelTest, EnterShowsTheHitInTheMiddleMarkedWithItsPage)
{
    ASSERT_EQ(CurrentDiagram, 0);
    type(S("far corner"));
    // Enter shows the first hit: the window switches to the hit's diagram, selects the element and
    // writes its information page.
    QTest::keyClick(panel->textField(), Qt::Key_Return);

    EXPECT_EQ(CurrentDiagram, 1);
    EXPECT_EQ(window->statusText(), S("Current Diagram: Pump house"));
    ASSERT_EQ(selectedName(), S("Far corner"));
    const TGraphElement *element = window->diagramView()->SelectedElement();
    // The red outline stands around it.
    const auto [cornerA, cornerB] = movingOutlineCorners();
    // The outline's corners may come in any order, so the rectangle is normalized before the
    // check.
    EXPECT_TRUE(QRect(cornerA, cornerB).normalized().contains(element->CanvasPos()));
    // In the middle of the part of the view that the panel leaves free.
    const TDiagramView *view = window->diagramView();
    const QRect shown(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
    // The free part is the viewport less what the panel covers, or the whole viewport when no
    // rectangle is returned. Translating by the viewport's global top left makes it relative to
    // the viewport, and adding the scroll values turns its centre into canvas coordinates.
    const QRect free = UncoveredPartOf(shown, panel->frameGeometry(), QSize(element->ElWidth(), element->ElHeight()))
                           .value_or(shown)
                           .translated(-shown.topLeft());
    const QPoint middle(view->horizontalScrollBar()->value() + free.center().x(),
                        view->verticalScrollBar()->value() + free.center().y());
    // A distance of up to 2 pixels is allowed.
    EXPECT_LE((middle - element->CanvasPos()).manhattanLength(), 2)
        << middle.x() << "," << middle.y() << " vs " << element->CanvasPos().x() << "," << element->CanvasPos().y();
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(InformationPageFileName())).contains(S("Far corner")));

    // A double click on another row shows that one, here in the other diagram.
    type(S("relief"));
    const QModelIndex row = panel->hitList()->model()->index(0, 0);
    // A real double click: press, release, then the double click (QTest sends only the last).
    const QPoint at = panel->hitList()->visualRect(row).center();
    QTest::mouseClick(panel->hitList()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(panel->hitList()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(CurrentDiagram, 0);
    EXPECT_EQ(selectedName(), S("Relief valve"));
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(InformationPageFileName())).contains(S("Relief valve")));
}

TEST_F(FindPanelTest, FindNextAndPreviousStepThroughTheHits)
{
    EXPECT_EQ(window->action(S("FindNext1"))->shortcut(), QKeySequence(QKeySequence::FindNext));
    EXPECT_EQ(window->action(S("FindPrevious1"))->shortcut(), QKeySequence(QKeySequence::FindPrevious));
    type(S("pump"));
    // The search for pump gives 8 hits across both diagrams and the common element.
    const int count = int(panel->hits().size());
    ASSERT_EQ(count, 8);

    window->action(S("FindNext1"))->trigger();
    // From no current hit, Find Next goes to hit 0, and the label counts from 1.
    EXPECT_EQ(panel->currentHit(), 0);
    EXPECT_EQ(CurrentDiagram, 0);
    EXPECT_EQ(selectedName(), S("Pump cavitation"));
    EXPECT_EQ(panel->countLabel()->text(), S("1 of 8"));

    window->action(S("FindNext1"))->trigger(); // the diagram itself: shown, nothing marked
    EXPECT_EQ(CurrentDiagram, 1);
    EXPECT_EQ(selectedName(), QString());
    window->action(S("FindNext1"))->trigger();
    EXPECT_EQ(selectedName(), S("Pump trip"));

    window->action(S("FindPrevious1"))->trigger();
    window->action(S("FindPrevious1"))->trigger();
    // Three Finds Next left the current hit at 2; three steps back reach 1, then 0, then wrap
    // around to the last hit, 7.
    window->action(S("FindPrevious1"))->trigger(); // before the first: the last
    EXPECT_EQ(panel->currentHit(), count - 1);
    EXPECT_EQ(panel->countLabel()->text(), S("8 of 8"));
    // The common element shows in no diagram: its name in the status bar, the diagram stays.
    EXPECT_EQ(window->statusMessage(), S("Common Element \"Shared pump controller\" is in no diagram"));
    // The diagram stays 0 because the common element opens none; hit 0 had already switched to
    // diagram 0.
    EXPECT_EQ(CurrentDiagram, 0);
    EXPECT_EQ(selectedName(), QString());
}

TEST_F(FindPanelTest, AMeasureMarksItsBarrierWhileMeasuresAreHidden)
{
    type(S("monthly"));
    QTest::keyClick(panel->textField(), Qt::Key_Return);
    EXPECT_EQ(selectedName(), S("Pump trip"));
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(InformationPageFileName())).contains(S("Monthly pump check")));

    // With measures shown in the graph, Enter now marks the measure itself instead of its barrier.
    window->action(S("ShowMeasuresinGraph1"))->trigger();
    ASSERT_TRUE(ShowMeasuresInGraph);
    QTest::keyClick(panel->textField(), Qt::Key_Return);
    const TGraphElement *selected = window->diagramView()->SelectedElement();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->ElementType(), MeasureType);
    EXPECT_EQ(selectedName(), S("Monthly pump check"));
}

TEST_F(FindPanelTest, OpeningAnotherProjectSearchesItInstead)
{
    type(S("e"));
    ASSERT_FALSE(panel->hits().empty());
    window->openAnswer = S(VANTRIX_EXAMPLES "/plant.vtlx");
    window->OpenProject1Click(nullptr);
    const TProjectFinder finder(*CurrentProject.Project);
    // The panel redoes the current search over the newly opened project, so its hits equal a fresh
    // finder's.
    EXPECT_EQ(panel->hits(), finder.Find(S("e")));
    EXPECT_EQ(rows().size(), int(panel->hits().size()));

    // A file that cannot be opened leaves the open project to find in.
    const std::vector<FindHit> before = panel->hits();
    // A missing file leaves the hits unchanged, and new searches still run over the project that
    // stayed open.
    window->openAnswer = folder + S("/missing.vtlx");
    const MessageRecorder messages;
    window->OpenProject1Click(nullptr);
    EXPECT_EQ(panel->hits(), before);
    type(S("pump"));
    EXPECT_EQ(panel->hits(), finder.Find(S("pump")));
}

TEST_F(FindPanelTest, ExportAllDiagramsToOnePdf)
{
    QAction *item = window->action(S("ExportAllPdf1"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    window->pdfAnswer = folder + S("/both.pdf");
    item->trigger();
    // The proposed name is the project's base name with .pdf; the file then written has two
    // /MediaBox entries, one page for each of the project's two diagrams.
    EXPECT_EQ(window->proposedPdf, S("find_project.pdf"));
    const QByteArray pdf = ReadWholeFile(folder + S("/both.pdf"));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdf.count("/MediaBox"), 2);
    QString remembered;
    // The folder of the chosen file is stored as PictureDirectory.
    ASSERT_TRUE(AppSettings->GetSettings(S("PictureDirectory"), remembered));
    EXPECT_EQ(remembered, folder);

    // Never over the project's own file.
    window->pdfAnswer = project;
    const MessageRecorder messages;
    item->trigger();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.texts().constFirst().contains(S("own file")));
    EXPECT_EQ(ReadWholeFile(project), ReadWholeFile(TestDataPath(S("shell/find_project.vtlx"))));
}

} // namespace
