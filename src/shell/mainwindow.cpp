/*
 * Builds and runs the main viewer window: menus, tool bar, the diagram view beside a list of
 * diagrams, and a bottom row of buttons, the element page and a dependencies list. Most state
 * lives in shared globals such as CurrentProject, CurrentDiagram, GraphElements and DiagramScale;
 * ShowDiagram rebuilds GraphElements for the chosen diagram and redraws, and UpdateMenuStates and
 * RefreshDiagramList then bring the controls in line. Before a project is opened or reloaded,
 * everything holding pointers into it (view, find panel, m_changes, undo stack) lets go, and is
 * refreshed after. Dialogs are created on first use and kept; window geometry and splitter states
 * round-trip through AppSettings as Base64.
 */
#include "shell/mainwindow.h"

#include "graphics/canvas.h"
#include "graphics/diagrampicture.h"
#include "graphics/finder.h"
#include "graphics/graphelements.h"
#include "graphics/picturefile.h"
#include "graphics/projectpdf.h"
#include "appearance/graphicsoptions.h"
#include "model/conditions.h"
#include "model/operations.h"
#include "model/supportelements.h"
#include "settings/globaltexts.h"
#include "options/options.h"
#include "settings/settingsstore.h"
#include "settings/terminology.h"
#include "quantification/quantification.h"
#include "shell/aboutbox.h"
#include "shell/application.h"
#include "shell/comparewindow.h"
#include "shell/customtermsform.h"
#include "shell/diagramview.h"
#include "shell/elementbrowserframe.h"
#include "shell/filefollower.h"
#include "shell/findpanel.h"
#include "shell/helpviewer.h"
#include "shell/jumpplacement.h"
#include "shell/makerweb.h"
#include "shell/moveundo.h"
#include "shell/optionsform.h"
#include "shell/printing.h"
#include "shell/progresswindow.h"
#include "shell/projectfiles.h"
#include "shell/publishaction.h"
#include "shell/quantoptionsform.h"
#include "shell/reportform.h"
#include "shell/riskevaluationform.h"
#include "shell/riskmatrixform.h"
#include "shell/splash.h"
#include "shell/updatecheck.h"
#include "support/environment.h"
#include "support/fileformat.h"
#include "support/errors.h"
#include "support/mathtools.h"
#include "support/messages.h"
#include "support/strlib.h"
#include "support/version.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Between the edition name and the project name in the window title.
const QString kCaptionPrefix = QStringLiteral(" - ");
// The settings key under which the Reload When File Changes switch is stored as text.
const QString kReloadWhenFileChangesKey = QStringLiteral("ReloadWhenFileChanges");
// Context numbers handed to ShowHelpContext; a number missing from the help viewer's table opens
// the contents page instead.
constexpr int kHelpMainWindow = 1010;
constexpr int kHelpGettingStarted = 10;
constexpr int kHelpBitmapTooLarge = 50001;

/// Info-tip background of the lists and the picture's surroundings.
QColor infoBackground()
{
    // The tooltip base colour of the application palette, used as both Base and Window of the
    // view's and the lists' palette.
    return QApplication::palette().color(QPalette::ToolTipBase);
}

QString editionName()
{
    return QStringLiteral("Vantrix");
}

/// A busy cursor while a long piece of work (opening, drawing a big picture) runs.
class BusyCursor
{
public:
    // The override cursor is pushed here and popped in the destructor, so leaving the scope by
    // return or exception restores it.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Copies are forbidden: each copy's destructor would pop the cursor stack once more.
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

/// A panel named panelName holding a centred title over a list named listName on the information
/// colours; the list is added below the title.
QWidget *titledListPanel(const QString &panelName, const QString &title, QListWidget *list, const QString &listName,
                         const QPalette &colours)
{
    // The panel's layout reparents the title and the list, so the panel owns the list the caller
    // passed in.
    auto *panel = new QWidget;
    panel->setObjectName(panelName);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    list->setObjectName(listName);
    list->setPalette(colours);
    // Lists take no focus unless the caller says otherwise afterwards, as the diagram list does.
    list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(list);
    return panel;
}

/// A status line that shows a text too long for it with the middle left out, so that both the
/// file's name at its start and the reason at its end stay in view.
class MiddleElidedLabel : public QLabel
{
public:
    void setWholeText(const QString &text)
    {
        // The full text is kept so each resize elides afresh from it, not from an already
        // shortened text.
        m_whole = text;
        // The tooltip carries the whole message; an empty text clears it.
        setToolTip(text.isEmpty() ? QString() : PlainToolTip(text));
        elide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }
    // A zero minimum width lets the status bar shrink the label below its text, which is what
    // makes the eliding happen.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

private:
    // The width passed is clamped at 0. Example: a message twice as wide as the field keeps its
    // start and its end with an ellipsis between.
    void elide() { setText(fontMetrics().elidedText(m_whole, Qt::ElideMiddle, std::max(0, contentsRect().width()))); }

    QString m_whole;
};

} // namespace

// The order matters: the tool bar mirrors m_openProject and the diagram actions made by
// createMenus, and setUpFindAndReload inserts items next to m_printGraph and calls into the
// panels.
TVantraMainForm::TVantraMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("VantraMainForm"));
    createMenus();
    createToolBar();
    createPanels();
    setUpFindAndReload();
    setUpComparison();

    // Counted after setUpFindAndReload has inserted its File items, so BuildRecentFilesMenu
    // appends the recent files after every fixed item.
    m_fileMenuBaseCount = int(m_fileMenu->actions().size());
    // LoadRecentFiles and later file openings call back through this hook to rebuild the menu.
    RecentFilesChanged = [this] { BuildRecentFilesMenu(); };
    LoadRecentFiles();

    // With no AppSettings both switches are left as they are.
    if (AppSettings) {
        QString value;
        // StrToBool throws on a value it cannot read; the error is shown, and when the first
        // switch fails the second is not read.
        try {
            if (AppSettings->GetSettings(QStringLiteral("KeepOptionsProject"), value))
                KeepOptionsProject = StrToBool(value);
            if (AppSettings->GetSettings(QStringLiteral("KeepOptionsLocal"), value))
                KeepOptionsLocal = StrToBool(value);
        } catch (const EVantrixError &error) {
            MessageDlg(QStringLiteral("The program settings: %1").arg(error.message()), MessageKind::Error, mbOK);
        }
    }
    // LocalOptions must exist before Load; its options are applied to the running program only
    // when options are kept locally.
    EnsureLocalOptions();
    try {
        LocalOptions->Load();
        if (KeepOptionsLocal)
            ReadOptions(*LocalOptions);
    } catch (const EVantrixError &error) {
        MessageDlg(QStringLiteral("The local options: %1").arg(error.message()), MessageKind::Error, mbOK);
    }

    // The window starts with an empty project and no picture until a file is opened.
    NewEmptyProject();
    RefreshQuantificationTexts();
    m_statusPanel->setText(QStringLiteral("No Diagram Loaded"));
    m_view->hidePicture();
    // Zoom starts at 100%, matching the zoom field's initial text and the checked Normal size
    // item.
    DiagramScale.SetPixelPerAbsUnit(1);
    setCaption();

    // Autosave reads and writes the left status panel through these hooks; repaint puts the text
    // on screen at once, even while work holds up the event loop.
    AutoSaveStatusText = [this] { return m_statusPanel->text(); };
    SetAutoSaveStatusText = [this](const QString &text) {
        m_statusPanel->setText(text);
        m_statusPanel->repaint();
    };

    setWindowIcon(QIcon(VantrixPicture(64)));
    // After createPanels, since it restores the splitters' states.
    restoreWindowState();
    UpdateMenuStates();
    RefreshDiagramList();
    // Application-wide: key presses and the list, splitter and zoom-field events reach eventFilter
    // from any widget.
    qApp->installEventFilter(this);
}

TVantraMainForm::~TVantraMainForm()
{
    // The hooks are cleared so nothing calls back into a window being destroyed.
    qApp->removeEventFilter(this);
    AutoSaveStatusText = nullptr;
    RecentFilesChanged = nullptr;
    SetAutoSaveStatusText = nullptr;
    // The view lets go of the graph elements before GraphElements is destroyed.
    m_view->beforeGraphRebuild();
    GraphElements.reset(); // it points into the project
}

QAction *TVantraMainForm::addAction(QMenu *menu, const QString &name, const QString &caption)
{
    // Owned by the window; with a null menu the item is placed later, as setUpFindAndReload does
    // with insertAction. action() finds it by its object name.
    auto *item = new QAction(caption, this);
    item->setObjectName(name);
    if (menu)
        menu->addAction(item);
    return item;
}

QAction *TVantraMainForm::action(const QString &objectName) const
{
    // Searches the children recursively; null when no action carries that name.
    return findChild<QAction *>(objectName);
}

namespace {

/// The zoom menu's items, in menu order.
struct ZoomItem
{
    // UTF-16 literals keep the table constexpr; they become QStrings through QString::fromUtf16
    // when the menu is built.
    const char16_t *name;
    const char16_t *caption;
    double factor;
};
// showZoom indexes this table and m_zoomItems with the same index, so both stay in this order.
constexpr ZoomItem kZoomItems[] = {{u"Zoom501", u"Zoom &50%", 0.5},
                                   {u"N1001", u"Normal si&ze", 1.0},
                                   {u"N2001", u"Zoom &200%", 2.0},
                                   {u"N4001", u"&400%", 4.0},
                                   {u"N8001", u"&800%", 8.0}};

/// Items of the other edition that this one keeps in its menus, hidden.
void hideItem(QAction *item)
{
    item->setVisible(false);
    item->setEnabled(false); // a hidden item's short cut must not act either
}

} // namespace

void TVantraMainForm::createMenus()
{
    createFileMenu();
    createEditMenu();
    createProjectMenu();
    createViewMenu();
    createAnalysisMenu();
    createReportMenu();
    createOptionsMenu();
    createHelpMenu();
}

void TVantraMainForm::createFileMenu()
{
    // Kept for setUpFindAndReload's insertions and for the recent files BuildRecentFilesMenu
    // appends.
    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    QMenu *file = m_fileMenu;
    QAction *item = addAction(file, QStringLiteral("NewProject1"), QStringLiteral("&New Project"));
    item->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    hideItem(item);
    m_openProject = addAction(file, QStringLiteral("OpenProject1"), QStringLiteral("&Open Projekt"));
    m_openProject->setShortcut(QKeySequence::Open);
    m_openProject->setIcon(
        QIcon::fromTheme(QStringLiteral("document-open"), style()->standardIcon(QStyle::SP_DialogOpenButton)));
    // A null sender carries no recent-file tag, so this opens a pending command-line file or else
    // asks with the file dialog.
    connect(m_openProject, &QAction::triggered, this, [this] { OpenProject1Click(nullptr); });
    m_reload = addAction(file, QStringLiteral("Reload1"), QStringLiteral("&Reload"));
    m_reload->setShortcut(QKeySequence(Qt::Key_F5));
    m_reload->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh"), style()->standardIcon(QStyle::SP_BrowserReload)));
    connect(m_reload, &QAction::triggered, this, [this] {
        // Read now, whether or not following the file is on; what follows starts from here.
        m_follower->follow(CurrentFileName);
        reloadChangedFile();
    });
    item = addAction(file, QStringLiteral("SaveProjectAs1"), QStringLiteral("Save Project &As"));
    item->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    hideItem(item);
    item = addAction(file, QStringLiteral("SaveProject1"), QStringLiteral("&Save Project"));
    item->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    hideItem(item);
    file->addSeparator();
    m_printGraph = addAction(file, QStringLiteral("PrintGraph1"), QStringLiteral("&Print Graph"));
    m_printGraph->setShortcut(QKeySequence::Print);
    m_printGraph->setIcon(
        QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileIcon)));
    connect(m_printGraph, &QAction::triggered, this, &TVantraMainForm::printGraph);
    file->addSeparator();
    hideItem(addAction(file, QStringLiteral("RetrieveBackup1"), QStringLiteral("Retrieve Backup")));
    hideItem(addAction(file, QStringLiteral("Addtemplate1"), QStringLiteral("Add template")));
    hideItem(addAction(file, QStringLiteral("Update1"), QStringLiteral("Update")));
    file->addSeparator();
    item = addAction(file, QStringLiteral("Exit1"), QStringLiteral("&Exit"));
    item->setShortcut(QKeySequence::Quit);
    // close() goes through closeEvent, which saves the window's place.
    connect(item, &QAction::triggered, this, &QWidget::close);
    // Sets the recent files, appended after it, apart from Exit.
    file->addSeparator();
}

void TVantraMainForm::createEditMenu()
{
    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    // Only moves are pushed onto this stack, from recordMove; the Undo action it creates enables
    // itself only while there is something to undo.
    m_undoStack = new QUndoStack(this);
    m_undo = m_undoStack->createUndoAction(this, QStringLiteral("&Undo"));
    m_undo->setObjectName(QStringLiteral("Undo1"));
    m_undo->setShortcut(QKeySequence::Undo);
    edit->addAction(m_undo);
}

void TVantraMainForm::createProjectMenu()
{
    QMenu *project = menuBar()->addMenu(QStringLiteral("&Project"));
    // Each item is a pair of UTF-16 literals, converted with QString::fromUtf16.
    for (const auto &[name, caption] : {std::pair{u"EditProject1", u"Edit Project"},
                                        std::pair{u"Edit1", u"Edit Current Diagram"},
                                        std::pair{u"SeparateTrunks1", u"Separate Trunks"}})
        hideItem(addAction(project, QString::fromUtf16(name), QString::fromUtf16(caption)));
    // The whole menu is hidden, since each of its items is.
    project->menuAction()->setVisible(false);
}

void TVantraMainForm::createViewMenu()
{
    m_viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    QMenu *view = m_viewMenu;
    m_previousDiagram = addAction(view, QStringLiteral("PreviousDiagram1"), QStringLiteral("&Previous Diagram"));
    // Ctrl+PageUp and Ctrl+PageDown step through diagrams from anywhere in the window.
    m_previousDiagram->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    m_previousDiagram->setIcon(
        QIcon::fromTheme(QStringLiteral("go-previous"), style()->standardIcon(QStyle::SP_ArrowBack)));
    connect(m_previousDiagram, &QAction::triggered, this, &TVantraMainForm::showPreviousDiagram);
    m_nextDiagram = addAction(view, QStringLiteral("NextDiagarm1"), QStringLiteral("Ne&xt Diagram"));
    m_nextDiagram->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    m_nextDiagram->setIcon(
        QIcon::fromTheme(QStringLiteral("go-next"), style()->standardIcon(QStyle::SP_ArrowForward)));
    connect(m_nextDiagram, &QAction::triggered, this, &TVantraMainForm::showNextDiagram);
    view->addSeparator();
    QAction *item = addAction(view, QStringLiteral("ShowDiagramsPanel1"), QStringLiteral("Show &Diagrams Panel"));
    item->setCheckable(true);
    // Checked at start because both panels are visible when built.
    item->setChecked(true);
    connect(item, &QAction::toggled, this, [this](bool on) { m_panelDiagrams->setVisible(on); });
    item = addAction(view, QStringLiteral("Show1"), QStringLiteral("Show &Bottom Panel"));
    item->setCheckable(true);
    item->setChecked(true);
    connect(item, &QAction::toggled, this, [this](bool on) { m_panelBottom->setVisible(on); });
    view->addSeparator();
    item = addAction(view, QStringLiteral("ZoomIn1"), QStringLiteral("Zoom &In"));
    // Ctrl+= as well, since the plus of the standard Zoom In key needs Shift on many keyboards.
    item->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(item, &QAction::triggered, this, [this] { zoomBySteps(1); });
    item = addAction(view, QStringLiteral("ZoomOut1"), QStringLiteral("Zoom &Out"));
    item->setShortcut(QKeySequence::ZoomOut);
    connect(item, &QAction::triggered, this, [this] { zoomBySteps(-1); });
    m_zoomGroup = new QActionGroup(this);
    // At most one zoom item checked, and none when the zoom is a value no item lists, as after 150
    // is typed in the zoom field.
    m_zoomGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const ZoomItem &zoom : kZoomItems) {
        item = addAction(view, QString::fromUtf16(zoom.name), QString::fromUtf16(zoom.caption));
        item->setCheckable(true);
        item->setActionGroup(m_zoomGroup);
        const double factor = zoom.factor;
        // Each item captures its own factor by value.
        connect(item, &QAction::triggered, this, [this, factor] { zoomTo(factor); });
        m_zoomItems.append(item);
        // An exact comparison, valid because the factors are literal constants from the table.
        if (factor == 1) {
            item->setChecked(true);
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
        }
    }
    view->addSeparator();
    m_showMeasures = addAction(view, QStringLiteral("ShowMeasuresinGraph1"), QStringLiteral("Show &Measures in Graph"));
    m_showMeasures->setCheckable(true);
    // Measures change what is drawn, so the whole diagram is rebuilt through ShowDiagram.
    connect(m_showMeasures, &QAction::triggered, this, [this](bool on) {
        ShowMeasuresInGraph = on;
        ShowDiagram(CurrentDiagram);
    });
    m_showProbabilities =
        addAction(view, QStringLiteral("ShowProbabilitiesinGraph1"), QStringLiteral("Show Probabili&ties in Graph"));
    m_showProbabilities->setCheckable(true);
    // toggleViewSwitch copies the check into the global switch, redraws and stores the switch in
    // the options.
    connect(m_showProbabilities, &QAction::triggered, this, [this] {
        toggleViewSwitch(m_showProbabilities, ShowProbabilityInGraph, QStringLiteral("ShowProbabilityInGraph"));
    });
    m_showDependencies =
        addAction(view, QStringLiteral("ShowDependenciesinGraph1"), QStringLiteral("Mar&k Dependent Barriers"));
    m_showDependencies->setCheckable(true);
    connect(m_showDependencies, &QAction::triggered, this, [this] {
        toggleViewSwitch(m_showDependencies, ShowMarkDependency, QStringLiteral("ShowMarkDependency"));
    });
}

void TVantraMainForm::createAnalysisMenu()
{
    QMenu *analysis = menuBar()->addMenu(QStringLiteral("&Analysis"));
    hideItem(addAction(analysis, QStringLiteral("UpdateCalculations1"), QStringLiteral("Update Calculations")));
    QAction *item = addAction(analysis, QStringLiteral("ConsequenceRisk1"), QStringLiteral("&Consequence Risk"));
    // The evaluation form is built on first use through analysisForm.
    connect(item, &QAction::triggered, this, [this] { riskEvaluationForm()->ShowEvaluation(coConsequence); });
    item = addAction(analysis, QStringLiteral("CriticalEventRisk1"), QStringLiteral("C&ritical Event Risk"));
    connect(item, &QAction::triggered, this, [this] { riskEvaluationForm()->ShowEvaluation(coCritical); });
    item = addAction(analysis, QStringLiteral("ShowRiskMAtrix1"), QStringLiteral("Show Risk &Matrix"));
    connect(item, &QAction::triggered, this, [this] {
        // Only a true result from ShowMatrix leads to refreshing the project and the picture.
        if (riskMatrixForm()->ShowMatrix(true))
            RefreshAfterChange(); // the matrix colours fill the consequences
    });
}

void TVantraMainForm::createReportMenu()
{
    QMenu *report = menuBar()->addMenu(QStringLiteral("&Report"));
    // "&&" shows a single ampersand in the menu text.
    QAction *item = addAction(report, QStringLiteral("ListSearch1"), QStringLiteral("&Search && List"));
    connect(item, &QAction::triggered, this, [this] {
        reportForm()->show();
        reportForm()->raise();
        reportForm()->activateWindow();
    });
}

void TVantraMainForm::createOptionsMenu()
{
    QMenu *options = menuBar()->addMenu(QStringLiteral("&Options"));
    QAction *item = addAction(options, QStringLiteral("ColorsandSizes1"), QStringLiteral("&Colors and Sizes"));
    connect(item, &QAction::triggered, this, [this] {
        // Modal; the diagram is refreshed after the dialog closes, however it was closed.
        optionsForm()->exec();
        RefreshAfterChange();
    });
    item = addAction(options, QStringLiteral("UnitsQuantification"), QStringLiteral("&Units and Quantification"));
    connect(item, &QAction::triggered, this, [this] {
        quantOptionsForm()->exec();
        RefreshAfterChange();
    });
    QMenu *terminology = options->addMenu(QStringLiteral("&Terminology"));
    terminology->menuAction()->setObjectName(QStringLiteral("CustomTerminology1"));
    item = addAction(terminology, QStringLiteral("NativeTerminology1"), QStringLiteral("&Reset Native Terminology"));
    connect(item, &QAction::triggered, this, [this] {
        // ProjectOptions is null when no project is open; ResetNativeTerminology gets that along
        // with both keep switches and ChangesSaved.
        const bool projectOpen = ProjectOptions != nullptr;
        ResetNativeTerminology(KeepOptionsLocal, KeepOptionsProject, projectOpen, ChangesSaved);
        // Rebuilt before the refresh so the redrawn picture and pages show the reset terms.
        RefreshQuantificationTexts();
        RefreshAfterChange();
    });
    item = addAction(terminology, QStringLiteral("Customize1"), QStringLiteral("&Customize"));
    connect(item, &QAction::triggered, this, [this] {
        customTermsForm()->exec();
        RefreshAfterChange();
    });
    options->addSeparator();
    m_saveOptionsLocally = addAction(options, QStringLiteral("Savechangeslocally1"), QStringLiteral("Save Options &Locally"));
    m_saveOptionsLocally->setCheckable(true);
    connect(m_saveOptionsLocally, &QAction::triggered, this, [this](bool on) {
        // UpdateMenuStates then sets the check from KeepOptionsLocal as it now stands.
        SetKeepOptionsLocal(on);
        UpdateMenuStates();
    });
    m_saveOptionsInProject =
        addAction(options, QStringLiteral("SaveChangesinProject1"), QStringLiteral("Save Options in Project"));
    m_saveOptionsInProject->setCheckable(true);
    hideItem(m_saveOptionsInProject);
    QMenu *language = options->addMenu(QStringLiteral("&Language"));
    language->menuAction()->setObjectName(QStringLiteral("Language1"));
    // Hidden and disabled, as hideItem does for actions.
    language->menuAction()->setVisible(false);
    language->menuAction()->setEnabled(false);
}

void TVantraMainForm::createHelpMenu()
{
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction *item = addAction(help, QStringLiteral("Contents1"), QStringLiteral("&Contents"));
    item->setShortcut(QKeySequence::HelpContents);
    item->setIcon(
        QIcon::fromTheme(QStringLiteral("help-contents"), style()->standardIcon(QStyle::SP_DialogHelpButton)));
    connect(item, &QAction::triggered, this, [] { ShowHelpContents(); });
    item = addAction(help, QStringLiteral("GettingStarted1"), QStringLiteral("&Getting Started"));
    connect(item, &QAction::triggered, this, [] { ShowHelpContext(kHelpGettingStarted); });
    item = addAction(help, QStringLiteral("About1"), QStringLiteral("&About"));
    // AboutRole lets the platform place the item where its About items usually go.
    item->setMenuRole(QAction::AboutRole);
    connect(item, &QAction::triggered, this, [this] {
        // A modal box on the stack, destroyed when the lambda returns.
        TAboutBox box(this);
        box.exec();
    });
    item = addAction(help, QStringLiteral("VantraWeb1"), QStringLiteral("&Browse URL"));
    // Disabled when MakerServer gives an empty address.
    item->setEnabled(!MakerServer().isEmpty());
    connect(item, &QAction::triggered, this, [] { OpenMakerPage(QStringLiteral("/go.php?to=info")); });
}

void TVantraMainForm::createToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    // Each tool button is its own action that triggers its menu twin; a null target makes a
    // hidden, disabled placeholder. Enabled states do not follow the twin, so the diagram-step
    // buttons are kept for UpdateMenuStates.
    const auto button = [this, bar](const QString &name, const QString &hint, QAction *target) {
        auto *tool = new QAction(target ? target->icon() : QIcon(), hint, this);
        tool->setObjectName(name);
        tool->setToolTip(hint);
        if (target) {
            // Triggering forwards to the menu action, so the handler lives in one place.
            connect(tool, &QAction::triggered, target, &QAction::trigger);
        } else {
            tool->setVisible(false);
            tool->setEnabled(false);
        }
        bar->addAction(tool);
        return tool;
    };
    button(QStringLiteral("ToolButton1"), QStringLiteral("New Project"), nullptr);
    button(QStringLiteral("ToolButton2"), QStringLiteral("Open Project"), m_openProject);
    button(QStringLiteral("ToolButton3"), QStringLiteral("Save"), nullptr);
    bar->addSeparator();
    button(QStringLiteral("ToolButton5"), QStringLiteral("Edit Project"), nullptr);
    button(QStringLiteral("ToolButton8"), QStringLiteral("Edit Current Diagram"), nullptr);
    button(QStringLiteral("ToolButton9"), QStringLiteral("Calculate probabilities of all conditions"), nullptr);
    m_toolPreviousDiagram =
        button(QStringLiteral("ToolButton6"), QStringLiteral("Show Previous Diagram"), m_previousDiagram);
    m_toolNextDiagram = button(QStringLiteral("ToolButton7"), QStringLiteral("Show Next Diagram"), m_nextDiagram);
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("Zoom (%): ")));
    m_zoomEdit = new QLineEdit(QStringLiteral("100"));
    m_zoomEdit->setObjectName(QStringLiteral("Edit2"));
    // Up to five digits and nothing else, so the field is empty or holds 0 to 99999; applyZoomText
    // turns away empty and zero.
    m_zoomEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), m_zoomEdit));
    m_zoomEdit->setMaximumWidth(60);
    m_zoomEdit->setToolTip(QStringLiteral("Zoom in percent; Enter applies it"));
    // eventFilter applies an edited value when focus or the mouse leaves the field.
    m_zoomEdit->installEventFilter(this);
    connect(m_zoomEdit, &QLineEdit::returnPressed, this, &TVantraMainForm::applyZoomText);
    bar->addWidget(m_zoomEdit);
}

void TVantraMainForm::createPanels()
{
    m_statusPanel = new QLabel(QStringLiteral("No Barrier Diagram Loaded"));
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel0"));
    // Diagram and file names are shown as they are, never as markup.
    m_statusPanel->setTextFormat(Qt::PlainText);
    m_statusPanel->setMinimumWidth(300);
    // Takes the status bar's stretch, so a long message is elided in the middle rather than cut.
    m_statusMessage = new MiddleElidedLabel;
    m_statusMessage->setObjectName(QStringLiteral("StatusMessage"));
    m_statusMessage->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_statusPanel);
    statusBar()->addWidget(m_statusMessage, 1);
    m_statusMessage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // One palette for the view and both lists: the tooltip colour as background.
    QPalette info = palette();
    info.setColor(QPalette::Base, infoBackground());
    info.setColor(QPalette::Window, infoBackground());

    m_view = new TDiagramView;
    m_view->setObjectName(QStringLiteral("ScrollBox1"));
    m_view->setPalette(info);
    // The view reports selections, edits, moves and zoom steps; the window does the project-wide
    // work for each.
    connect(m_view, &TDiagramView::elementSelected, this, &TVantraMainForm::onElementSelected);
    connect(m_view, &TDiagramView::selectionInfoCleared, this, &TVantraMainForm::ClearSelectionInfo);
    connect(m_view, &TDiagramView::diagramEdited, this, &TVantraMainForm::onDiagramEdited);
    connect(m_view, &TDiagramView::elementsMoved, this, &TVantraMainForm::recordMove);
    connect(m_view, &TDiagramView::zoomStepsAsked, this, &TVantraMainForm::zoomBySteps);

    m_diagramList = new QListWidget;
    m_panelDiagrams = titledListPanel(QStringLiteral("PanelDiagrams"), QStringLiteral("Diagrams"), m_diagramList,
                                      QStringLiteral("StringGridDiagrams"), info);
    m_diagramList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_diagramList->setToolTip(QStringLiteral("Diagrams in this project\nClick to show"));
    // The filter watches the viewport so each click, even below the last row, chooses a diagram;
    // see eventFilter.
    m_diagramList->viewport()->installEventFilter(this);
    // Tab reaches the list; the arrows move through it, Enter shows the diagram.
    m_diagramList->setFocusPolicy(Qt::StrongFocus);
    connect(m_diagramList, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // With no diagrams the only row is the "(No Diagram)" placeholder, which is ignored.
        if (CurrentProject.Project && CurrentProject.Project->Count() > 0)
            chooseDiagram(m_diagramList->row(item));
    });

    m_splitterTop = new QSplitter(Qt::Horizontal);
    m_splitterTop->setObjectName(QStringLiteral("Splitter1"));
    m_splitterTop->addWidget(m_view);
    m_splitterTop->addWidget(m_panelDiagrams);
    m_splitterTop->setStretchFactor(0, 1);
    // Starting widths; restoreWindowState may replace them with saved ones.
    m_splitterTop->setSizes({760, 200});

    auto *buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("PanelButtons"));
    buttons->setMinimumSize(167, 150);
    auto *buttonsLayout = new QVBoxLayout(buttons);
    const auto makeButton = [buttonsLayout](const QString &name, const QString &caption) {
        auto *button = new QPushButton(caption);
        button->setObjectName(name);
        buttonsLayout->addWidget(button);
        return button;
    };
    m_btnToClipboard = makeButton(QStringLiteral("BtnBMPtoClipBrd"), QStringLiteral("Graph to Clipboard"));
    m_btnToClipboard->setToolTip(QStringLiteral("Copy the picture, with its marks, to the clipboard"));
    connect(m_btnToClipboard, &QPushButton::clicked, this, &TVantraMainForm::graphToClipboard);
    m_btnSave = makeButton(QStringLiteral("BtnSaveBMP"), QStringLiteral("Save Graph"));
    m_btnSave->setToolTip(QStringLiteral("Save graph as image file"));
    connect(m_btnSave, &QPushButton::clicked, this, &TVantraMainForm::saveGraph);
    QPushButton *helpButton = makeButton(QStringLiteral("BtnHelp"), QStringLiteral("&Help"));
    connect(helpButton, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpMainWindow); });
    // The buttons of editing functions are built but hidden; ClearSelectionInfo and
    // onElementSelected still set their states.
    QPushButton *refresh = makeButton(QStringLiteral("Button1"), QStringLiteral("Refresh Graph"));
    refresh->hide();
    m_btnUpdateCondition = makeButton(QStringLiteral("BtnUpdateCondition"), QStringLiteral("Update Freq."));
    m_btnUpdateCondition->hide();
    m_btnDivide = makeButton(QStringLiteral("BtnDivide"), QStringLiteral("Split"));
    m_btnDivide->hide();
    m_btnConnect = makeButton(QStringLiteral("BtnConnect"), QStringLiteral("Merge"));
    m_btnConnect->hide();
    buttonsLayout->addStretch(1);

    m_browser = new TElementBrowserFrame;
    m_browser->setObjectName(QStringLiteral("TElementBrowserFrame1"));

    m_dependencies = new QListWidget;
    QWidget *links = titledListPanel(QStringLiteral("PanelLinks"), QStringLiteral("Dependencies"), m_dependencies,
                                     QStringLiteral("ListBoxDependencies"), info);
    m_dependencies->setToolTip(QStringLiteral("Click to show dependency between barriers in diagram\n"
                                              "Dependencies refer to shared Common Elements"));
    // The row goes to the view as listed, so rows 0 and 1 are Show None and Show All as
    // ListDependencies adds them.
    connect(m_dependencies, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_view->dependencyRowClicked(m_dependencies->row(item));
    });

    m_splitterBottom = new QSplitter(Qt::Horizontal);
    m_splitterBottom->setObjectName(QStringLiteral("SplitterMemoLinks"));
    m_splitterBottom->addWidget(buttons);
    m_splitterBottom->addWidget(m_browser);
    m_splitterBottom->addWidget(links);
    m_splitterBottom->setStretchFactor(1, 1);
    m_splitterBottom->setSizes({168, 634, 162});
    // The Show Bottom Panel item toggles this whole splitter.
    m_panelBottom = m_splitterBottom;

    m_splitterTopBottom = new QSplitter(Qt::Vertical);
    m_splitterTopBottom->setObjectName(QStringLiteral("SplitterTopBottom"));
    m_splitterTopBottom->setHandleWidth(6);
    m_splitterTopBottom->addWidget(m_splitterTop);
    m_splitterTopBottom->addWidget(m_splitterBottom);
    m_splitterTopBottom->setStretchFactor(0, 1);
    // The starting split; the application-wide filter may replace it on the first resize unless a
    // saved state was restored.
    m_splitterTopBottom->setSizes({540, 304});
    setCentralWidget(m_splitterTopBottom);
}

void TVantraMainForm::restoreWindowState()
{
    // Design size, kept within the screen so small displays still show the whole window.
    QSize size(964, 882);
    // Example: a 1280×720 available area gives a size of 964×720 and a smallest of 974×576; the
    // minimum set below is then 964×576.
    QSize smallest(974, 763);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size();
        size = size.boundedTo(room);
        smallest = smallest.boundedTo(room * 0.8);
    }
    // The minimum is the least of its design value, 80% of the screen and the starting size, so it
    // never exceeds the window's own size.
    setMinimumSize(smallest.boundedTo(QSize(974, 763)).boundedTo(size));
    resize(size);
    if (!AppSettings)
        return;
    QString value;
    // A stored geometry overrides the computed size and place.
    if (AppSettings->GetSettings(QStringLiteral("MainWindowGeometry"), value))
        restoreGeometry(QByteArray::fromBase64(value.toLatin1()));
    const std::pair<QString, QSplitter *> splitters[] = {
        {QStringLiteral("MainWindowSplitTopBottom"), m_splitterTopBottom},
        {QStringLiteral("MainWindowSplitTop"), m_splitterTop},
        {QStringLiteral("MainWindowSplitBottom"), m_splitterBottom}};
    // Only a restored top-bottom splitter sets m_splitPlaced, which keeps eventFilter from
    // dividing it again; the other two splitters restore without it.
    for (const auto &[key, splitter] : splitters)
        if (AppSettings->GetSettings(key, value) && splitter->restoreState(QByteArray::fromBase64(value.toLatin1()))
            && splitter == m_splitterTopBottom)
            m_splitPlaced = true;
}

void TVantraMainForm::saveWindowState()
{
    if (!AppSettings)
        return;
    // Byte arrays are stored as Base64 text, the form restoreWindowState decodes.
    AppSettings->SetSettings(QStringLiteral("MainWindowGeometry"), QString::fromLatin1(saveGeometry().toBase64()));
    AppSettings->SetSettings(QStringLiteral("MainWindowSplitTopBottom"),
                             QString::fromLatin1(m_splitterTopBottom->saveState().toBase64()));
    AppSettings->SetSettings(QStringLiteral("MainWindowSplitTop"), QString::fromLatin1(m_splitterTop->saveState().toBase64()));
    AppSettings->SetSettings(QStringLiteral("MainWindowSplitBottom"),
                             QString::fromLatin1(m_splitterBottom->saveState().toBase64()));
    try {
        AppSettings->Save();
    } catch (const EVantrixError &) {
        // The window's place is a convenience; closing must not be held up by it.
    }
}

void TVantraMainForm::closeEvent(QCloseEvent *event)
{
    saveWindowState();
    // m_splash exists only after the first activation.
    if (m_splash)
        m_splash->close();
    event->accept();
}

void TVantraMainForm::setCaption()
{
    const QString name = CurrentProject.Project ? CurrentProject.Project->Name() : GlobalTexts::NoProject.toString();
    // Example: a project named Plant A gives "Vantrix - Plant A"; with no project the NoProject
    // text stands in the name's place.
    setWindowTitle(editionName() + kCaptionPrefix + name);
}

void TVantraMainForm::showStatusMessage(const QString &text)
{
    // Kept whole so statusMessage() returns the text the label may show shortened.
    m_statusMessageText = text;
    // The cast holds because createPanels makes this label a MiddleElidedLabel.
    static_cast<MiddleElidedLabel *>(m_statusMessage)->setWholeText(text);
}

QString TVantraMainForm::statusText() const
{
    return m_statusPanel->text();
}

QString TVantraMainForm::statusMessage() const
{
    return m_statusMessageText;
}

// Diagrams.

void TVantraMainForm::ShowDiagram(int index)
{
    // The view is told before GraphElements changes, and its diagram is set to null before the new
    // elements are built, so it never holds elements of a diagram other than its own.
    m_view->beforeGraphRebuild();
    TBarrierProject *project = CurrentProject.Project.get();
    // No project, or an index outside it (including -1), shows no picture and drops the graph
    // elements.
    if (!project || index < 0 || index >= project->Count()) {
        m_view->setDiagram(nullptr);
        GraphElements.reset();
        m_view->hidePicture();
        return;
    }
    TBarrierDiagram *diagram = project->GetDiagram(index);
    m_view->setDiagram(nullptr);
    GraphElements = std::make_unique<TGraphElements>(diagram);
    m_view->setDiagram(diagram);
    m_statusPanel->setText(QStringLiteral("Current Diagram: ") + diagram->Name());
    // Drawing comes after the view has the new diagram and elements, which drawShownDiagram
    // checks.
    drawShownDiagram();
    m_view->afterGraphRebuild();
}

void TVantraMainForm::drawShownDiagram()
{
    if (!m_view->diagram() || !GraphElements)
        return;
    BusyCursor busy;
    // A false result means the picture could not be drawn at this zoom.
    if (!m_view->drawPicture()) {
        // The warning named the way out; the zoom goes back to the last one that could be shown.
        if (m_shownZoom == DiagramScale.PixelPerAbsUnit())
            return;
        // Example: at 100% a step to 800% fails; the zoom goes back to 100 and is drawn again. A
        // second failure leaves it there.
        showZoom(m_shownZoom);
        if (!m_view->drawPicture())
            return;
    }
    // The last zoom that drew, the fallback for the next failure.
    m_shownZoom = DiagramScale.PixelPerAbsUnit();
}

void TVantraMainForm::UpdateMenuStates()
{
    const int n = CurrentProject.Project ? CurrentProject.Project->Count() : 0;
    const int c = CurrentDiagram;
    // Nothing shown, nothing to export: not the picture of a project that is gone.
    const bool shown = m_view->diagram() != nullptr;
    // Printing needs a valid index as well as a shown diagram.
    m_printGraph->setEnabled(c >= 0 && c < n && shown);
    // Whole-project exports need diagrams, not a shown one.
    m_exportAllPdf->setEnabled(n > 0);
    m_publishWeb->setEnabled(n > 0);
    m_btnSave->setEnabled(shown);
    m_btnToClipboard->setEnabled(shown);
    // CurrentDiagram may lie outside the project shown (one without diagrams keeps it): the
    // buttons follow the diagram that is shown.
    const bool within = c >= 0 && c < n;
    // Example: with 3 diagrams and c = 2, Previous is on and Next is off; with none, both are off.
    m_previousDiagram->setEnabled(within && c > 0);
    m_toolPreviousDiagram->setEnabled(within && c > 0);
    m_nextDiagram->setEnabled(within && c < n - 1);
    m_toolNextDiagram->setEnabled(within && c < n - 1);
    // Reload needs a loaded project that came from a file.
    m_reload->setEnabled(CurrentProject.Loaded && !CurrentFileName.isEmpty());
    // The checks are set from the globals each time, so changes made outside the menus show.
    m_saveOptionsLocally->setChecked(KeepOptionsLocal);
    m_saveOptionsInProject->setChecked(KeepOptionsProject);
    m_showMeasures->setChecked(ShowMeasuresInGraph);
    m_showProbabilities->setChecked(ShowProbabilityInGraph);
    m_showDependencies->setChecked(ShowMarkDependency);
}

void TVantraMainForm::RefreshDiagramList()
{
    const int n = CurrentProject.Project ? CurrentProject.Project->Count() : 0;
    // The list is rebuilt whole on each call.
    m_diagramList->clear();
    if (n == 0) {
        // A placeholder row; the click and Enter handlers check the diagram count and ignore it.
        m_diagramList->addItem(QStringLiteral("(No Diagram)"));
        return;
    }
    for (int r = 0; r < n; ++r) {
        auto *item = new QListWidgetItem(CurrentProject.Project->GetDiagram(r)->Name());
        item->setToolTip(PlainToolTip(item->text()));
        if (r == CurrentDiagram) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            item->setForeground(QColor(0, 0, 0x80)); // navy
        } else {
            item->setForeground(Qt::black);
        }
        m_diagramList->addItem(item);
    }
    // The shown diagram is the list's current row, in view after any jump.
    if (CurrentDiagram >= 0 && CurrentDiagram < n) {
        m_diagramList->setCurrentRow(CurrentDiagram);
        m_diagramList->scrollToItem(m_diagramList->item(CurrentDiagram));
    }
}

void TVantraMainForm::chooseDiagram(int row)
{
    // Stored before showing, since ShowDiagram, UpdateMenuStates and RefreshDiagramList all read
    // CurrentDiagram.
    CurrentDiagram = row;
    ShowDiagram(CurrentDiagram);
    // The old diagram's element page and dependencies no longer apply.
    ClearSelectionInfo();
    UpdateMenuStates();
    RefreshDiagramList();
}

void TVantraMainForm::showPreviousDiagram()
{
    const int n = CurrentProject.Project ? CurrentProject.Project->Count() : 0;
    // Nothing happens on the first diagram or when CurrentDiagram lies outside the project.
    if (CurrentDiagram <= 0 || CurrentDiagram >= n)
        return;
    // The view's drag ghost goes before the diagram changes.
    m_view->removeDragGhost();
    chooseDiagram(CurrentDiagram - 1);
}

void TVantraMainForm::showNextDiagram()
{
    const int n = CurrentProject.Project ? CurrentProject.Project->Count() : 0;
    // Example: with n = 4 and CurrentDiagram 3, the last, nothing happens.
    if (CurrentDiagram < 0 || CurrentDiagram >= n - 1)
        return;
    m_view->removeDragGhost();
    chooseDiagram(CurrentDiagram + 1);
}

void TVantraMainForm::ClearSelectionInfo()
{
    m_browser->ClearInformation();
    m_dependencies->clear();
    m_btnUpdateCondition->setEnabled(false);
    m_btnDivide->setEnabled(false);
    m_btnConnect->setEnabled(false);
}

void TVantraMainForm::ListDependencies(TAbstractElement *element)
{
    m_dependencies->clear();
    auto *barrier = dynamic_cast<TBarrier *>(element);
    // Only a barrier with CommonElements gets rows; for anything else the list stays empty.
    if (!barrier || !barrier->CommonElements)
        return;
    m_dependencies->addItem(QStringLiteral("Show None"));
    m_dependencies->addItem(QStringLiteral("Show All"));
    for (int i = 0; i < barrier->CommonElements->Count(); ++i) {
        TCommonElement *common = barrier->CommonElements->FGetCommonElement(i);
        // Null entries get no row.
        if (!common)
            continue;
        auto *item = new QListWidgetItem(common->Name());
        item->setForeground(ToQColor(common->Color()));
        m_dependencies->addItem(item);
    }
}

void TVantraMainForm::onElementSelected(TGraphElement *element)
{
    if (!element)
        return;
    // Only a condition enables the update button, and its caption follows the condition's kind;
    // for other elements the button keeps its state.
    if (auto *condition = dynamic_cast<TCondition *>(element->ObjectElement())) {
        m_btnUpdateCondition->setEnabled(true);
        switch (condition->EventOrCondition()) {
        case eocEvent: m_btnUpdateCondition->setText(QStringLiteral("Update Freq.")); break;
        case eocCondition: m_btnUpdateCondition->setText(QStringLiteral("Update Prob.")); break;
        default: m_btnUpdateCondition->setText(QStringLiteral("Try Update")); break;
        }
    }
    m_browser->DisplayInformation(element->ObjectElement());
    ListDependencies(element->ObjectElement());
}

void TVantraMainForm::onDiagramEdited()
{
    // Any edit marks the project unsaved, records the change and may start an autosave.
    ChangesSaved = false;
    NoteProjectChange();
    AutoSaveIfDue();
    UpdateMenuStates();
}

void TVantraMainForm::recordMove(const QString &what, const std::vector<PositionChange> &changes)
{
    showStatusMessage(what);
    QString text = what;
    // what must not be empty, since its first character is read.
    text.replace(0, 1, text.at(0).toLower()); // "Undo moved ..."
    // The callback runs on undo and on redo with the diagram the move belongs to, which may not be
    // the one shown.
    m_undoStack->push(new TMoveCommand(text, m_view->diagram(), changes, [this, what](TBarrierDiagram *diagram, bool undone) {
        // The diagram whose elements moved is shown with the change, which counts as any other.
        int index = -1;
        // The diagram's index is looked up by pointer; -1 when it is not in the project.
        for (int i = 0; CurrentProject.Project && i < CurrentProject.Project->Count() && index < 0; ++i)
            if (CurrentProject.Project->GetDiagram(i) == diagram)
                index = i;
        if (index >= 0 && index != CurrentDiagram)
            chooseDiagram(index);
        else
            ShowDiagram(CurrentDiagram);
        onDiagramEdited();
        showStatusMessage((undone ? QStringLiteral("Undone: ") : QStringLiteral("Redone: ")) + what);
    }));
}

void TVantraMainForm::zoomBySteps(int steps)
{
    if (!m_view->diagram())
        return;
    // When ZoomStep gives back the current value, nothing is redrawn.
    const double zoom = ZoomStep(DiagramScale.PixelPerAbsUnit(), steps);
    if (zoom != DiagramScale.PixelPerAbsUnit())
        zoomTo(zoom);
}

void TVantraMainForm::RefreshAfterChange()
{
    // Records the change, then rebuilds the picture with the options, terms and matrix now in
    // force.
    NoteProjectChange();
    ShowDiagram(CurrentDiagram);
    // The page of the selected element shows terms and units that may have changed.
    if (TGraphElement *selected = m_view->SelectedElement()) {
        m_browser->DisplayInformation(selected->ObjectElement());
        // The chosen dependency row is kept across the list's rebuild.
        const int row = m_dependencies->currentRow();
        ListDependencies(selected->ObjectElement());
        m_dependencies->setCurrentRow(row);
    }
    // Open analysis windows show the project in the scales, terms and matrix now in force.
    if (m_riskEvaluationForm && m_riskEvaluationForm->isVisible())
        m_riskEvaluationForm->FormActivate();
    if (m_reportForm && m_reportForm->isVisible())
        m_reportForm->FormActivate();
    // Controls and list are re-synced last, then an autosave may run.
    UpdateMenuStates();
    RefreshDiagramList();
    AutoSaveIfDue();
}

TOptionsForm *TVantraMainForm::optionsForm()
{
    if (!m_optionsForm) {
        // Made on the first call through createOptionsForm and kept for later ones.
        m_optionsForm = createOptionsForm();
        // "Accept w/o close" shows its result behind the open dialog.
        connect(m_optionsForm, &TOptionsForm::appliedWhileOpen, this, [this] { ShowDiagram(CurrentDiagram); });
    }
    return m_optionsForm;
}

TOptionsForm *TVantraMainForm::createOptionsForm()
{
    return new TOptionsForm(this);
}

TQuantOptionsForm *TVantraMainForm::quantOptionsForm()
{
    if (!m_quantOptionsForm) {
        // The form gets m_quantChanges by reference, so both are made together and the settings
        // live as long as the window.
        m_quantChanges = std::make_unique<TGenericSettings>();
        m_quantOptionsForm = new TQuantOptionsForm(*m_quantChanges, this);
        // The dialog opens the matrix through this hook, with false where the Analysis menu passes
        // true.
        m_quantOptionsForm->showRiskMatrix = [this] { riskMatrixForm()->ShowMatrix(false); };
        // "Accept w/o close" shows its result behind the open dialog.
        connect(m_quantOptionsForm, &TQuantOptionsForm::optionsApplied, this, [this] {
            // Only while the dialog is open; settings applied on closing are shown by the menu
            // handler's RefreshAfterChange.
            if (m_quantOptionsForm->isVisible())
                ShowDiagram(CurrentDiagram);
        });
    }
    return m_quantOptionsForm;
}

// One template serves the three analysis windows: built on the first call with their export
// messages going to the status line and their element choices going to showFindHit with the form
// as asker. The member is passed by reference so it is set here.
template<class Form> Form *TVantraMainForm::analysisForm(Form *&form)
{
    if (form)
        return form;
    form = new Form(this);
    connect(form, &TAnalysisForm::exportMessage, this, &TVantraMainForm::showStatusMessage);
    connect(form, &TAnalysisForm::elementChosen, this, [this, form](const FindHit &hit) { showFindHit(hit, form); });
    return form;
}

TRiskMatrixForm *TVantraMainForm::riskMatrixForm()
{
    return analysisForm(m_riskMatrixForm);
}

TRiskEvaluationForm *TVantraMainForm::riskEvaluationForm()
{
    return analysisForm(m_riskEvaluationForm);
}

TReportForm *TVantraMainForm::reportForm()
{
    return analysisForm(m_reportForm);
}

TCustomTermsForm *TVantraMainForm::customTermsForm()
{
    if (!m_customTermsForm)
        m_customTermsForm = new TCustomTermsForm(this);
    return m_customTermsForm;
}

void TVantraMainForm::toggleViewSwitch(QAction *item, bool &option, const QString &key)
{
    // option refers to the global switch itself; StoreOptionEntry then writes it as text under
    // key.
    option = item->isChecked();
    ShowDiagram(CurrentDiagram);
    StoreOptionEntry(key, BoolToText(option));
}

// Opening.

void TVantraMainForm::setCommandLineFile(const QString &fileName)
{
    m_commandLineFile = fileName;
    // An open is pending only when the path names an existing file; activated() then opens it
    // once.
    m_openFromCommandLine = !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

QString TVantraMainForm::askOpenFileName(const QString &folder)
{
    QFileDialog dialog(this, QStringLiteral("Open"), folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Vantrel Project files (*.vtlx)"),
                           QStringLiteral("All XML files (*.xml *.vtlx *.vtlt)"),
                           QStringLiteral("Back-up files (*.bu*)"),
                           QStringLiteral("Vantrel Template file (*.vtlt)")});
    // All XML files is chosen first, covering projects, XML projects and templates.
    dialog.selectNameFilter(QStringLiteral("All XML files (*.xml *.vtlx *.vtlt)"));
    // Applies only when a typed name has no ending.
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TVantraMainForm::OpenProject1Click(QAction *sender)
{
    m_view->removeDragGhost();
    // The last folder comes from the settings when they hold one; otherwise ProjectDirectory stays
    // as it is.
    if (AppSettings)
        AppSettings->GetSettings(QStringLiteral("ProjectDirectory"), ProjectDirectory);
    // Everything that points into the shown project goes before it.
    const auto letGoOfProject = [this] {
        m_view->beforeGraphRebuild();
        m_view->setDiagram(nullptr);
        m_view->hidePicture();
        m_findPanel->forgetProject();
        m_changes->forgetProject();
        // Following an empty name stops watching the old file.
        m_follower->follow(QString());
        m_undoStack->clear();
        ClearSelectionInfo();
    };

    QString fileName;
    // Recent-file items carry 100 plus their position as data; other senders and the null sender
    // give 0.
    const int tag = sender ? sender->data().toInt() : 0;
    if (tag >= 100) {
        // Example: data 102 opens RecentFiles[2]; value() gives an empty name for a position no
        // longer listed.
        fileName = RecentFiles.value(tag - 100);
    } else if (m_openFromCommandLine) {
        // The command-line file is opened once; later calls ask with the dialog.
        m_openFromCommandLine = false;
        fileName = m_commandLineFile;
    } else {
        fileName = askOpenFileName(ProjectDirectory);
        if (fileName.isEmpty()) {
            // Cancelling the dialog discards the shown project; say so at once rather than at
            // the next activation.
            letGoOfProject();
            NewEmptyProject();
            showEmptyProject();
            return;
        }
    }
    // Kept so it can be put back when opening fails.
    const QString shownStatus = m_statusPanel->text();
    m_statusPanel->setText(QStringLiteral("Opening %1...").arg(QFileInfo(fileName).fileName()));
    // Painted at once, since the opening holds up the event loop.
    m_statusPanel->repaint();
    bool opened = false;
    try {
        BusyCursor busy;
        // The recent-file list follows through RecentFilesChanged.
        opened = OpenChosenFile(fileName, letGoOfProject);
    } catch (const EVantrixError &error) {
        // The shown project stays, and the file is not in the recent list.
        m_statusPanel->setText(shownStatus);
        ShowErrorBox(error.message());
        return;
    }
    if (!opened) {
        m_statusPanel->setText(shownStatus); // it holds no project; its message was shown
        return;
    }
    setCaption();
    // Shows whichever CurrentDiagram the opening left.
    ShowDiagram(CurrentDiagram);
    if (!m_view->diagram())
        m_statusPanel->setText(QStringLiteral("No Diagram Loaded"));
    RefreshDiagramList();
    UpdateMenuStates();
    // Following starts only after a successful open, and the find panel then searches the new
    // project.
    m_follower->follow(fileName);
    m_findPanel->refresh();
}

void TVantraMainForm::showEmptyProject()
{
    setCaption();
    m_statusPanel->setText(QStringLiteral("No Diagram Loaded"));
    UpdateMenuStates();
    RefreshDiagramList();
}

void TVantraMainForm::BuildRecentFilesMenu()
{
    // At most MaxRecentFiles items; the items after the fixed ones are reused, and missing ones
    // appended.
    const int count = std::min(int(RecentFiles.size()), MaxRecentFiles);
    for (int i = 0; i < count; ++i) {
        QList<QAction *> items = m_fileMenu->actions();
        // The menu needs the fixed items plus i + 1; an item is appended only when it is short.
        if (items.size() < m_fileMenuBaseCount + i + 1) {
            auto *item = new QAction(this);
            // The tag OpenProject1Click turns back into a position in RecentFiles.
            item->setData(100 + i);
            connect(item, &QAction::triggered, this, [this, item] { OpenProject1Click(item); });
            m_fileMenu->addAction(item);
            items = m_fileMenu->actions();
        }
        QAction *item = items.at(m_fileMenuBaseCount + i);
        // Numbered for a mnemonic: &1 to &9, then 1&0. "&&" keeps an ampersand in a file name
        // from becoming one.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
        item->setText(number + QLatin1Char(' ')
                      + QFileInfo(RecentFiles.at(i)).fileName().replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The tooltip shows the full path, the text only the file's name.
        item->setToolTip(PlainToolTip(RecentFiles.at(i)));
        item->setObjectName(QStringLiteral("RecentFile") + QString::number(i));
    }
}

// Zoom.

void TVantraMainForm::zoomTo(double factor)
{
    // Scale, menu checks and field first; then the status message clears and the picture is
    // rebuilt at the new scale.
    showZoom(factor);
    showStatusMessage(QString());
    ShowDiagram(CurrentDiagram);
}

void TVantraMainForm::showZoom(double factor)
{
    DiagramScale.SetPixelPerAbsUnit(factor);
    bool listed = false;
    // m_zoomItems and kZoomItems share indices. An unlisted factor, such as 1.5, leaves every item
    // unchecked.
    for (qsizetype i = 0; i < m_zoomItems.size(); ++i)
        if (kZoomItems[i].factor == factor) {
            m_zoomItems[i]->setChecked(true);
            listed = true;
        }
    if (!listed)
        for (QAction *item : m_zoomItems)
            item->setChecked(false);
    // Example: 0.5 shows 50. Clearing the modified flag keeps eventFilter from applying the field
    // again when focus leaves.
    m_zoomEdit->setText(QString::number(roundToInt(factor * 100)));
    m_zoomEdit->setModified(false);
}

void TVantraMainForm::applyZoomText()
{
    // Cleared first, so leaving the field after this does not apply it again.
    m_zoomEdit->setModified(false);
    const QString previous = QString::number(roundToInt(DiagramScale.PixelPerAbsUnit() * 100));
    Extended percent = 0;
    try {
        // The validator lets only digits through, so the text is a whole number or empty.
        percent = StrToFloatLocal(m_zoomEdit->text());
    } catch (const EVantrixError &) {
        percent = 0;
    }
    // Drawing needs a positive factor and moves divide by it, so a zero keeps the old zoom.
    if (!(percent > 0)) {
        // Example: an empty field or 0 at a zoom of 200% puts 200 back.
        m_zoomEdit->setText(previous);
        showStatusMessage(QStringLiteral("The zoom must be a number above 0; it stays at %1 %").arg(previous));
        return;
    }
    showStatusMessage(QString());
    // Example: 150 gives a factor of 1.5; no zoom item lists it, so all are unchecked.
    DiagramScale.SetPixelPerAbsUnit(double(percent) / 100);
    for (QAction *item : m_zoomItems)
        item->setChecked(false);
    ShowDiagram(CurrentDiagram);
}

// Export.

QString TVantraMainForm::askPictureFileName(const QString &folder, const QString &proposedName)
{
    QFileDialog dialog(this, QStringLiteral("Save Graph"), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Vector files have no size limit: the way out for a picture too large at a high zoom. The
    // ".tra.png" filter must give a ".tra.png" name even when only the base name is typed.
    QList<std::pair<QString, QString>> filters;
    for (const PictureFormat &format : PictureFormats())
        filters.append({QString::fromUtf16(format.filter), QString::fromUtf16(format.ending).mid(1)});
    SetSaveFilters(dialog, filters);
    dialog.selectFile(proposedName);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool TVantraMainForm::clipboardPicture(QImage &picture)
{
    const QSize size = m_view->pictureSize();
    // Checked in 64 bits before any drawing, so an oversized picture gets the warning without
    // work. Example: 20000 by 10000 is 200 million pixels, compared with MaxClipboardPixels.
    if (qint64(size.width()) * size.height() > MaxClipboardPixels) {
        MessageDlg(ClipboardTooLargeText(size, DiagramScale.PixelPerAbsUnit()), MessageKind::Warning, mbOK,
                   kHelpBitmapTooLarge);
        return false;
    }
    try {
        TProgressWindow progress(this, QStringLiteral("Graph to Clipboard"));
        // The limit is passed again because drawing can find it exceeded and throw
        // EBitmapTooLarge, caught below.
        picture = m_view->wholePicture(true, MaxClipboardPixels, progress.callback());
    } catch (const EWorkCancelled &) {
        // Cancelling in the progress window gives no picture and no message.
        return false;
    } catch (const EBitmapTooLarge &) {
        MessageDlg(ClipboardTooLargeText(size, DiagramScale.PixelPerAbsUnit()), MessageKind::Warning, mbOK,
                   kHelpBitmapTooLarge);
        return false;
    }
    // A null image counts as failure.
    return !picture.isNull();
}

void TVantraMainForm::saveGraph()
{
    TBarrierDiagram *diagram = m_view->diagram();
    if (!diagram || !GraphElements)
        return;
    const QString folder = pictureFolder();
    const QString proposed = ProposedPictureFileName(CurrentProject.Project ? CurrentProject.Project->Name() : QString(),
                                                     diagram->Name());
    const QString fileName = askPictureFileName(folder, proposed);
    if (fileName.isEmpty())
        return;
    // The writer is chosen from the name's ending, not from the filter picked in the dialog.
    const PictureFormat *format = PictureFormatOf(fileName);
    if (!format)
        return; // nothing is written for any other ending
    try {
        BusyCursor busy;
        bool written = false;
        // Vector writers get no progress window.
        if (format->vector) {
            m_view->drawKeepingSelection(
                [&] { written = SaveDiagramVector(*diagram, *GraphElements, DiagramScale, fileName); });
        } else {
            // PNG and BMP of any size the view shows, in bands when large.
            TProgressWindow progress(this, QStringLiteral("Save Graph"));
            progress.setText(QFileInfo(fileName).fileName());
            m_view->drawKeepingSelection([&] {
                written = SaveDiagramPicture(*diagram, *GraphElements, DiagramScale, fileName, progress.callback());
            });
        }
        if (!written)
            return; // the writer has said why
    } catch (const EWorkCancelled &) {
        showStatusMessage(QStringLiteral("Save Graph cancelled; nothing was written."));
        return;
    } catch (const EVantrixError &error) {
        ShowErrorBox(error.message());
        return;
    }
    // The folder is remembered only after a file was written.
    rememberPictureFolder(fileName);
}

QString TVantraMainForm::pictureFolder() const
{
    QString folder;
    if (AppSettings)
        AppSettings->GetSettings(QStringLiteral("PictureDirectory"), folder);
    // Falls back to ProjectDirectory when no picture folder was saved.
    return folder.isEmpty() ? ProjectDirectory : folder;
}

void TVantraMainForm::rememberPictureFolder(const QString &writtenFile)
{
    if (AppSettings) {
        AppSettings->SetSettings(QStringLiteral("PictureDirectory"), QFileInfo(writtenFile).absolutePath());
        AppSettings->Save();
    }
}

void TVantraMainForm::graphToClipboard()
{
    if (!m_view->diagram())
        return;
    QImage picture;
    {
        BusyCursor busy;
        if (!clipboardPicture(picture))
            return;
    }
    QGuiApplication::clipboard()->setImage(picture);
}

bool TVantraMainForm::askPrinter(QPrinter &printer)
{
    QPrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted;
}

void TVantraMainForm::printGraph()
{
    TBarrierDiagram *diagram = m_view->diagram();
    // Needs a diagram shown and a CurrentDiagram of 0 or more.
    if (CurrentDiagram < 0 || !diagram)
        return;
    // PreparePrinter sets the printer up from the diagram and the file name before the dialog
    // shows it.
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, *diagram, CurrentFileName);
    if (!askPrinter(printer))
        return;
    // printGraphTo asks nothing and prints to the printer as given.
    printGraphTo(printer);
}

void TVantraMainForm::printGraphTo(QPrinter &printer)
{
    TBarrierDiagram *diagram = m_view->diagram();
    if (!diagram)
        return;
    try {
        BusyCursor busy;
        PrintDiagram(printer, *diagram, CurrentProject.Project ? CurrentProject.Project->Name() : QString());
    } catch (const EVantrixError &error) {
        ShowErrorBox(error.message());
    }
}

// Events.

void TVantraMainForm::firstActivation()
{
    // Made on the first activation only, centred on this window; the update check starts then too.
    m_splash = new TSplash(this);
    m_splash->showCentredOn(this);
    StartUpdateCheck(this);
}

void TVantraMainForm::activated()
{
    if (m_activating)
        return;
    // A message box shown while activating re-activates the window when it closes.
    m_activating = true;
    // The splash shows before a pending command-line file is opened.
    if (m_firstActivation) {
        m_firstActivation = false;
        firstActivation();
    }
    if (m_openFromCommandLine)
        OpenProject1Click(nullptr);
    // Every activation redraws and re-syncs the controls, so changes made in other windows show
    // when this one regains focus.
    ShowDiagram(CurrentDiagram);
    UpdateMenuStates();
    RefreshDiagramList();
    m_activating = false;
}

void TVantraMainForm::startUp()
{
    // Without a window manager (or with one that activates late) the window may never be
    // activated; the start-up work must not wait for it.
    if (m_firstActivation || m_openFromCommandLine)
        activated();
}

bool TVantraMainForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        // Each activation runs activated(), whose guard keeps nested activations out.
        activated();
    } else if (event->type() == QEvent::WindowDeactivate) {
        // The view's drag ghost goes when the window loses activation.
        m_view->removeDragGhost();
    }
    return QMainWindow::event(event);
}

bool TVantraMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Arrows with no modifier move the selected element from any widget of this window except
        // the diagrams list. Example: Left in a bottom-panel widget nudges the element and that
        // widget still gets the key; in the view the key is consumed only when the element moved.
        const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                           key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        auto *widget = qobject_cast<QWidget *>(watched);
        // In the diagrams list the arrows move through the list only.
        const bool inList = widget && (widget == m_diagramList || m_diagramList->isAncestorOf(widget));
        if (arrow && widget && !inList && m_view && widget->window() == this && m_view->SelectedElement() &&
            key->modifiers() == Qt::NoModifier) {
            const bool moved = m_view->nudgeSelected(key->key());
            // In the picture the arrows move the element only; elsewhere the control also gets them.
            if (moved && (widget == m_view || m_view->isAncestorOf(widget)))
                return true;
        }
    }
    // Every press in the list's viewport chooses a diagram and is consumed, so the list's own
    // selection never runs. A press below the last row gives -1 and chooses the first diagram;
    // with no diagrams the press is swallowed.
    if (m_diagramList && watched == m_diagramList->viewport() && event->type() == QEvent::MouseButtonPress) {
        const int n = CurrentProject.Project ? CurrentProject.Project->Count() : 0;
        if (n == 0)
            return true;
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        const int row = m_diagramList->indexAt(at).row();
        chooseDiagram(row < 0 ? 0 : row);
        return true;
    }
    // Runs once, on the first resize with a positive height, unless a saved state was restored.
    // Example: a height of 600 gives a bottom of min(304, 240) = 240 and a top of 360.
    if (!m_splitPlaced && watched == m_splitterTopBottom && event->type() == QEvent::Resize) {
        // The diagram gets the larger share of a small screen; the bottom panel its design
        // height where there is room for it.
        const int height = static_cast<QResizeEvent *>(event)->size().height() - m_splitterTopBottom->handleWidth();
        if (height > 0) {
            m_splitPlaced = true;
            const int bottom = std::min(304, height * 2 / 5);
            m_splitterTopBottom->setSizes({height - bottom, bottom});
        }
    }
    if (m_zoomEdit && watched == m_zoomEdit && (event->type() == QEvent::FocusOut || event->type() == QEvent::Leave)) {
        // Only an edited value is applied, so passing the mouse over the field redraws nothing.
        if (m_zoomEdit->isModified())
            applyZoomText();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Find, reloading a changed file, the whole project as one PDF.

void TVantraMainForm::setUpFindAndReload()
{
    // A child of this window; each hit it chooses goes to showFindHit with the panel as asker.
    m_findPanel = new TFindPanel(this);
    connect(m_findPanel, &TFindPanel::hitChosen, this, [this](const FindHit &hit) { showFindHit(hit, m_findPanel); });
    m_follower = new TFileFollower(this);
    connect(m_follower, &TFileFollower::changed, this, &TVantraMainForm::reloadChangedFile);

    // A snapshot taken before inserting: both items go before the entry that followed Print Graph,
    // so the order becomes Print Graph, PDF export, Publish. This runs before the constructor
    // counts the File menu, so recent files still follow every fixed item.
    const QList<QAction *> fileItems = m_fileMenu->actions();
    m_exportAllPdf = addAction(nullptr, QStringLiteral("ExportAllPdf1"), QStringLiteral("Export All &Diagrams to PDF..."));
    m_fileMenu->insertAction(fileItems.value(fileItems.indexOf(m_printGraph) + 1), m_exportAllPdf);
    connect(m_exportAllPdf, &QAction::triggered, this, &TVantraMainForm::exportAllDiagramsToPdf);
    m_publishWeb = addAction(nullptr, QStringLiteral("PublishWeb1"), QStringLiteral("Publish as &Web Pages..."));
    m_fileMenu->insertAction(fileItems.value(fileItems.indexOf(m_printGraph) + 1), m_publishWeb);
    connect(m_publishWeb, &QAction::triggered, this, &TVantraMainForm::publishWebPages);

    QMenu *view = m_viewMenu;
    view->addSeparator();
    QAction *item = addAction(view, QStringLiteral("Find1"), QStringLiteral("&Find..."));
    item->setShortcut(QKeySequence::Find);
    connect(item, &QAction::triggered, m_findPanel, &TFindPanel::showAndFocus);
    item = addAction(view, QStringLiteral("FindNext1"), QStringLiteral("Find &Next"));
    item->setShortcut(QKeySequence::FindNext);
    connect(item, &QAction::triggered, m_findPanel, &TFindPanel::findNext);
    // The panel has its own actions list, so the window's shortcut would not reach it otherwise.
    m_findPanel->addAction(item); // F3 also while the panel has the focus
    item = addAction(view, QStringLiteral("FindPrevious1"), QStringLiteral("Find Pre&vious"));
    item->setShortcut(QKeySequence::FindPrevious);
    connect(item, &QAction::triggered, m_findPanel, &TFindPanel::findPrevious);
    m_findPanel->addAction(item);

    view->addSeparator();
    item = addAction(view, QStringLiteral("ReloadWhenFileChanges1"), QStringLiteral("&Reload When File Changes"));
    item->setCheckable(true);
    // Following is on unless the settings hold a readable false.
    bool reload = true;
    QString value;
    if (AppSettings && AppSettings->GetSettings(kReloadWhenFileChangesKey, value)) {
        try {
            reload = StrToBool(value);
        } catch (const EVantrixError &) {
            // An unreadable switch keeps its default.
        }
    }
    item->setChecked(reload);
    m_follower->setEnabled(reload);
    // The switch takes effect at once; a failed save only shows its message in the status line.
    connect(item, &QAction::triggered, this, [this](bool on) {
        m_follower->setEnabled(on);
        if (!AppSettings)
            return;
        AppSettings->SetSettings(kReloadWhenFileChangesKey, BoolToText(on));
        try {
            AppSettings->Save();
        } catch (const EVantrixError &error) {
            showStatusMessage(error.message());
        }
    });
}

void TVantraMainForm::showFindHit(const FindHit &hit, QWidget *asker)
{
    TBarrierProject *project = CurrentProject.Project.get();
    // Hits outside any diagram show only the element's page; otherwise the hit's diagram is chosen
    // if needed and its graph element selected, and a measure with no graph element falls back to
    // its owner.
    if (!project || !hit.element)
        return;
    const QString name = hit.element->Name();
    if (hit.diagram < 0 || hit.diagram >= project->Count()) {
        m_view->ClearSelection();
        ClearSelectionInfo();
        m_browser->DisplayInformation(hit.element);
        showStatusMessage(QStringLiteral("%1 \"%2\" is in no diagram").arg(FindKindText(hit), name));
        return;
    }
    m_view->removeDragGhost();
    // Also when no diagram is shown, even if CurrentDiagram equals the hit's index.
    if (hit.diagram != CurrentDiagram || !m_view->diagram())
        chooseDiagram(hit.diagram);
    // A diagram hit is done once that diagram shows.
    if (hit.kind == FindKind::Diagram || !GraphElements) {
        showStatusMessage(QString());
        return;
    }
    TGraphElement *element = GraphElementOfHit(*GraphElements, hit);
    // A measure while measures are hidden: the element it belongs to is marked, with its page.
    const bool besideOwner = !element && hit.kind == FindKind::Measure && hit.owner;
    if (besideOwner) {
        // The owner counts as a barrier when it is one, else as an initial condition.
        const FindKind ownerKind = dynamic_cast<TBarrier *>(hit.owner) ? FindKind::Barrier : FindKind::InitialCondition;
        element = GraphElementOfHit(*GraphElements, FindHit{hit.owner, nullptr, hit.diagram, ownerKind});
    }
    // Only a visible asker's top-level window counts; the main window itself is never moved.
    QWidget *askingWindow = asker && asker->isVisible() ? asker->window() : nullptr;
    if (askingWindow == this)
        askingWindow = nullptr;
    if (!element) {
        m_view->ClearSelection();
        ClearSelectionInfo();
    } else if (!m_view->selectElement(element, askingWindow ? askingWindow->frameGeometry() : QRect())
               && askingWindow && m_view->SelectedElement()) {
        // (selectElement shows the element's page through elementSelected.) The asking window
        // leaves no room beside it: it moves aside.
        const QScreen *screen = askingWindow->screen();
        // Without a screen the window's own frame bounds the move.
        const QRect room = screen ? screen->availableGeometry() : askingWindow->frameGeometry();
        askingWindow->move(PlaceAside(askingWindow->frameGeometry(), m_view->screenRectOf(m_view->SelectedElement()), room));
    }
    // selectElement brings the element's own page, so the hit's page is shown here only for an
    // owner or when nothing was selected.
    if (besideOwner || !element)
        m_browser->DisplayInformation(hit.element);
    showStatusMessage(besideOwner ? QStringLiteral("Measures are hidden: \"%1\" belongs to \"%2\"").arg(name, hit.owner->Name())
                                  : QString());
}

void TVantraMainForm::reloadChangedFile()
{
    const QString fileName = m_follower->fileName();
    // Does nothing unless a file is followed and a project is loaded.
    if (fileName.isEmpty() || !CurrentProject.Loaded)
        return;
    const TBarrierDiagram *shown = m_view->diagram();
    const QString shownId = shown ? shown->ID() : QString();
    const QString shownName = shown ? shown->Name() : QString();
    const int shownIndex = shown ? CurrentDiagram : -1;
    const QPoint scrolled(m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value());
    // What is shown is taken by ID, name, index, scroll position and a selection that outlives the
    // rebuild, all before the old project goes.
    const TDiagramView::HeldSelection selection = m_view->portableSelection();
    BusyCursor busy;
    // The same letting go as in OpenProject1Click, except that the follower keeps watching the
    // same file.
    const ReloadResult result = ReloadProjectFile(fileName, [this] {
        // Everything that points into the project goes before it.
        m_view->beforeGraphRebuild();
        m_view->setDiagram(nullptr);
        m_view->hidePicture();
        m_findPanel->forgetProject();
        m_changes->forgetProject();
        m_undoStack->clear(); // its moves point into the project that goes
        ClearSelectionInfo();
    });
    if (result.loaded) {
        const TBarrierProject &project = *CurrentProject.Project;
        // The diagram shown before: by its ID, else by its name (a file without IDs), else the
        // one at its place in the list (renamed in a file without IDs).
        int found = -1;
        for (int i = 0; i < project.Count() && !shownId.isEmpty() && found < 0; ++i)
            if (project.GetDiagram(i)->ID() == shownId)
                found = i;
        for (int i = 0; i < project.Count() && !shownName.isEmpty() && found < 0; ++i)
            if (project.GetDiagram(i)->Name() == shownName)
                found = i;
        // Example: index 5 was shown, the file has no IDs, the diagram was renamed and the new
        // file has 4 diagrams: found is min(5, 3) = 3.
        if (found < 0 && shownIndex >= 0 && project.Count() > 0)
            found = std::min(shownIndex, project.Count() - 1);
        const bool same = found >= 0;
        // When nothing matched, CurrentDiagram stays as it was.
        if (same)
            CurrentDiagram = found;
        setCaption();
        // Also the open analysis windows show the new project; nothing is due for an autosave.
        RefreshAfterChange();
        if (!m_view->diagram())
            m_statusPanel->setText(QStringLiteral("No Diagram Loaded"));
        else if (same) {
            // As far as the new picture reaches.
            m_view->horizontalScrollBar()->setValue(scrolled.x());
            m_view->verticalScrollBar()->setValue(scrolled.y());
            m_view->restorePortableSelection(selection);
        }
        // The find panel searches the reloaded project.
        m_findPanel->refresh();
    }
    // A status line follows whether or not the reload loaded.
    showStatusMessage(ReloadStatusText(fileName, result));
}

QString TVantraMainForm::askPdfFileName(const QString &folder, const QString &proposedName)
{
    QFileDialog dialog(this, QStringLiteral("Export All Diagrams to PDF"), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setNameFilters({QStringLiteral("Portable Document Format (*.pdf)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString TVantraMainForm::askPublishFolder(const QString &proposed)
{
    // Starts in the proposed folder's parent with its name filled in.
    QFileDialog dialog(this, QStringLiteral("Publish as Web Pages"), QFileInfo(proposed).absolutePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The publisher replaces only an earlier publication and says so otherwise.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Folder:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Publish"));
    dialog.selectFile(QFileInfo(proposed).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TVantraMainForm::publishWebPages()
{
    TBarrierProject *project = CurrentProject.Project.get();
    if (!project || project->Count() == 0)
        return;
    // The file's base name, or the project's name without a file, gives the proposed folder: a
    // project file plant.vtlx proposes "plant web pages".
    const QString base = CurrentFileName.isEmpty() ? project->Name() : QFileInfo(CurrentFileName).completeBaseName();
    const QString folder = askPublishFolder(QDir(pictureFolder()).filePath(base + QStringLiteral(" web pages")));
    if (folder.isEmpty())
        return;
    if (PublishWebPages(this, *project, CurrentFileName, folder) == PublishResult::Done)
        showStatusMessage(QStringLiteral("Web pages written to %1").arg(folder));
}

void TVantraMainForm::exportAllDiagramsToPdf()
{
    TBarrierProject *project = CurrentProject.Project.get();
    if (!project || project->Count() == 0)
        return;
    const QString fileName =
        askPdfFileName(pictureFolder(), QFileInfo(project->Name()).completeBaseName() + QStringLiteral(".pdf"));
    if (fileName.isEmpty())
        return;
    try {
        // Writing over the open project's own file is refused before anything is written.
        if (!CurrentFileName.isEmpty() && IsSameFile(fileName, CurrentFileName))
            throw EFileError(QStringLiteral("%1 is the open project's own file; choose another name.").arg(fileName));
        TProgressWindow progress(this, QStringLiteral("Export All Diagrams to PDF"));
        // Cancelling the progress window throws EWorkCancelled, caught below.
        SaveProjectPdf(*project, project->Name(), fileName, progress.callback());
        // Remembered only after the PDF was written.
        rememberPictureFolder(fileName);
    } catch (const EWorkCancelled &) {
        showStatusMessage(QStringLiteral("Export cancelled; nothing was written."));
        return;
    } catch (const EVantrixError &error) {
        ShowErrorBox(error.message());
        return;
    }
    // The count is the project's diagram count, all of which went into the file.
    showStatusMessage(QStringLiteral("%1 diagrams written to %2").arg(project->Count()).arg(QFileInfo(fileName).fileName()));
}
