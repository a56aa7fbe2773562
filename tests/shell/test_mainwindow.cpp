// The main window driven as a user would: open, switch diagrams, zoom, save pictures, print.
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "appearance/graphicsoptions.h"
#include "model/operations.h"
#include "model/project.h"
#include "model/supportelements.h"
#include "options/options.h"
#include "settings/settingsstore.h"
#include "shell/diagramview.h"
#include "shell/mainwindow.h"
#include "shell/projectfiles.h"
#include "support/clock.h"
#include "support/environment.h"
#include "support/messages.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/// The window with its dialogs answered by the test.
class ScriptedMainForm : public TVantraMainForm
{
public:
    QString openAnswer;
    QString pictureAnswer;
    QString proposedPicture;
    QString pictureFolder;
    bool printerAnswer = false;

protected:
    QString askOpenFileName(const QString &) override { return openAnswer; }
    QString askPictureFileName(const QString &folder, const QString &proposed) override
    {
        pictureFolder = folder;
        proposedPicture = proposed;
        return pictureAnswer;
    }
    bool askPrinter(QPrinter &) override { return printerAnswer; }
    void firstActivation() override {}
};

QString examplePath()
{
    return QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx");
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppSettings = std::make_unique<TMySettings>(QStringLiteral("VantraSettings"));
        AppSettings->Save();
        m_folder = MakeTempFolder(QStringLiteral("mainwindow"));
        // Opening rewrites nothing, but autosave tests must never touch the example.
        m_project = m_folder + QStringLiteral("/plant.vtlx");
        QFile::remove(m_project);
        ASSERT_TRUE(QFile::copy(examplePath(), m_project));
        window = std::make_unique<ScriptedMainForm>();
    }
    void open(const QString &fileName)
    {
        window->openAnswer = fileName;
        window->OpenProject1Click(nullptr);
    }
    QStringList diagramRows() const
    {
        QStringList rows;
        for (int i = 0; i < window->diagramList()->count(); ++i)
            rows << window->diagramList()->item(i)->text();
        return rows;
    }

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
    EXPECT_EQ(CurrentDiagram, -1);
}

TEST_F(MainWindowTest, OpeningShowsTheFirstDiagramAndTheList)
{
    open(m_project);
    EXPECT_EQ(window->windowTitle(), S("Vantrix - plant.vtlx"));
    ASSERT_EQ(diagramRows().size(), 3);
    EXPECT_EQ(diagramRows().at(0), S("Reactor R-101 loss of containment"));
    EXPECT_TRUE(window->diagramList()->item(0)->font().bold());
    EXPECT_EQ(window->diagramList()->item(0)->foreground().color(), QColor(0, 0, 0x80));
    EXPECT_FALSE(window->diagramList()->item(1)->font().bold());
    EXPECT_EQ(window->statusText(), S("Current Diagram: Reactor R-101 loss of containment"));
    EXPECT_EQ(CurrentDiagram, 0);
    EXPECT_FALSE(window->action(S("PreviousDiagram1"))->isEnabled());
    EXPECT_TRUE(window->action(S("NextDiagarm1"))->isEnabled());
    EXPECT_TRUE(window->action(S("PrintGraph1"))->isEnabled());
    EXPECT_FALSE(window->diagramView()->windowPicture().isNull());
    EXPECT_EQ(RecentFiles.value(0), m_project);
    EXPECT_TRUE(window->action(S("RecentFile0")) != nullptr);
    EXPECT_EQ(window->action(S("RecentFile0"))->text(), S("plant.vtlx"));
}

TEST_F(MainWindowTest, SwitchingDiagramsFromTheListAndTheMenu)
{
    open(m_project);
    QListWidget *list = window->diagramList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(CurrentDiagram, 2);
    EXPECT_TRUE(list->item(2)->font().bold());
    EXPECT_FALSE(window->action(S("NextDiagarm1"))->isEnabled());
    window->showNextDiagram(); // disabled: does nothing
    EXPECT_EQ(CurrentDiagram, 2);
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
    const QSize at100 = DiagramBitmap.size();
    QLineEdit *zoom = window->zoomEdit();
    zoom->selectAll();
    QTest::keyClicks(zoom, S("150"));
    QTest::keyClick(zoom, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(DiagramScale.PixelPerAbsUnit(), 1.5);
    for (const char *name : {"Zoom501", "N1001", "N2001", "N4001", "N8001"})
        EXPECT_FALSE(window->action(S(name))->isChecked()) << name;
    EXPECT_NEAR(DiagramBitmap.width(), at100.width() * 1.5, 2);

    window->action(S("N2001"))->trigger();
    EXPECT_TRUE(window->action(S("N2001"))->isChecked());
    EXPECT_EQ(zoom->text(), S("200"));
    EXPECT_NEAR(DiagramBitmap.width(), at100.width() * 2, 2);

    // Zero or empty keeps the previous zoom and says so.
    for (const char *text : {"0", ""}) {
        zoom->selectAll();
        QTest::keyClick(zoom, Qt::Key_Backspace);
        QTest::keyClicks(zoom, S(text));
        QTest::keyClick(zoom, Qt::Key_Return);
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
    const Case cases[] = {
        {"x.png", true, "png", false},
        {"x.tra.png", true, "png", true},
        {"x.bmp", true, "bmp", false},
        {"x.jpg", false, "", false},
    };
    const QString pictures = m_folder + QStringLiteral("/pictures");
    QDir().mkpath(pictures);
    for (const Case &c : cases) {
        AppSettings->Remove(S("PictureDirectory"));
        window->pictureAnswer = pictures + QLatin1Char('/') + S(c.name);
        window->saveGraph();
        EXPECT_EQ(window->proposedPicture, S("plant_Reactor R-101 loss of containment")) << c.name;
        EXPECT_EQ(window->pictureFolder, m_folder) << c.name; // the project's folder without a picture folder
        QString stored;
        AppSettings->GetSettings(S("PictureDirectory"), stored);
        EXPECT_EQ(QFileInfo::exists(window->pictureAnswer), c.written) << c.name;
        EXPECT_EQ(stored, c.written ? pictures : QString()) << c.name;
        if (!c.written)
            continue;
        QImageReader reader(window->pictureAnswer);
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.name;
        const QImage read = reader.read();
        EXPECT_EQ(read.size(), DiagramBitmap.size()) << c.name;
        EXPECT_EQ(read.pixelColor(0, 0).alpha() == 0, c.transparent) << c.name; // the corner is white
    }
    // The next dialog starts in the folder of the last picture.
    window->pictureAnswer.clear();
    AppSettings->SetSettings(S("PictureDirectory"), pictures);
    window->saveGraph();
    EXPECT_EQ(window->pictureFolder, pictures);
}

TEST_F(MainWindowTest, PrintingToAPdfFile)
{
    open(m_project);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_folder + QStringLiteral("/print.pdf");
    printer.setOutputFileName(pdf);
    window->printGraphTo(printer);
    EXPECT_EQ(printer.docName(), S("Reactor R-101 loss of containment"));
    const QByteArray written = ReadWholeFile(pdf);
    EXPECT_TRUE(written.startsWith("%PDF"));
    EXPECT_GT(written.size(), 2000);

    // A cancelled print dialog prints nothing.
    window->printerAnswer = false;
    QFile::remove(pdf);
    window->printGraph();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(MainWindowTest, ABrokenFileLeavesAnUsableEmptyWindow)
{
    open(m_project);
    const QString broken = m_folder + QStringLiteral("/broken.vtlx");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<BarrierProject><Diagrams><Diagram");
    file.close();
    MessageRecorder messages;
    open(broken);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.requests().at(0).kind, MessageKind::Error);
    EXPECT_TRUE(messages.texts().at(0).contains(S("broken.vtlx")));
    EXPECT_EQ(diagramRows(), QStringList{S("(No Diagram)")});
    EXPECT_TRUE(window->diagramView()->diagram() == nullptr);
    EXPECT_NE(RecentFiles.value(0), broken);
    // The window goes on working.
    open(m_project);
    EXPECT_EQ(diagramRows().size(), 3);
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
    ClockOverride clock(start);
    open(m_project);
    const QString autosave = AppDataFolder() + QStringLiteral("/AutoSave.xml");
    QFile::remove(autosave);
    emit window->diagramView()->diagramEdited();
    EXPECT_FALSE(ChangesSaved);
    EXPECT_FALSE(QFileInfo::exists(autosave));
    clock.set(start.addSecs(301));
    emit window->diagramView()->diagramEdited();
    EXPECT_TRUE(QFileInfo::exists(autosave));
    EXPECT_TRUE(ChangesSaved);
}

TEST_F(MainWindowTest, ProbabilitySwitchIsKeptInTheProjectAndLocally)
{
    open(m_project);
    KeepOptionsLocal = true;
    QAction *item = window->action(S("ShowProbabilitiesinGraph1"));
    const bool before = ShowProbabilityInGraph;
    item->trigger();
    EXPECT_EQ(ShowProbabilityInGraph, !before);
    QString value;
    ASSERT_TRUE(ProjectOptions->GetSettings(S("ShowProbabilityInGraph"), value));
    EXPECT_EQ(value, before ? S("False") : S("True"));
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
    for (int i = 0; i < GraphElements->BarrierCount() && !barrier; ++i) {
        auto *model = dynamic_cast<TBarrier *>(GraphElements->GetBarrier(i)->ObjectElement());
        if (model && model->CommonElements && model->CommonElements->Count() > 0)
            barrier = GraphElements->GetBarrier(i);
    }
    ASSERT_NE(barrier, nullptr);
    QTest::mouseClick(picture, Qt::LeftButton, {}, barrier->CanvasPos());
    EXPECT_EQ(view->SelectedElement(), barrier);
    ASSERT_GE(window->dependencyList()->count(), 3);
    EXPECT_EQ(window->dependencyList()->item(0)->text(), S("Show None"));
    EXPECT_EQ(window->dependencyList()->item(1)->text(), S("Show All"));

    // Ctrl-click a second element: both in the group.
    TGraphElement *other = GraphElements->GetBarrier(GraphElements->GetBarrier(0) == barrier ? 1 : 0);
    QTest::mouseClick(picture, Qt::LeftButton, Qt::ControlModifier, other->CanvasPos());
    EXPECT_EQ(view->SelectedElement(), nullptr);
    EXPECT_EQ(view->GroupSelection().size(), 2u);
    QTest::mouseClick(picture, Qt::RightButton, {}, other->CanvasPos());
    EXPECT_TRUE(view->GroupSelection().empty());

    // Dragging a marked element moves it in the model and marks the project changed.
    QTest::mouseClick(picture, Qt::LeftButton, {}, other->CanvasPos());
    ASSERT_EQ(view->SelectedElement(), other);
    TPosition *position = other->AbsPos();
    const QPoint before = position->Pos();
    const QPoint from = other->CanvasPos();
    QTest::mousePress(picture, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(picture, from + QPoint(10 * step, 0));
    QTest::mouseRelease(picture, Qt::LeftButton, {}, from + QPoint(40, 0));
    EXPECT_EQ(position->Pos().y(), before.y());
    EXPECT_NEAR(position->Pos().x() - before.x(), 40, SnapSize);
    EXPECT_FALSE(ChangesSaved);
}

} // namespace

namespace {

TEST_F(MainWindowTest, RecentFileItemsOpenTheirEntry)
{
    const QString second = m_folder + QStringLiteral("/second.vtlx");
    QFile::remove(second);
    ASSERT_TRUE(QFile::copy(m_project, second));
    open(m_project);
    open(second);
    EXPECT_EQ(window->windowTitle(), S("Vantrix - second.vtlx"));
    QAction *older = window->action(S("RecentFile1"));
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->text(), S("plant.vtlx"));
    window->openAnswer = S("/must/not/be/asked");
    older->trigger();
    EXPECT_EQ(window->windowTitle(), S("Vantrix - plant.vtlx"));
    EXPECT_EQ(RecentFiles.value(0), m_project);
    EXPECT_EQ(window->action(S("RecentFile0"))->text(), S("plant.vtlx"));
    EXPECT_EQ(window->action(S("RecentFile1"))->text(), S("second.vtlx"));
}

TEST_F(MainWindowTest, ATooLargePictureWarnsAndFallsBackToHalfSize)
{
    open(m_project);
    MessageRecorder messages;
    QLineEdit *zoom = window->zoomEdit();
    zoom->selectAll();
    QTest::keyClicks(zoom, S("20000"));
    QTest::keyClick(zoom, Qt::Key_Return);
    ASSERT_GE(messages.count(), 1);
    EXPECT_EQ(messages.texts().at(0), S("The Bitmap is too large"));
    EXPECT_EQ(messages.requests().at(0).helpContext, 50001);
    EXPECT_DOUBLE_EQ(DiagramScale.PixelPerAbsUnit(), 0.5);
    EXPECT_TRUE(window->action(S("Zoom501"))->isChecked());
    EXPECT_EQ(zoom->text(), S("50"));
}

} // namespace
