// Following the open file: another program rewrites it in place or saves it by rename, and the
// viewer reads it again once the writes settle, keeping what the user looked at; a file caught
// half-written is left alone until its next change. The settle timer is driven directly.
#include "graphics/graphelements.h"
#include "model/operations.h"
#include "model/project.h"
#include "settings/settingsstore.h"
#include "graphics/finder.h"
#include "shell/diagramview.h"
#include "shell/filefollower.h"
#include "shell/mainwindow.h"
#include "shell/projectfiles.h"
#include "support/clock.h"
#include "support/environment.h"
#include "support/messages.h"
#include "openedwindow.h"
#include "specialfiles.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

/// The fixture with "Pump trip" renamed and a diagram put before "Pump house", so that the shown
/// diagram has another index after the reload.
QByteArray editedProject()
{
    QByteArray text = ReadWholeFile(TestDataPath(S("shell/find_project.vtlx")));
    text.replace("Name=\"Pump trip\"", "Name=\"Pump stop\"");
    text.replace("<BarrierDiagram Name=\"Pump house\"",
                 "<BarrierDiagram Name=\"Added first\" ID=\"D9\"/>\n\t\t<BarrierDiagram Name=\"Pump house\"");
    return text;
}

class FileFollowerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTempFolder(S("filefollower"));
        project = folder + S("/watched.vtlx");
        ASSERT_TRUE(QFile::copy(TestDataPath(S("shell/find_project.vtlx")), project));
        QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
        window = ShowWindowWithProject(project);
        ASSERT_TRUE(window);
        follower = window->fileFollower();
    }

    /// Pump house at 200 %, scrolled away from the top left.
    void lookAtPumpHouse()
    {
        window->action(S("NextDiagarm1"))->trigger();
        window->action(S("N2001"))->trigger();
        view()->horizontalScrollBar()->setValue(300);
        view()->verticalScrollBar()->setValue(200);
    }
    TDiagramView *view() const { return window->diagramView(); }
    QPoint scrolled() const { return {view()->horizontalScrollBar()->value(), view()->verticalScrollBar()->value()}; }

    void writeInPlace(const QByteArray &bytes)
    {
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void writeByRename(const QByteArray &bytes)
    {
        const QString fresh = folder + S("/watched.vtlx.new");
        QFile file(fresh);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(project).constData()), 0);
    }
    /// What the watcher has to say about the writes so far, without waiting for anything more.
    void deliverWatcherEvents() { QCoreApplication::processEvents(); }

    std::unique_ptr<AnsweredMainForm> window;
    TFileFollower *follower = nullptr;
    QString folder;
    QString project;
};

TEST_F(FileFollowerTest, ARewriteInPlaceIsReadAgainKeepingDiagramZoomAndScroll)
{
    lookAtPumpHouse();
    const QPoint before = scrolled();
    ASSERT_NE(before, QPoint(0, 0));
    EXPECT_TRUE(window->action(S("ReloadWhenFileChanges1"))->isChecked());
    EXPECT_EQ(follower->settleTimer()->interval(), 500);

    writeInPlace(editedProject());
    deliverWatcherEvents();
    EXPECT_TRUE(follower->settleTimer()->isActive());
    const MessageRecorder boxes;
    follower->settle();

    EXPECT_EQ(window->statusMessage(), S("Reloaded watched.vtlx (changed on disk)"));
    ASSERT_EQ(CurrentProject.Project->Count(), 3);
    EXPECT_EQ(CurrentDiagram, 2);
    ASSERT_NE(view()->diagram(), nullptr);
    EXPECT_EQ(view()->diagram()->Name(), S("Pump house"));
    EXPECT_EQ(view()->diagram()->DiagramBarriers.GetObject(0)->Name(), S("Pump stop"));
    EXPECT_EQ(DiagramScale.PixelPerAbsUnit(), 2);
    EXPECT_EQ(window->zoomEdit()->text(), S("200"));
    EXPECT_TRUE(window->action(S("N2001"))->isChecked());
    EXPECT_EQ(scrolled(), before);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(window->windowTitle(), S("Vantrix - watched.vtlx"));
}

TEST_F(FileFollowerTest, ASaveByRenameIsFollowed)
{
    writeByRename(editedProject());
    deliverWatcherEvents();
    // The watch on the replaced file ended with it; the new file is watched again.
    EXPECT_TRUE(follower->watchedPaths().contains(project));
    EXPECT_TRUE(follower->settleTimer()->isActive());
    follower->settle();
    EXPECT_EQ(window->statusMessage(), S("Reloaded watched.vtlx (changed on disk)"));
    EXPECT_EQ(CurrentProject.Project->Count(), 3);
    EXPECT_EQ(view()->diagram()->Name(), S("Boiler ÜBERDRUCK")); // the one shown before
    EXPECT_TRUE(follower->watchedPaths().contains(project));

    // The next save by rename is seen as well.
    QByteArray again = editedProject();
    again.replace("Name=\"Added first\"", "Name=\"Added again\"");
    writeByRename(again);
    follower->noteChange();
    follower->settle();
    EXPECT_EQ(CurrentProject.Project->GetDiagram(1)->Name(), S("Added again"));
}

TEST_F(FileFollowerTest, AFileCaughtHalfWrittenIsLeftAloneUntilItsNextChange)
{
    lookAtPumpHouse();
    const TBarrierProject *shown = CurrentProject.Project.get();
    const QByteArray whole = editedProject();
    const MessageRecorder boxes;

    writeInPlace(whole.left(whole.size() / 2));
    follower->noteChange();
    follower->settle();
    EXPECT_TRUE(window->statusMessage().startsWith(S("Not reloaded: watched.vtlx changed on disk but cannot be read now")))
        << window->statusMessage().toStdString();
    EXPECT_EQ(CurrentProject.Project.get(), shown);
    EXPECT_EQ(view()->diagram()->Name(), S("Pump house"));
    EXPECT_EQ(CurrentDiagram, 1);
    EXPECT_EQ(boxes.count(), 0); // one status line, no box

    // The same broken state is not read twice; the finished write is.
    follower->settle();
    writeInPlace(whole);
    follower->noteChange();
    follower->settle();
    EXPECT_EQ(window->statusMessage(), S("Reloaded watched.vtlx (changed on disk)"));
    EXPECT_EQ(view()->diagram()->Name(), S("Pump house"));
    EXPECT_EQ(boxes.count(), 0);
}

// A FIFO in the file's place once stopped the viewer for good in open(); a device or a huge file
// was read without limit.
TEST_F(FileFollowerTest, AFileReplacedByNoSaneFileIsNamedAndTheProjectKept)
{
    const TBarrierProject *shown = CurrentProject.Project.get();
    const MessageRecorder boxes;
    struct Row
    {
        const char *what;
        std::function<bool()> make;
        const char *reason;
    };
    const Row rows[] = {
        {"FIFO", [&] { return MakeFifo(project); }, "FIFO"},
        {"link to /dev/zero", [&] { return MakeLinkToDevice(project); }, "device"},
        {"5 GB", [&] { return MakeSparseFile(project, qint64(5) << 30); }, "more than"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(QFile::remove(project));
        ASSERT_TRUE(row.make());
        follower->noteChange();
        follower->settle();
        EXPECT_TRUE(window->statusMessage().startsWith(S("Not reloaded: watched.vtlx changed on disk but cannot be read now")))
            << window->statusMessage().toStdString();
        EXPECT_TRUE(window->statusMessage().contains(S(row.reason))) << window->statusMessage().toStdString();
        EXPECT_EQ(CurrentProject.Project.get(), shown);
        EXPECT_EQ(boxes.count(), 0);
    }
    // The project back as a regular file is read again.
    ASSERT_TRUE(QFile::remove(project));
    writeByRename(editedProject());
    follower->noteChange();
    follower->settle();
    EXPECT_EQ(window->statusMessage(), S("Reloaded watched.vtlx (changed on disk)"));
    EXPECT_EQ(CurrentProject.Project->Count(), 3);
}

TEST_F(FileFollowerTest, WaitsForAnOpenDialogToClose)
{
    const TBarrierProject *shown = CurrentProject.Project.get();
    QDialog dialog(window.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    writeInPlace(editedProject());
    follower->noteChange();
    follower->settle();
    EXPECT_EQ(CurrentProject.Project.get(), shown);
    EXPECT_TRUE(follower->settleTimer()->isActive()); // tried again later
    dialog.close();
    follower->settle();
    EXPECT_EQ(CurrentProject.Project->Count(), 3);
}

TEST_F(FileFollowerTest, ReloadingNeverAutosavesTheOldState)
{
    // A move made long ago, not yet autosaved: the next change would be due for an autosave.
    ChangesSaved = false;
    LastSaveTime = CurrentDateTime().addSecs(-3600);
    writeInPlace(editedProject());
    follower->noteChange();
    follower->settle();
    ASSERT_EQ(CurrentProject.Project->Count(), 3);
    EXPECT_FALSE(QFileInfo::exists(AppDataFolder() + S("/AutoSave.xml")));
    EXPECT_TRUE(ChangesSaved);
    EXPECT_TRUE(ProjectFileCurrent);
    EXPECT_FALSE(AutoSaveIfDue());
}

TEST_F(FileFollowerTest, TheSwitchTurnsFollowingOffAndIsKept)
{
    QAction *item = window->action(S("ReloadWhenFileChanges1"));
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    QString stored;
    ASSERT_TRUE(AppSettings->GetSettings(S("ReloadWhenFileChanges"), stored));
    EXPECT_EQ(stored, S("False"));
    EXPECT_TRUE(follower->watchedPaths().isEmpty());

    const TBarrierProject *shown = CurrentProject.Project.get();
    writeInPlace(editedProject());
    follower->noteChange();
    EXPECT_FALSE(follower->settleTimer()->isActive());
    follower->settle();
    EXPECT_EQ(CurrentProject.Project.get(), shown);

    // On again, the change made meanwhile is read at once.
    item->trigger();
    EXPECT_TRUE(follower->watchedPaths().contains(project));
    EXPECT_NE(CurrentProject.Project.get(), shown);
    EXPECT_EQ(CurrentProject.Project->Count(), 3);
    // And it follows on from there: a later change is read, nothing without one.
    shown = CurrentProject.Project.get();
    follower->settle();
    EXPECT_EQ(CurrentProject.Project.get(), shown);
    writeInPlace(ReadWholeFile(TestDataPath(S("shell/find_project.vtlx"))));
    follower->noteChange();
    follower->settle();
    EXPECT_NE(CurrentProject.Project.get(), shown);
    EXPECT_EQ(CurrentProject.Project->Count(), 2);

    // Off and on again with no change in between reads nothing.
    item->trigger();
    shown = CurrentProject.Project.get();
    item->trigger();
    EXPECT_EQ(CurrentProject.Project.get(), shown);

    // The next window (the next run) starts with the switch as it was left.
    item->trigger();
    window.reset();
    AnsweredMainForm later;
    EXPECT_FALSE(later.action(S("ReloadWhenFileChanges1"))->isChecked());
    EXPECT_FALSE(later.fileFollower()->isEnabled());
}

TEST_F(FileFollowerTest, TheShownDiagramRenamedIsKeptWithZoomScrollAndSelection)
{
    struct Case
    {
        const char *what;
        QByteArray (*edit)(QByteArray);
        int shownAfter; // the index of the renamed "Pump house"
    };
    const Case cases[] = {
        {"found by its ID",
         [](QByteArray text) {
             text.replace("<BarrierDiagram Name=\"Pump house\"",
                          "<BarrierDiagram Name=\"Added first\" ID=\"D9\"/>\n\t\t<BarrierDiagram Name=\"Pump hall\"");
             return text;
         },
         2},
        {"without IDs: found at its place in the list",
         [](QByteArray text) {
             text.replace(" ID=\"D1\"", "").replace(" ID=\"D2\"", "");
             text.replace("<BarrierDiagram Name=\"Pump house\"", "<BarrierDiagram Name=\"Pump hall\"");
             return text;
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeInPlace(ReadWholeFile(TestDataPath(S("shell/find_project.vtlx"))));
        window->action(S("Reload1"))->trigger();
        window->action(S("N1001"))->trigger();
        window->action(S("PreviousDiagram1"))->trigger();
        lookAtPumpHouse();
        const QPoint before = scrolled();
        TGraphElement *far = nullptr;
        GraphElements->forEachElement([&](TGraphElement *element) {
            if (element->Name() == S("Far corner"))
                far = element;
        });
        ASSERT_NE(far, nullptr);
        window->showFindHit(FindHit{far->ObjectElement(), nullptr, CurrentDiagram, FindKind::InitialCondition});
        ASSERT_EQ(view()->SelectedElement(), far);
        const QPoint marked = scrolled();
        ASSERT_NE(marked, before);

        writeInPlace(c.edit(ReadWholeFile(TestDataPath(S("shell/find_project.vtlx")))));
        follower->settle();

        EXPECT_TRUE(window->statusMessage().startsWith(S("Reloaded watched.vtlx")));
        EXPECT_EQ(CurrentDiagram, c.shownAfter);
        ASSERT_NE(view()->diagram(), nullptr);
        EXPECT_EQ(view()->diagram()->Name(), S("Pump hall"));
        EXPECT_EQ(window->statusText(), S("Current Diagram: Pump hall"));
        EXPECT_EQ(window->zoomEdit()->text(), S("200"));
        EXPECT_EQ(scrolled(), marked);
        ASSERT_NE(view()->SelectedElement(), nullptr);
        EXPECT_EQ(view()->SelectedElement()->Name(), S("Far corner"));
        // Of the project read anew: an element of the graph drawn now (the old one is gone, and its
        // address may well be taken again, so it is not compared).
        bool ofTheNewGraph = false;
        GraphElements->forEachElement([&](TGraphElement *element) { ofTheNewGraph |= element == view()->SelectedElement(); });
        EXPECT_TRUE(ofTheNewGraph);
    }
}

TEST_F(FileFollowerTest, F5ReadsTheFileAgainWhetherOrNotItIsFollowed)
{
    QAction *reload = window->action(S("Reload1"));
    ASSERT_NE(reload, nullptr);
    EXPECT_EQ(reload->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_TRUE(reload->isEnabled());
    window->action(S("ReloadWhenFileChanges1"))->trigger(); // off
    const TBarrierProject *shown = CurrentProject.Project.get();
    writeInPlace(editedProject());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_NE(CurrentProject.Project.get(), shown);
    EXPECT_EQ(CurrentProject.Project->Count(), 3);
    EXPECT_EQ(window->statusMessage(), S("Reloaded watched.vtlx (changed on disk)"));
}

TEST_F(FileFollowerTest, AStatusLineTooLongForTheBarKeepsTheFileNameAndTheReason)
{
    window->resize(700, 500);
    QCoreApplication::processEvents();
    writeInPlace("<BarrierProject><Diagrams><BarrierDiagram Name=\"cut off");
    follower->settle();
    const QString whole = window->statusMessage();
    ASSERT_TRUE(whole.startsWith(S("Not reloaded: watched.vtlx"))) << whole.toStdString();
    const QLabel *line = window->findChild<QLabel *>(S("StatusMessage"));
    ASSERT_NE(line, nullptr);
    const QString shown = line->text();
    ASSERT_LT(shown.size(), whole.size()) << "the bar is too narrow for all of it";
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith(S("Not reloaded: watched"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(whole.right(8))) << shown.toStdString();
    EXPECT_LE(line->fontMetrics().horizontalAdvance(shown), line->contentsRect().width());
    EXPECT_EQ(line->toolTip().isEmpty(), false);
}

} // namespace
