// Comparing the open project with an older revision as a user does it: File > Compare With
// Revision..., the marks on the diagram (also in a saved picture), the "Changes" window, its
// double click, a removed element in its old diagram, the page with old -> new, End Comparison.
#include "browser/informationpage.h"
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "model/project.h"
#include "shell/comparewindow.h"
#include "shell/diagramview.h"
#include "shell/elementbrowserframe.h"
#include "shell/projectfiles.h"
#include "openedwindow.h"
#include "testsupport.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class CompareWindowTest : public ::testing::Test
{
protected:
    void open(const char *newRevision, const char *oldRevision)
    {
        const QString folder = MakeTempFolder(S("comparewindow"));
        const QString project = folder + S("/new.vtlx");
        ASSERT_TRUE(QFile::copy(TestDataPath(S("compare/") + S(newRevision)), project));
        window = ShowWindowWithProject(project);
        ASSERT_TRUE(window);
        window->revisionAnswer = TestDataPath(S("compare/") + S(oldRevision));
        window->action(S("CompareWithRevision1"))->trigger();
        changes = window->changesWindow();
    }
    int rowOf(const QString &element, const QString &change, const QString &property = QString()) const
    {
        const auto &list = changes->changes();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].element == element && ChangeTypeText(list[i].change) == change
                && (property.isEmpty() || list[i].property == property))
                return int(i);
        return -1;
    }
    const TAbstractElement *operation(const QString &name) const
    {
        const TBarrierDiagram *diagram = CurrentProject.Project->GetDiagram(0);
        return diagram->DiagramBarriers.GetFromName(name);
    }
    /// The colour just outside the element's box in the picture Save Graph writes.
    QColor outlineColour(const QString &name) const
    {
        TBarrierDiagram *diagram = CurrentProject.Project->GetDiagram(0);
        TGraphElements graph(diagram);
        TDiagramScale scale;
        DrawDiagramPicture(*diagram, graph, scale);
        QColor colour;
        graph.forEachElement([&](TGraphElement *element) {
            if (element->ObjectElement() && element->ObjectElement()->Name() == name)
                colour = DiagramBitmap.pixelColor(element->left() - 5, element->top() - 5);
        });
        return colour;
    }

    std::unique_ptr<AnsweredMainForm> window;
    TChangesWindow *changes = nullptr;
};

TEST_F(CompareWindowTest, MarksListJumpAndEnd)
{
    open("edited.vtlx", "base.vtlx");
    ASSERT_TRUE(changes->isVisible());
    QStringList lines;
    for (const RevisionChange &change : changes->changes())
        lines << change.kind + S(" ") + change.element + S(" ") + change.property + S(" ") + change.oldValue.displayText() + S(" ") + change.newValue.displayText();
    EXPECT_EQ(changes->changeList()->model()->rowCount(), 7) << lines.join(S("\n")).toStdString();
    EXPECT_TRUE(window->action(S("EndComparison1"))->isEnabled());

    // Added green, changed amber, unchanged not marked: in the picture as saved or printed.
    EXPECT_EQ(changes->markOf(operation(S("Water curtain"))), CompareMark::Added);
    EXPECT_EQ(outlineColour(S("Water curtain")), QColor(0, 160, 0));
    EXPECT_EQ(outlineColour(S("Fire")), QColor(255, 160, 0));
    EXPECT_EQ(outlineColour(S("Bund")), QColor(Qt::white));

    // A double click shows the element as Find does, its page with old -> new.
    const int fire = rowOf(S("Fire"), S("changed"));
    ASSERT_GE(fire, 0);
    const QModelIndex index = changes->changeList()->model()->index(fire, 2);
    changes->changeList()->scrollTo(index);
    const QRect cell = changes->changeList()->visualRect(index);
    // A real double click: press, release, then the double click (QTest sends only the last).
    QTest::mouseClick(changes->changeList()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(changes->changeList()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(window->diagramView()->SelectedElement());
    EXPECT_EQ(window->diagramView()->SelectedElement()->ObjectElement()->Name(), S("Fire"));
    const QString page = QString::fromUtf8(ReadWholeFile(InformationPageFileName()));
    EXPECT_TRUE(page.contains(S("Changed in this revision"))) << page.toStdString();
    EXPECT_TRUE(page.contains(S("<td>Severity</td><td>High &rarr; Low</td>"))) << page.toStdString();
    EXPECT_TRUE(page.contains(S("<td>Matrix colour (derived)</td><td>Red &rarr; Yellow</td>")));

    // A removed element shows in its old diagram.
    changes->choose(rowOf(S("Either"), S("removed")));
    ASSERT_TRUE(changes->oldDiagramWindow());
    EXPECT_TRUE(changes->oldDiagramWindow()->isVisible());
    EXPECT_TRUE(changes->oldDiagramWindow()->windowTitle().contains(S("Reactor")));
    EXPECT_FALSE(changes->oldDiagramPicture()->pixmap().isNull());

    window->action(S("EndComparison1"))->trigger();
    EXPECT_FALSE(changes->isVisible());
    EXPECT_FALSE(changes->comparing());
    EXPECT_FALSE(window->action(S("EndComparison1"))->isEnabled());
    EXPECT_EQ(outlineColour(S("Water curtain")), QColor(Qt::white));
    window->browserFrame()->DisplayInformation(const_cast<TAbstractElement *>(operation(S("Water curtain"))));
    EXPECT_FALSE(QString::fromUtf8(ReadWholeFile(InformationPageFileName())).contains(S("Changed in this revision")));
}

TEST_F(CompareWindowTest, DerivedOnlyDashedAndUnreadableRevisionKeepsTheView)
{
    open("common_changed.vtlx", "base.vtlx");
    ASSERT_TRUE(changes->comparing());
    for (const char *barrier : {"Temperature trip", "Pressure trip", "Relief valve"})
        EXPECT_EQ(changes->markOf(operation(S(barrier))), CompareMark::DerivedOnly) << barrier;
    EXPECT_FALSE(changes->markOf(operation(S("Bund"))).has_value());

    // A file that is no project: a message, and the comparison shown stays.
    window->revisionAnswer = TestDataPath(S("hostile/not_xml.vtlx"));
    window->action(S("CompareWithRevision1"))->trigger();
    EXPECT_TRUE(changes->comparing());
    EXPECT_EQ(changes->changes().size(), 5u);
}

} // namespace
