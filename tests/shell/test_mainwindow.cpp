// The main window driven as a user would: open, switch diagrams, zoom, save pictures, print.
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "appearance/graphicsoptions.h"
#include "model/operations.h"
#include "model/project.h"
#include "model/supportelements.h"
#include "options/options.h"
#include "settings/settingsstore.h"
#include "shell/application.h"
#include "shell/diagramview.h"
#include "shell/mainwindow.h"
#include "shell/projectfiles.h"
#include "support/clock.h"
#include "support/environment.h"
#include "support/messages.h"
#include "specialfiles.h"
#include "testsupport.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPageLayout>
#include <QStandardPaths>
#include <QProcess>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSplitter>
#include <QWheelEvent>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// The window with its dialogs answered by the test.
class ScriptedMainForm : public TVantraMainForm
{
public:
    // Returned by the open dialog; an empty answer acts as a cancelled dialog, which the tests use
    // to discard the shown project.
    QString openAnswer;
    // Returned by the picture dialog; empty means the save is cancelled and no file is written.
    QString pictureAnswer;
    // Records the folder and name the window passed to the picture dialog, for checks of the
    // proposed name and start folder.
    QString proposedPicture;
    QString pictureFolder;
    // Returned by askPrinter; false acts as a cancelled print dialog.
    bool printerAnswer = false;
    QString printTo;                       // a PDF file chosen in the print dialog
    QString proposedPrintFile;             // what the print dialog proposed
    // Recorded by askPrinter from the printer as the window set it up before asking.
    QPageLayout::Orientation proposedOrientation = QPageLayout::Portrait;

protected:
    // These overrides answer the dialogs from the fields above, so the tests run without user
    // input.
    QString askOpenFileName(const QString &) override { return openAnswer; }
    QString askPictureFileName(const QString &folder, const QString &proposed) override
    {
        pictureFolder = folder;
        proposedPicture = proposed;
        return pictureAnswer;
    }
    // Records what the window prepared, then sends output to a PDF file when printTo is set, so
    // the print lands in a file the test can read.
    bool askPrinter(QPrinter &printer) override
    {
        proposedPrintFile = printer.outputFileName();
        proposedOrientation = printer.pageLayout().orientation();
        if (!printTo.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printTo);
        }
        return printerAnswer;
    }
    // Empty so nothing the window does on first activation runs during the tests.
    void firstActivation() override {}
};

QString examplePath()
{
    // VANTRIX_EXAMPLES must expand to a string literal, since it is pasted before the file name.
    return QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx");
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test replaces the global settings with a new object and saves it before the window
        // is built.
        AppSettings = std::make_unique<TMySettings>(QStringLiteral("VantraSettings"));
        AppSettings->Save();
        m_folder = MakeTempFolder(QStringLiteral("mainwindow"));
        // Opening rewrites nothing, but autosave tests must never touch the example.
        m_project = m_folder + QStringLiteral("/plant.vtlx");
        // A copy left by an earlier run is removed first, since QFile::copy fails when the target
        // exists.
        QFile::remove(m_project);
        ASSERT_TRUE(QFile::copy(examplePath(), m_project));
        // Built last, once the settings and the project copy are in place.
        window = std::make_unique<ScriptedMainForm>();
    }
    void open(const QString &fileName)
    {
        window->openAnswer = fileName;
        // The menu handler takes its file name from openAnswer through askOpenFileName.
        window->OpenProject1Click(nullptr);
    }
    /// A project file cut off in the middle of its diagrams.
    QString brokenProject() const
    {
        const QString broken = m_folder + QStringLiteral("/broken.vtlx");
        QFile file(broken);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // An unterminated element, so parsing fails partway through the diagrams; the QFile
        // flushes and closes when it leaves scope at return.
        file.write("<BarrierProject><Diagrams><Diagram");
        return broken;
    }
    // Row texts in list order; with no project this is the single '(No Diagram)' row.
    QStringList diagramRows() const
    {
        QStringList rows;
        for (int i = 0; i < window->diagramList()->count(); ++i)
            rows << window->diagramList()->item(i)->text();
        return rows;
    }

    // Owned by the fixture, so each test gets a new window and it is destroyed after the test.
    std::unique_ptr<ScriptedMainForm> window;
    QString m_folder;
    QString m_project;
};

TEST_F(MainWindowTest, StartsWithTheEmptyProjectAndHiddenCommands)
{
    EXPECT_EQ(window->windowTitle(), S("Vantrix - No Project"));
    EXPECT_EQ(diagramRows(), QStringList{S("(No Diagram)")});
    EXPECT_EQ(window->statusText(), S("No Diagram Loaded"));
    EXPECT_FALSE(window->action(S("PrintGraph1"))->isEnabled());
    EXPECT_FALSE(window->action(S("NextDiagarm1"))->isEnabled());
    // Each listed action must exist and be both hidden and disabled.
    for (const char *hidden : {"NewProject1", "SaveProject1", "SaveProjectAs1", "RetrieveBackup1", "Addtemplate1",
                               "Update1", "EditProject1", "UpdateCalculations1", "SaveChangesinProject1",
                               "ToolButton1", "ToolButton3", "ToolButton5", "ToolButton8", "ToolButton9"}) {
        QAction *item = window->action(S(hidden));
        ASSERT_NE(item, nullptr) << hidden;
        EXPECT_FALSE(item->isVisible()) << hidden;
        EXPECT_FALSE(item->isEnabled()) << hidden; // its short cut does nothing either
    }
    // A press on the list without a project does nothing.
    QTest::mouseClick(window->diagramList()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // CurrentDiagram stays -1 while no diagram is shown.
    EXPECT_EQ(CurrentDiagram, -1);
}

TEST_F(MainWindowTest, OpeningShowsTheFirstDiagramAndTheList)
{
    open(m_project);
    EXPECT_EQ(window->windowTitle(), S("Vantrix - plant.vtlx"));
    // The example project holds three diagrams, shown as three rows.
    ASSERT_EQ(diagramRows().size(), 3);
    EXPECT_EQ(diagramRows().at(0), S("Reactor R-101 loss of containment"));
    // The shown diagram's row is bold in navy (0, 0, 0x80); the other rows are not bold.
    EXPECT_TRUE(window->diagramList()->item(0)->font().bold());
    EXPECT_EQ(window->diagramList()->item(0)->foreground().color(), QColor(0, 0, 0x80));
    EXPECT_FALSE(window->diagramList()->item(1)->font().bold());
    EXPECT_EQ(window->statusText(), S("Current Diagram: Reactor R-101 loss of containment"));
    EXPECT_EQ(CurrentDiagram, 0);
    // On the first diagram Previous is disabled and Next is enabled.
    EXPECT_FALSE(window->action(S("PreviousDiagram1"))->isEnabled());
    EXPECT_TRUE(window->action(S("NextDiagarm1"))->isEnabled());
    EXPECT_TRUE(window->action(S("PrintGraph1"))->isEnabled());
    EXPECT_FALSE(window->diagramView()->windowPicture().isNull());
    // Opening puts the file at the front of RecentFiles and into a menu item whose '&1' gives the
    // mnemonic 1.
    EXPECT_EQ(RecentFiles.value(0), m_project);
    EXPECT_TRUE(window->action(S("RecentFile0")) != nullptr);
    EXPECT_EQ(window->action(S("RecentFile0"))->text(), S("&1 plant.vtlx"));
}

TEST_F(MainWindowTest, SwitchingDiagramsFromTheListAndTheMenu)
{
    open(m_project);
    QListWidget *list = window->diagramList();
    // Clicks the centre of the third row, which shows diagram 2, the last one, so Next becomes
    // disabled.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(CurrentDiagram, 2);
    EXPECT_TRUE(list->item(2)->font().bold());
    EXPECT_FALSE(window->action(S("NextDiagarm1"))->isEnabled());
    window->showNextDiagram(); // disabled: does nothing
    EXPECT_EQ(CurrentDiagram, 2);
    // Previous goes from the last diagram to index 1 and updates the status text.
    window->action(S("PreviousDiagram1"))->trigger();
    EXPECT_EQ(CurrentDiagram, 1);
    EXPECT_EQ(window->statusText(), S("Current Diagram: Loading bay toxic exposure"));
    // Below the last row: the first diagram.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 2));
    EXPECT_EQ(CurrentDiagram, 0);
}

TEST_F(MainWindowTest, ZoomFromTheFieldAndTheMenu)
{
    open(m_project);
    // The picture size at the starting zoom, the base for the scale checks below.
    const QSize at100 = window->diagramView()->pictureSize();
    QLineEdit *zoom = window->zoomEdit();
    zoom->selectAll();
    QTest::keyClicks(zoom, S("150"));
    QTest::keyClick(zoom, Qt::Key_Return);
    // 150 in the field means 1.5 pixels per unit, and a typed zoom leaves all five menu zoom items
    // unchecked.
    EXPECT_DOUBLE_EQ(DiagramScale.PixelPerAbsUnit(), 1.5);
    for (const char *name : {"Zoom501", "N1001", "N2001", "N4001", "N8001"})
        EXPECT_FALSE(window->action(S(name))->isChecked()) << name;
    // Allows 2 pixels for rounding of the scaled width.
    EXPECT_NEAR(window->diagramView()->pictureSize().width(), at100.width() * 1.5, 2);

    // The menu item sets 2 pixels per unit, checks itself and writes 200 into the field.
    window->action(S("N2001"))->trigger();
    EXPECT_TRUE(window->action(S("N2001"))->isChecked());
    EXPECT_EQ(zoom->text(), S("200"));
    EXPECT_NEAR(window->diagramView()->pictureSize().width(), at100.width() * 2, 2);

    // Zero or empty keeps the previous zoom and says so.
    for (const char *text : {"0", ""}) {
        zoom->selectAll();
        // Backspace clears the selected text, so the '' case really submits an empty field.
        QTest::keyClick(zoom, Qt::Key_Backspace);
        QTest::keyClicks(zoom, S(text));
        QTest::keyClick(zoom, Qt::Key_Return);
        // Each rejected entry keeps 2 pixels per unit, puts 200 back into the field and leaves a
        // status message.
        EXPECT_DOUBLE_EQ(DiagramScale.PixelPerAbsUnit(), 2) << text;
        EXPECT_EQ(zoom->text(), S("200")) << text;
        EXPECT_FALSE(window->statusMessage().isEmpty()) << text;
    }
}

TEST_F(MainWindowTest, SavingTheGraphAsEachPictureType)
{
    open(m_project);
    window->diagramList(); // first diagram shown
    struct Case
    {
        const char *name;
        bool written;
        const char *format;
        bool transparent;
    };
    // The file type follows the name: '.tra.png' is a PNG with a transparent background, and
    // '.jpg' writes nothing and stores no folder.
    const Case cases[] = {
        {"x.png", true, "png", false},
        {"x.tra.png", true, "png", true},
        {"x.bmp", true, "bmp", false},
        {"x.jpg", false, "", false},
    };
    const QString pictures = m_folder + QStringLiteral("/pictures");
    QDir().mkpath(pictures);
    for (const Case &c : cases) {
        // Removing the stored folder each round makes the dialog start in the project's folder.
        AppSettings->Remove(S("PictureDirectory"));
        window->pictureAnswer = pictures + QLatin1Char('/') + S(c.name);
        window->saveGraph();
        // The proposed name is the project's base name and the diagram name joined by '_'.
        EXPECT_EQ(window->proposedPicture, S("plant_Reactor R-101 loss of containment")) << c.name;
        EXPECT_EQ(window->pictureFolder, m_folder) << c.name; // the project's folder without a picture folder
        QString stored;
        AppSettings->GetSettings(S("PictureDirectory"), stored);
        EXPECT_EQ(QFileInfo::exists(window->pictureAnswer), c.written) << c.name;
        // The stored folder is set only when a file was written.
        EXPECT_EQ(stored, c.written ? pictures : QString()) << c.name;
        if (!c.written)
            continue;
        QImageReader reader(window->pictureAnswer);
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.name;
        const QImage read = reader.read();
        // The saved picture has exactly the size of the view's picture.
        EXPECT_EQ(read.size(), window->diagramView()->pictureSize()) << c.name;
        // The top-left pixel shows background, so alpha 0 there tells the transparent variant from
        // the plain one.
        EXPECT_EQ(read.pixelColor(0, 0).alpha() == 0, c.transparent) << c.name; // the corner is white
    }
    // The next dialog starts in the folder of the last picture.
    window->pictureAnswer.clear();
    // With a stored folder the dialog starts there instead of the project's folder.
    AppSettings->SetSettings(S("PictureDirectory"), pictures);
    window->saveGraph();
    EXPECT_EQ(window->pictureFolder, pictures);
}

TEST_F(MainWindowTest, PrintingToAPdfFile)
{
    open(m_project);
    // printGraphTo prints to a printer that is already set up, without the dialog; printGraph
    // below goes through askPrinter.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_folder + QStringLiteral("/print.pdf");
    printer.setOutputFileName(pdf);
    window->printGraphTo(printer);
    // The print job's document name is the diagram's name.
    EXPECT_EQ(printer.docName(), S("Reactor R-101 loss of containment"));
    const QByteArray written = ReadWholeFile(pdf);
    EXPECT_TRUE(written.startsWith("%PDF"));
    // More than 2000 bytes shows something was drawn, not just an empty document.
    EXPECT_GT(written.size(), 2000);

    // A cancelled print dialog prints nothing.
    window->printerAnswer = false;
    QFile::remove(pdf);
    // askPrinter returns false, so no file may appear.
    window->printGraph();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// The PDF file goes the way of every file the program writes: whole or not at all, missing
// folders made, and never into a FIFO or device standing in its place.
TEST_F(MainWindowTest, PrintingToAPdfFileWritesItSafely)
{
    open(m_project);
    const QString fresh = m_folder + QStringLiteral("/new folder/print.pdf");
    const QString fifo = m_folder + QStringLiteral("/print-fifo.pdf");
    ASSERT_TRUE(MakeFifo(fifo));
    // Lists temporary files named vantrix-print-* so the test can tell whether a failed write left
    // a draft behind.
    const auto drafts = [] { return QDir(QDir::tempPath()).entryList({QStringLiteral("vantrix-print-*")}, QDir::Files); };
    const QStringList before = drafts();

    MessageRecorder messages;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fresh);
    window->printGraphTo(printer);
    // Writing into the folder that did not exist yet must raise no message; the messages are
    // joined into the failure text otherwise.
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ReadWholeFile(fresh).startsWith("%PDF"));
    EXPECT_EQ(printer.outputFileName(), fresh);

    printer.setOutputFileName(fifo);
    window->printGraphTo(printer);
    // Printing onto the FIFO fails with exactly one message, and that message names the path.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.texts().front().contains(fifo)) << messages.texts().front().toStdString();
    EXPECT_EQ(drafts(), before) << "no draft left behind";
}

TEST_F(MainWindowTest, PrintsVectorsFittedAcrossOrUprightWithAFileBesideTheProject)
{
    const QString pages = m_folder + S("/pages.vtlx");
    ASSERT_TRUE(QFile::copy(TestDataPath(S("shell/pdf_pages.vtlx")), pages));
    // Each row opens a project, shows one diagram and prints it through the scripted dialog.
    const struct
    {
        QString project;
        int diagram;
        QString name;
        QPageLayout::Orientation orientation;
        const char *word; // a word of the picture, which a vector page keeps as text
    } rows[] = {
        {m_project, 0, S("Reactor R-101 loss of containment"), QPageLayout::Landscape, "PSV-101"},
        {pages, 1, S("Tall"), QPageLayout::Portrait, "bottom"},
    };
    for (const auto &row : rows) {
        open(row.project);
        // Index 1 picks the tall diagram of the pages project.
        window->ShowDiagram(row.diagram);
        window->printerAnswer = true;
        window->printTo = m_folder + S("/printed.pdf");
        QFile::remove(window->printTo);
        window->printGraph();
        // The proposed file is the diagram name plus '.pdf' in the project's folder; both projects
        // lie in m_folder.
        EXPECT_EQ(window->proposedPrintFile, m_folder + S("/") + row.name + S(".pdf"));
        // A wide diagram is proposed in landscape and a tall one in portrait.
        EXPECT_EQ(window->proposedOrientation, row.orientation) << row.name.toStdString();
        const QByteArray pdf = ReadWholeFile(window->printTo);
        ASSERT_TRUE(pdf.startsWith("%PDF")) << row.name.toStdString();
        // Drawn, not a picture of the screen.
        EXPECT_FALSE(pdf.contains("/Subtype /Image")) << row.name.toStdString();
        // The text check needs an external PDF-to-text tool on the PATH and is skipped for the row
        // when there is none.
        const QString tool = QStandardPaths::findExecutable(S("pdftotext"));
        if (tool.isEmpty())
            continue;
        QProcess process;
        process.start(tool, {S("-layout"), window->printTo, S("-")});
        // Allows the tool up to 60 seconds.
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QLatin1String(row.word))) << text.toStdString();
        // Besides the diagram's word, the page text must hold this prefix.
        EXPECT_TRUE(text.contains(S("Vantrel - "))) << text.toStdString();
    }
}

TEST_F(MainWindowTest, AFileThatFailsToOpenKeepsTheOpenProject)
{
    open(m_project);
    // Moving to diagram 1 first shows that a failed open keeps the index rather than resetting it
    // to 0.
    window->showNextDiagram();
    const QStringList rows = diagramRows();
    const TBarrierDiagram *shown = window->diagramView()->diagram();
    ASSERT_NE(shown, nullptr);
    const QString broken = brokenProject();
    MessageRecorder messages;
    open(broken);
    // The failed open raises exactly one error, and it names the file.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.requests().at(0).kind, MessageKind::Error);
    EXPECT_TRUE(messages.texts().at(0).contains(S("broken.vtlx")));
    EXPECT_EQ(diagramRows(), rows);
    EXPECT_EQ(window->diagramView()->diagram(), shown);
    EXPECT_EQ(CurrentDiagram, 1);
    EXPECT_EQ(window->statusText(), S("Current Diagram: ") + shown->Name());
    EXPECT_EQ(window->windowTitle(), S("Vantrix - plant.vtlx"));
    // The broken file never enters the recent files.
    EXPECT_NE(RecentFiles.value(0), broken);
    EXPECT_TRUE(window->action(S("PreviousDiagram1"))->isEnabled());
    EXPECT_TRUE(window->action(S("NextDiagarm1"))->isEnabled());
    // The window goes on working with it.
    window->showNextDiagram();
    EXPECT_EQ(CurrentDiagram, 2);
}

TEST_F(MainWindowTest, PreviousAndNextFollowTheDiagramShown)
{
    struct Case
    {
        const char *what;
        int shownBefore;           // in the example, before the project without diagrams opens
        bool previous, next;       // enabled afterwards
    };
    // In both cases opening a project with no diagrams leaves Previous and Next disabled, whatever
    // was shown before.
    const Case cases[] = {{"the last was shown", 2, false, false}, {"the middle was shown", 1, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open(m_project);
        // Steps forward until the wanted diagram is shown.
        while (CurrentDiagram < c.shownBefore)
            window->showNextDiagram();
        open(TestDataPath(S("shell/projectfiles_nodiagrams.vtlx")));
        ASSERT_EQ(CurrentProject.Project->Count(), 0);
        EXPECT_EQ(window->action(S("PreviousDiagram1"))->isEnabled(), c.previous);
        // ToolButton6 and ToolButton7 follow the same enabled state as the menu items.
        EXPECT_EQ(window->action(S("ToolButton6"))->isEnabled(), c.previous);
        EXPECT_EQ(window->action(S("NextDiagarm1"))->isEnabled(), c.next);
        EXPECT_EQ(window->action(S("ToolButton7"))->isEnabled(), c.next);
        // And the commands behind them do nothing.
        window->showPreviousDiagram();
        window->showNextDiagram();
        // With no diagrams the view shows nothing even after both commands.
        EXPECT_EQ(window->diagramView()->diagram(), nullptr);
    }
}

TEST_F(MainWindowTest, CancellingTheOpenDialogDiscardsTheShownProject)
{
    open(m_project);
    open(QString());
    EXPECT_EQ(diagramRows(), QStringList{S("(No Diagram)")});
    EXPECT_TRUE(window->diagramView()->diagram() == nullptr);
}

TEST_F(MainWindowTest, AutosaveFollowsTheFiveMinuteRuleAfterEdits)
{
    const QDateTime start = QDateTime::currentDateTime();
    // ClockOverride fixes the time the code reads, so the five-minute rule is tested without
    // waiting.
    ClockOverride clock(start);
    open(m_project);
    const QString autosave = AppDataFolder() + QStringLiteral("/AutoSave.xml");
    // Removes an autosave from earlier runs, so the file appearing proves this edit wrote it.
    QFile::remove(autosave);
    // An edit at the start time only marks changes unsaved; no autosave is written yet.
    emit window->diagramView()->diagramEdited();
    EXPECT_FALSE(ChangesSaved);
    EXPECT_FALSE(QFileInfo::exists(autosave));
    // At 301 seconds, just past five minutes, the next edit writes the autosave and ChangesSaved
    // turns true again.
    clock.set(start.addSecs(301));
    emit window->diagramView()->diagramEdited();
    EXPECT_TRUE(QFileInfo::exists(autosave));
    EXPECT_TRUE(ChangesSaved);
}

TEST_F(MainWindowTest, ProbabilitySwitchIsKeptInTheProjectAndLocally)
{
    open(m_project);
    // With KeepOptionsLocal on, toggling the item writes the new value as 'True' or 'False' both
    // to the project's options and to the local VantraOptions store.
    KeepOptionsLocal = true;
    QAction *item = window->action(S("ShowProbabilitiesinGraph1"));
    const bool before = ShowProbabilityInGraph;
    item->trigger();
    EXPECT_EQ(ShowProbabilityInGraph, !before);
    QString value;
    ASSERT_TRUE(ProjectOptions->GetSettings(S("ShowProbabilityInGraph"), value));
    EXPECT_EQ(value, before ? S("False") : S("True"));
    // A separate settings object loads the store, so the check reads what was saved rather than
    // the window's copy.
    TMySettings local(S("VantraOptions"));
    local.Load();
    ASSERT_TRUE(local.GetSettings(S("ShowProbabilityInGraph"), value));
    EXPECT_EQ(value, before ? S("False") : S("True"));
}

} // namespace

namespace {

TEST_F(MainWindowTest, ClickingAndDraggingElementsInThePicture)
{
    open(m_project);
    ASSERT_TRUE(GraphElements);
    TDiagramView *view = window->diagramView();
    QWidget *picture = view->widget();
    ASSERT_NE(picture, nullptr);
    // A barrier with common elements: its dependencies appear beside the page.
    TGraphElement *barrier = nullptr;
    // Takes the first barrier whose model has a non-empty CommonElements list; the loop stops once
    // one is found.
    for (int i = 0; i < GraphElements->BarrierCount() && !barrier; ++i) {
        auto *model = dynamic_cast<TBarrier *>(GraphElements->GetBarrier(i)->ObjectElement());
        if (model && model->CommonElements && model->CommonElements->Count() > 0)
            barrier = GraphElements->GetBarrier(i);
    }
    ASSERT_NE(barrier, nullptr);
    // CanvasPos is a point in the picture widget, so it can be clicked directly.
    QTest::mouseClick(picture, Qt::LeftButton, {}, barrier->CanvasPos());
    EXPECT_EQ(view->SelectedElement(), barrier);
    // At least the two fixed rows plus one dependency.
    ASSERT_GE(window->dependencyList()->count(), 3);
    EXPECT_EQ(window->dependencyList()->item(0)->text(), S("Show None"));
    EXPECT_EQ(window->dependencyList()->item(1)->text(), S("Show All"));

    // Ctrl-click a second element: both in the group.
    TGraphElement *other = GraphElements->GetBarrier(GraphElements->GetBarrier(0) == barrier ? 1 : 0);
    QTest::mouseClick(picture, Qt::LeftButton, Qt::ControlModifier, other->CanvasPos());
    // Ctrl-click turns the single selection into a group of two, so no single element is selected.
    EXPECT_EQ(view->SelectedElement(), nullptr);
    EXPECT_EQ(view->GroupSelection().size(), 2u);
    // A right click clears the group.
    QTest::mouseClick(picture, Qt::RightButton, {}, other->CanvasPos());
    EXPECT_TRUE(view->GroupSelection().empty());

    // Dragging a marked element moves it in the model and marks the project changed.
    QTest::mouseClick(picture, Qt::LeftButton, {}, other->CanvasPos());
    ASSERT_EQ(view->SelectedElement(), other);
    TPosition *position = other->AbsPos();
    const QPoint before = position->Pos();
    const QPoint from = other->CanvasPos();
    QTest::mousePress(picture, Qt::LeftButton, {}, from);
    // Four moves of 10 pixels before releasing at +40, so the view sees a drag rather than a jump.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(picture, from + QPoint(10 * step, 0));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, from + QPoint(40, 0));
    EXPECT_EQ(position->Pos().y(), before.y());
    // The x change may differ from 40 by up to SnapSize, since positions snap; y must not change
    // at all.
    EXPECT_NEAR(position->Pos().x() - before.x(), 40, SnapSize);
    EXPECT_FALSE(ChangesSaved);
}

} // namespace

namespace {

TEST_F(MainWindowTest, RecentFileItemsOpenTheirEntry)
{
    // A second copy gives RecentFiles two distinct entries.
    const QString second = m_folder + QStringLiteral("/second.vtlx");
    QFile::remove(second);
    ASSERT_TRUE(QFile::copy(m_project, second));
    open(m_project);
    open(second);
    EXPECT_EQ(window->windowTitle(), S("Vantrix - second.vtlx"));
    QAction *older = window->action(S("RecentFile1"));
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->text(), S("&2 plant.vtlx"));
    // A path that must never be used: had the recent item asked the dialog, the title check below
    // would fail.
    window->openAnswer = S("/must/not/be/asked");
    older->trigger();
    EXPECT_EQ(window->windowTitle(), S("Vantrix - plant.vtlx"));
    EXPECT_EQ(RecentFiles.value(0), m_project);
    // Opening an older entry moves it back to the top, and the items are renumbered.
    EXPECT_EQ(window->action(S("RecentFile0"))->text(), S("&1 plant.vtlx"));
    EXPECT_EQ(window->action(S("RecentFile1"))->text(), S("&2 second.vtlx"));
}

TEST_F(MainWindowTest, EveryZoomOfTheMenuIsShownAndExportsSayWhatToDoWhenTooLarge)
{
    open(m_project);
    MessageRecorder messages;
    TDiagramView *view = window->diagramView();
    // 800% is reached from the menu without any message, although the whole picture is over the
    // picture limit.
    window->action(S("N8001"))->trigger();
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_DOUBLE_EQ(DiagramScale.PixelPerAbsUnit(), 8);
    EXPECT_TRUE(window->action(S("N8001"))->isChecked());
    EXPECT_EQ(window->zoomEdit()->text(), S("800"));
    const QSize whole = view->pictureSize();
    EXPECT_FALSE(PictureWithinLimits(whole)) << "as a whole picture this zoom is too large";
    // The widget takes the full picture size so the scroll bars cover all of it, while
    // windowPicture holds about the visible part, under 16 megapixels (4000 x 4000).
    EXPECT_EQ(view->widget()->size(), whole);
    EXPECT_LT(qint64(view->windowPicture().width()) * view->windowPicture().height(), qint64(4000) * 4000)
        << "only about what shows is drawn";
    // The picture answers the mouse at this zoom too.
    TGraphElement *barrier = GraphElements->GetBarrier(0);
    QTest::mouseClick(view->widget(), Qt::LeftButton, {}, barrier->CanvasPos());
    EXPECT_EQ(view->SelectedElement(), barrier);

    // A picture file takes any picture the view shows (in bands), the printer prints vectors.
    const QString png = m_folder + QStringLiteral("/big.png");
    window->pictureAnswer = png;
    window->saveGraph();
    // The written PNG has the full picture size although the whole picture is over the limit.
    EXPECT_EQ(QImageReader(png).size(), whole);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_folder + QStringLiteral("/big-print.pdf");
    printer.setOutputFileName(pdf);
    window->printGraphTo(printer);
    EXPECT_TRUE(ReadWholeFile(pdf).startsWith("%PDF"));
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_DOUBLE_EQ(DiagramScale.PixelPerAbsUnit(), 8) << "the zoom stays";

    // A vector file has no such limit.
    messages.clear();
    // SVG and PDF files are written at this zoom too; more than 1000 bytes shows content was
    // drawn.
    for (const char *name : {"/big.svg", "/big.pdf"}) {
        window->pictureAnswer = m_folder + S(name);
        window->saveGraph();
        EXPECT_TRUE(QFileInfo(window->pictureAnswer).size() > 1000) << name;
    }
    EXPECT_TRUE(ReadWholeFile(m_folder + S("/big.svg")).contains("<svg"));
    EXPECT_TRUE(ReadWholeFile(m_folder + S("/big.pdf")).startsWith("%PDF"));
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(view->SelectedElement(), barrier) << "drawing the file keeps the selection";

    // The clipboard holds a picture whole: beyond 100 megapixels it says so and names Save Graph.
    window->zoomEdit()->setText(S("1000"));
    QTest::keyClick(window->zoomEdit(), Qt::Key_Return);
    ASSERT_DOUBLE_EQ(DiagramScale.PixelPerAbsUnit(), 10);
    messages.clear();
    QGuiApplication::clipboard()->setText(S("kept"));
    // At this zoom the copy is refused with one warning that names the zoom, suggests a lower zoom
    // and points to Save Graph; the clipboard keeps its earlier text.
    window->graphToClipboard();
    ASSERT_EQ(messages.count(), 1);
    const MessageRequest &request = messages.requests().front();
    EXPECT_EQ(request.kind, MessageKind::Warning);
    EXPECT_TRUE(request.text.contains(S("1000 %"))) << request.text.toStdString();
    EXPECT_TRUE(request.text.contains(S("lower zoom"))) << request.text.toStdString();
    EXPECT_TRUE(request.text.contains(S("Save Graph"))) << request.text.toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), S("kept"));
}

TEST_F(MainWindowTest, TheClipboardTakesPicturesLongerThanAWholePictureMayBe)
{
    // 60,000 pixels wide at 100 %: drawn in bands into one image.
    const QString project = m_folder + S("/long.vtlx");
    ASSERT_TRUE(QFile::copy(TestDataPath(S("graphics/long_chain.vtlx")), project));
    open(project);
    TDiagramView *view = window->diagramView();
    // More than 60,000 pixels wide at the starting zoom.
    ASSERT_GT(view->pictureSize().width(), 60000);
    MessageRecorder messages;
    QGuiApplication::clipboard()->clear();
    window->graphToClipboard();
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(QLatin1Char('\n')).toStdString();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), view->pictureSize());
    // The last condition, far to the right, is in it.
    int dark = 0;
    for (int y = 0; y < copied.height(); ++y)
        for (int x = copied.width() - 200; x < copied.width(); ++x)
            dark += qGray(copied.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);
}

TEST_F(MainWindowTest, TheClipboardTakesTheWholePictureWithItsMarks)
{
    open(m_project);
    window->action(S("N2001"))->trigger();
    TDiagramView *view = window->diagramView();
    TGraphElement *barrier = GraphElements->GetBarrier(0);
    QTest::mouseClick(view->widget(), Qt::LeftButton, {}, barrier->CanvasPos());
    ASSERT_EQ(view->SelectedElement(), barrier);
    window->graphToClipboard();
    // Both images are converted to RGB32 so pixels compare by value whatever format they were
    // stored in.
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), view->pictureSize());
    // DiagramBitmap is the reference: pixels that match it are skipped, so only the differences
    // are counted.
    const QImage clean = DiagramBitmap.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(clean.size(), copied.size());
    // The red outline just outside the element's box, and nothing else changed.
    int red = 0;
    int elsewhere = 0;
    // The one-pixel border of this ring counts as the outline. For an element with left 10, top
    // 20, right 50 and bottom 40, the ring spans 9..50 by 19..40 and the inner rectangle 10..49 by
    // 20..39, so only x 9 or 50, or y 19 or 40, count.
    const QRect ring(QPoint(barrier->left() - 1, barrier->top() - 1), QPoint(barrier->right(), barrier->bottom()));
    for (int y = 0; y < copied.height(); ++y)
        for (int x = 0; x < copied.width(); ++x) {
            if (copied.pixel(x, y) == clean.pixel(x, y))
                continue;
            const bool onRing = ring.contains(x, y) && !ring.adjusted(1, 1, -1, -1).contains(x, y);
            red += onRing && copied.pixel(x, y) == qRgb(255, 0, 0);
            elsewhere += !onRing;
        }
    EXPECT_GT(red, 20);
    // Any changed pixel off the ring fails the test.
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(MainWindowTest, AZoomTheWindowCannotHoldWarnsAndGoesBackToTheLastShownZoom)
{
    // A diagram 20,000 units wide: at 99999 % wider than any window.
    const QString wide = m_folder + QStringLiteral("/wide.vtlx");
    QByteArray text = ReadWholeFile(TestDataPath(QStringLiteral("hostile/valid_minimal.vtlx")));
    // Moves one element from X 600 to X 20000 in a minimal valid project, which makes the diagram
    // that wide.
    text.replace("<AbsPos X=\"600\" Y=\"50\"/>", "<AbsPos X=\"20000\" Y=\"50\"/>");
    QFile file(wide);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    open(wide);
    ASSERT_TRUE(window->diagramView()->diagram());
    // Sets 400% first; this is the zoom the rejected entry must fall back to.
    window->action(S("N4001"))->trigger();
    MessageRecorder messages;
    QLineEdit *zoom = window->zoomEdit();
    zoom->selectAll();
    QTest::keyClicks(zoom, S("99999"));
    QTest::keyClick(zoom, Qt::Key_Return);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.texts().at(0).contains(S("Choose a lower zoom"))) << messages.texts().at(0).toStdString();
    // The warning carries help context 50001, one of the contexts the help test checks for a page
    // of its own.
    EXPECT_EQ(messages.requests().at(0).helpContext, 50001);
    EXPECT_DOUBLE_EQ(DiagramScale.PixelPerAbsUnit(), 4);
    EXPECT_TRUE(window->action(S("N4001"))->isChecked());
    EXPECT_EQ(zoom->text(), S("400"));
    // After the fallback the picture size matches the scale's canvas extent again.
    EXPECT_EQ(window->diagramView()->pictureSize(), DiagramScale.canvasExtent());
}

TEST_F(MainWindowTest, ThePrintedPictureLiesWholeBelowTheTitleUndistorted)
{
    struct Row
    {
        QSizeF picture;
        QRectF page;
        QRectF title;
    };
    // Each row gives the picture size and the page and title rectangles in device units.
    const Row rows[] = {
        {{1200, 560}, {0, 0, 4760, 6814}, {40, 20, 3000, 210}},   // 1200 dpi: the title is taller than 100
        {{1200, 560}, {0, 0, 794, 1123}, {40, 20, 300, 16}},      // 96 dpi
        {{300, 3000}, {0, 0, 4760, 6814}, {40, 20, 3000, 210}},   // tall: fits the height
        {{8000, 100}, {0, 0, 794, 1123}, {40, 20, 700, 600}},     // a title over several lines
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.picture.width() << "x" << row.picture.height() << " title to "
                                        << row.title.bottom());
        // On the 96 dpi row the room is 40 to 754 across, 714 wide, and the picture's ratio
        // 1200:560 gives a height of about 333. That fits the height left below 120, so the width
        // is the side that touches.
        const QRectF target = PrintedPictureRect(row.picture, row.page, row.title);
        ASSERT_FALSE(target.isEmpty());
        EXPECT_GE(target.top(), row.title.bottom());
        // The top is at least 120 even when the title ends higher, as on the 96 dpi rows.
        EXPECT_GE(target.top(), 120);
        EXPECT_DOUBLE_EQ(target.left(), 40);
        // The 1e-9 allows for floating-point rounding at the 40-unit margins.
        EXPECT_LE(target.right(), row.page.right() - 40 + 1e-9);
        EXPECT_LE(target.bottom(), row.page.bottom() - 40 + 1e-9);
        EXPECT_NEAR(target.width() / target.height(), row.picture.width() / row.picture.height(), 1e-9);
        // As large as the room allows: one side touches it.
        EXPECT_TRUE(std::abs(target.right() - (row.page.right() - 40)) < 1e-6
                    || std::abs(target.bottom() - (row.page.bottom() - 40)) < 1e-6);
    }
    // A title filling the page leaves no room.
    EXPECT_TRUE(PrintedPictureRect({100, 100}, {0, 0, 794, 1123}, {40, 20, 700, 1100}).isEmpty());
    // A picture of zero width also gives an empty rectangle.
    EXPECT_TRUE(PrintedPictureRect({0, 100}, {0, 0, 794, 1123}, {40, 20, 700, 16}).isEmpty());
}

TEST_F(MainWindowTest, NothingShownNothingExported)
{
    open(m_project);
    // The save and copy buttons are found by object name.
    QPushButton *save = window->findChild<QPushButton *>(S("BtnSaveBMP"));
    QPushButton *copy = window->findChild<QPushButton *>(S("BtnBMPtoClipBrd"));
    ASSERT_TRUE(save && copy);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(window->action(S("PrintGraph1"))->isEnabled());

    open(QString()); // cancelling the open dialog discards the shown project
    ASSERT_EQ(diagramRows(), QStringList{S("(No Diagram)")});
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(window->action(S("PrintGraph1"))->isEnabled());
    // Not the last diagram of the file before either, whatever calls them.
    window->pictureAnswer = m_folder + QStringLiteral("/stale.png");
    // With no diagram shown, saveGraph writes no file even though an answer is ready.
    window->saveGraph();
    EXPECT_FALSE(QFileInfo::exists(window->pictureAnswer));
    QGuiApplication::clipboard()->setText(S("kept"));
    // graphToClipboard leaves the clipboard as it was.
    window->graphToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), S("kept"));

    open(m_project);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(copy->isEnabled());
}

TEST_F(MainWindowTest, NamesHoldingMarkupAreShownAsTheyAre)
{
    // The name holds a heading with a style and a link with an unknown scheme; every place that
    // shows it must show these characters, not render them.
    const QString markup = S("<h1 style=\"color:red\">X</h1><a href=\"x-evil-scheme://payload\">y</a>");
    MessageRecorder messages;
    open(TestDataPath(QStringLiteral("shell/markup_names.vtlx")));
    ASSERT_GE(messages.count(), 1);
    const MessageRequest &missing = messages.requests().at(0);
    // Opening reports a missing Critical Event whose name begins with the markup.
    EXPECT_TRUE(missing.text.startsWith(S("Could not find Critical Event <h1"))) << missing.text.toStdString();
    // The box the viewer shows for it: plain text, so the heading, picture and link stay text.
    for (const MessageRequest &request : messages.requests()) {
        // Each box MessageBoxFor builds must use plain text and keep the request's text exactly.
        const std::unique_ptr<QMessageBox> box = MessageBoxFor(request);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), request.text);
    }

    ASSERT_EQ(diagramRows(), QStringList{markup});
    // StatusPanel0 is the label that holds the current diagram text.
    auto *status = window->findChild<QLabel *>(S("StatusPanel0"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    EXPECT_EQ(status->text(), S("Current Diagram: ") + markup);
    // A tool tip that looks like markup is taken as markup; the list's shows the name itself.
    const QString tip = window->diagramList()->item(0)->toolTip();
    QTextDocument shownTip;
    // Mirrors how a tool tip is shown: text that might be rich text is rendered as HTML, so the
    // tip must come out as the name either way.
    if (Qt::mightBeRichText(tip))
        shownTip.setHtml(tip);
    else
        shownTip.setPlainText(tip);
    EXPECT_EQ(shownTip.toPlainText(), markup);

    // The dependencies list names the common element as it is.
    TGraphElement *barrier = GraphElements->GetBarrier(0);
    QTest::mouseClick(window->diagramView()->widget(), Qt::LeftButton, {}, barrier->CanvasPos());
    ASSERT_EQ(window->dependencyList()->count(), 3);
    // The common element's name, also markup, appears as is in the third row, after Show None and
    // Show All.
    EXPECT_EQ(window->dependencyList()->item(2)->text(), S("<i style=\"color:red\">Power</i>"));
    EXPECT_EQ(window->windowTitle(), S("Vantrix - markup_names.vtlx"));

    // The status text of a file being opened names the file as it is too.
    for (const QLabel *label : window->statusBar()->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

TEST_F(MainWindowTest, ANewDiagramStartsAtItsTopLeftAndAZoomKeepsTheCentre)
{
    // A fixed window size so the picture is larger than the viewport and scrolls.
    window->resize(1000, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    TDiagramView *view = window->diagramView();
    QScrollBar *across = view->horizontalScrollBar();
    QScrollBar *down = view->verticalScrollBar();
    // What the scroll bars say is where the picture is.
    const auto barsTellTheTruth = [&] {
        EXPECT_EQ(view->widget()->pos(), -QPoint(across->value(), down->value()));
        EXPECT_TRUE(view->windowPictureRect().contains(
            QRect(QPoint(across->value(), down->value()), view->viewport()->size())
            & QRect(QPoint(0, 0), view->pictureSize())));
    };
    // The diagram point at the middle of the view.
    const auto centre = [&] {
        // The visible part clipped to the picture; its centre is converted to diagram units by
        // dividing by the scale and adding the origin.
        const QRectF shown = QRectF(QPoint(across->value(), down->value()), view->viewport()->size())
                                 & QRectF(QPoint(0, 0), view->pictureSize());
        return shown.center() / DiagramScale.PixelPerAbsUnit() + QPointF(DiagramScale.Origin());
    };

    // The zoom is set before opening, so the project opens at 400%.
    window->action(S("N4001"))->trigger();
    open(m_project);
    barsTellTheTruth();
    EXPECT_EQ(across->value(), 0);
    EXPECT_EQ(down->value(), 0);
    // Scrolls to the far corner, so the reset on the next diagram shows.
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    barsTellTheTruth();

    // Another diagram, and the same file opened again, start at the top left.
    window->showNextDiagram();
    barsTellTheTruth();
    EXPECT_EQ(across->value(), 0);
    EXPECT_EQ(down->value(), 0);
    across->setValue(across->maximum());
    open(m_project);
    barsTellTheTruth();
    EXPECT_EQ(across->value(), 0);
    EXPECT_EQ(down->value(), 0);

    // A zoom, from the menu or the field, keeps the middle of the view where it was.
    across->setValue(across->maximum() / 3);
    down->setValue(down->maximum() / 2);
    for (const char *zoom : {"N8001", "N2001", "150", "Zoom501", "N4001"}) {
        SCOPED_TRACE(zoom);
        const QPointF before = centre();
        // Menu item names are triggered; '150' is no action name, so it is typed into the field
        // instead.
        if (QAction *item = window->action(S(zoom))) {
            item->trigger();
        } else {
            window->zoomEdit()->selectAll();
            QTest::keyClicks(window->zoomEdit(), S(zoom));
            QTest::keyClick(window->zoomEdit(), Qt::Key_Return);
        }
        barsTellTheTruth();
        // At 50 % the whole picture fits the view: its middle shows at the middle.
        if (view->pictureSize().width() > view->viewport()->width())
            EXPECT_NEAR(centre().x(), before.x(), 1);
        if (view->pictureSize().height() > view->viewport()->height())
            EXPECT_NEAR(centre().y(), before.y(), 1);
    }
    // Redrawing the same diagram at the same zoom (every activation does) leaves the view alone.
    const QPoint at(across->value(), down->value());
    // Showing the current index again at the same zoom must not move the scroll bars.
    window->ShowDiagram(CurrentDiagram);
    EXPECT_EQ(QPoint(across->value(), down->value()), at);
    barsTellTheTruth();
}

TEST_F(MainWindowTest, WindowTitlesAreExactlyTheCaption)
{
    // The platform appends an application display name to every window title.
    SetApplicationNames();
    // After SetApplicationNames the display name equals the application name.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    open(m_project);
    EXPECT_EQ(window->windowTitle(), S("Vantrix - plant.vtlx"));
}

} // namespace

namespace {

/// Shows the window at a size where the example's pictures scroll, active for shortcuts.
void ShowActive(ScriptedMainForm &window)
{
    // Same size as elsewhere so the pictures scroll; the wait for activation comes before any
    // shortcut is sent.
    window.resize(1000, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST_F(MainWindowTest, ArrowMovesSaySoAndCtrlZTakesThemBackOneAtATime)
{
    ShowActive(*window);
    open(m_project);
    TDiagramView *view = window->diagramView();
    TGraphElement *element = GraphElements->GetBarrier(0);
    const QString name = element->Name();
    QTest::mouseClick(view->widget(), Qt::LeftButton, {}, element->CanvasPos());
    ASSERT_EQ(view->SelectedElement(), element);
    TPosition *position = element->AbsPos();
    const QPoint start = position->Pos();
    QAction *undo = window->action(S("Undo1"));
    ASSERT_NE(undo, nullptr);
    // Undo uses the platform's standard Undo key sequence and starts disabled.
    EXPECT_EQ(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_FALSE(undo->isEnabled());

    for (int press = 1; press <= 3; ++press) {
        // Each Left press moves the marked element one unit left.
        QTest::keyClick(view->widget(), Qt::Key_Left);
        EXPECT_EQ(position->Pos(), start - QPoint(press, 0));
    }
    EXPECT_FALSE(ChangesSaved);
    // The status names the element and its new position, here start x minus 3.
    EXPECT_EQ(window->statusMessage(), S("Moved \"%1\" to %2, %3").arg(name).arg(start.x() - 3).arg(start.y()));
    EXPECT_TRUE(undo->isEnabled());

    // One step at a time, each marking the project changed again.
    for (int step = 1; step <= 3; ++step) {
        // Set before each undo, so the check proves the undo itself marks the project changed.
        ChangesSaved = true;
        // Ctrl+Z goes to the window, not the view, and reaches the Undo action through its
        // shortcut.
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        // After step n the element is 3 - n units left of start, so three undos bring it back to
        // start.
        EXPECT_EQ(position->Pos(), start - QPoint(3 - step, 0)) << step;
        EXPECT_FALSE(ChangesSaved);
        EXPECT_TRUE(window->statusMessage().startsWith(S("Undone: Moved \"%1\"").arg(name)));
    }
    EXPECT_FALSE(undo->isEnabled());
    // The picture shows the element where it is now, still marked.
    ASSERT_NE(view->SelectedElement(), nullptr);
    EXPECT_EQ(view->SelectedElement()->AbsPos(), position);
    // CanvasPos equals (position - origin) times the scale, so the marked element is drawn at its
    // restored place.
    EXPECT_EQ(view->SelectedElement()->CanvasPos(), (start - DiagramScale.Origin()) * DiagramScale.PixelPerAbsUnit());

    // A drag is taken back too.
    TGraphElement *marked = view->SelectedElement();
    const QPoint from = marked->CanvasPos();
    QTest::mousePress(view->widget(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(view->widget(), from + QPoint(10 * step, 0));
    QTest::mouseRelease(view->widget(), Qt::LeftButton, {}, from + QPoint(40, 0));
    ASSERT_NE(position->Pos(), start);
    EXPECT_EQ(window->statusMessage(), S("Moved \"%1\"").arg(name));
    // The whole drag is one undo step: a single trigger restores the start.
    undo->trigger();
    EXPECT_EQ(position->Pos(), start);

    // Another project: nothing of the last one to take back.
    QTest::keyClick(view->widget(), Qt::Key_Right);
    // A new move enables Undo; opening a project then clears the history.
    EXPECT_TRUE(undo->isEnabled());
    open(m_project);
    EXPECT_FALSE(undo->isEnabled());
}

TEST_F(MainWindowTest, TabReachesTheDiagramsListWhoseArrowsAndEnterShowADiagram)
{
    ShowActive(*window);
    open(m_project);
    QListWidget *list = window->diagramList();
    window->diagramView()->setFocus();
    // At most 30 tabs from the view until the list has focus, so a broken tab order fails instead
    // of looping.
    for (int tab = 0; tab < 30 && window->focusWidget() != list; ++tab)
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), list);
    EXPECT_EQ(list->currentRow(), 0);

    // An element is marked: in the list the arrows move through the list, not the element.
    TGraphElement *element = GraphElements->GetBarrier(0);
    const QPoint start = element->AbsPos()->Pos();
    QTest::mouseClick(window->diagramView()->widget(), Qt::LeftButton, {}, element->CanvasPos());
    list->setFocus();
    // Down, Down, Up leaves row 1 current; arrows in the list neither show a diagram nor move the
    // marked element.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(CurrentDiagram, 0);
    EXPECT_EQ(element->AbsPos()->Pos(), start);
    // Return shows the diagram of the current row.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(CurrentDiagram, 1);
    EXPECT_EQ(window->statusText(), S("Current Diagram: ") + CurrentProject.Project->GetDiagram(1)->Name());
    EXPECT_EQ(list->currentRow(), 1);
}

TEST_F(MainWindowTest, CtrlPlusAndMinusAndTheWheelZoomInStepsKeepingTheMarkedElementInView)
{
    ShowActive(*window);
    open(m_project);
    TDiagramView *view = window->diagramView();
    // The element farthest right and down: zooming about the middle would push it out of view.
    TGraphElement *far = nullptr;
    // Picks the element with the largest x + y canvas position among those that have a position.
    GraphElements->forEachElement([&](TGraphElement *element) {
        if (element->AbsPos() && (!far || element->CanvasPos().x() + element->CanvasPos().y()
                                              > far->CanvasPos().x() + far->CanvasPos().y()))
            far = element;
    });
    ASSERT_NE(far, nullptr);
    view->selectElement(far);
    const QString name = far->Name();
    // Checks that the marked element is still the same one by name and that its screen box lies
    // inside the viewport's screen rectangle.
    const auto markedInView = [&] {
        TGraphElement *marked = view->SelectedElement();
        EXPECT_NE(marked, nullptr);
        if (!marked)
            return;
        EXPECT_EQ(marked->Name(), name);
        const QRect shown(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
        const QRect box = view->screenRectOf(marked);
        EXPECT_TRUE(shown.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height()
                                         << " in " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                         << shown.height() << " centre " << marked->CanvasPos().x() << ","
                                         << marked->CanvasPos().y() << " picture " << view->pictureSize().width() << "x"
                                         << view->pictureSize().height() << " at " << view->widget()->pos().x() << ","
                                         << view->widget()->pos().y() << " name " << marked->Name().toStdString();
    };
    struct Step
    {
        QKeyCombination key;  // or the wheel when empty
        int wheel;
        int percent;
    };
    // The zoom runs 100, 125, 150, 200, 300, 400. Ctrl+Equal steps like Ctrl+Plus, and a wheel
    // delta of 120 is one notch, so 240 goes two steps from 200 to 400 and -120 one step back from
    // 300 to 200.
    const Step steps[] = {
        {Qt::CTRL | Qt::Key_Plus, 0, 125}, {Qt::CTRL | Qt::Key_Plus, 0, 150}, {Qt::CTRL | Qt::Key_Equal, 0, 200},
        {{}, 240, 400},                     {Qt::CTRL | Qt::Key_Minus, 0, 300}, {{}, -120, 200},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.percent);
        if (step.wheel == 0) {
            QTest::keyClick(window.get(), step.key.key(), step.key.keyboardModifiers());
        } else {
            // A Ctrl wheel event at viewport point 50,50, sent straight to the viewport.
            QWheelEvent wheel(QPointF(50, 50), view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                              QPoint(0, step.wheel), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
        }
        EXPECT_EQ(window->zoomEdit()->text(), QString::number(step.percent));
        EXPECT_DOUBLE_EQ(DiagramScale.PixelPerAbsUnit(), step.percent / 100.0);
        markedInView();
    }
}

TEST_F(MainWindowTest, EveryMenuItemHasItsOwnMnemonic)
{
    open(m_project);
    // In each menu every visible non-separator item needs a mnemonic that no other item shares;
    // submenus are checked as menus of their own.
    const std::function<void(QMenu *)> check = [&](QMenu *menu) {
        SCOPED_TRACE(menu->title().toStdString());
        QSet<QString> keys;
        for (QAction *item : menu->actions()) {
            if (item->isSeparator() || !item->isVisible())
                continue;
            const QString key = QKeySequence::mnemonic(item->text()).toString();
            EXPECT_FALSE(key.isEmpty()) << item->text().toStdString();
            EXPECT_FALSE(keys.contains(key)) << item->text().toStdString() << " shares " << key.toStdString();
            keys.insert(key);
            if (item->menu())
                check(item->menu());
        }
    };
    int menus = 0;
    for (QAction *top : window->menuBar()->actions())
        if (top->menu() && top->isVisible()) {
            ++menus;
            check(top->menu());
        }
    // At least six visible top-level menus must have been checked.
    EXPECT_GE(menus, 6);
    // The recent files too, numbered.
    EXPECT_EQ(window->action(S("RecentFile0"))->text(), S("&1 plant.vtlx"));
}

TEST_F(MainWindowTest, OnASmallScreenTheDiagramGetsTheLargerShareOfTheHeight)
{
    // 1366 x 768 less a panel and a title bar.
    window->resize(1366, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QSplitter *split = window->findChild<QSplitter *>(S("SplitterTopBottom"));
    ASSERT_NE(split, nullptr);
    const QList<int> sizes = split->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // The top pane holds at least 55% of the splitter's height.
    EXPECT_GE(sizes[0], 0.55 * (sizes[0] + sizes[1])) << sizes[0] << " of " << sizes[0] + sizes[1];
    EXPECT_GE(window->diagramView()->height(), 0.55 * split->height());
    // Where there is room the bottom panel keeps its design height.
    ScriptedMainForm tall;
    tall.resize(1000, 1000);
    tall.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tall));
    // A second window, 1000 tall, keeps the bottom pane at 304 pixels.
    EXPECT_EQ(tall.findChild<QSplitter *>(S("SplitterTopBottom"))->sizes().value(1), 304);
}

} // namespace
