#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QImage;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPrinter;
class QPushButton;
class QSplitter;
class QUndoStack;
class QToolButton;
class QWidget;
class TAbstractElement;
class TCustomTermsForm;
class TDiagramView;
class TElementBrowserFrame;
class TFileFollower;
class TChangesWindow;
class TFindPanel;
class TGraphElement;
class TGenericSettings;
class TOptionsForm;
class TQuantOptionsForm;
class TReportForm;
class TRiskEvaluationForm;
class TRiskMatrixForm;
class TSplash;
struct FindHit;
struct PositionChange;

/// The viewer's main window: menus, tool bar, the diagram picture, the diagrams panel and the
/// bottom panel with the information frame and the dependencies list.
class TVantraMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TVantraMainForm(QWidget *parent = nullptr);
    ~TVantraMainForm() override;

    /// Shows the diagram of that index at the current zoom; outside the project's diagrams the
    /// picture is cleared. Does not change CurrentDiagram.
    void ShowDiagram(int index);
    void UpdateMenuStates();
    void RefreshDiagramList();
    /// Empty information page and dependencies list.
    void ClearSelectionInfo();
    /// "Show None", "Show All" and the element's common elements when it is a barrier.
    void ListDependencies(TAbstractElement *element);
    /// Redraws and refreshes after anything that may change what is drawn, then autosaves if due.
    void RefreshAfterChange();

    /// The Open command; a recent-file action (data 100 + i) opens that entry.
    void OpenProject1Click(QAction *sender = nullptr);
    /// The first command-line argument, opened at the next activation.
    void setCommandLineFile(const QString &fileName);
    /// The first activation's work, run once the window is shown even if it is never activated.
    void startUp();
    void BuildRecentFilesMenu();

    /// A zoom menu item: 0.5, 1, 2, 4 or 8 pixels per unit.
    void zoomTo(double factor);
    /// Applies the zoom field's text.
    void applyZoomText();
    /// "Save Graph", "Graph to Clipboard", "&Print Graph".
    void saveGraph();
    void graphToClipboard();
    void printGraph();
    /// Prints the shown diagram on a printer that is set up already.
    void printGraphTo(QPrinter &printer);
    void showPreviousDiagram();
    void showNextDiagram();
    /// "Export All Diagrams to PDF...": every diagram into one PDF, a page each.
    void exportAllDiagramsToPdf();
    /// File, "Publish as Web Pages...".
    void publishWebPages();
    /// Shows a hit of Find (or a row of an analysis table): its diagram, the element marked in the
    /// middle of the view, its information page; for what shows in no diagram, its page only. The
    /// element goes into a part of the view that the asking window leaves free; where it leaves
    /// none, that window moves aside.
    void showFindHit(const FindHit &hit, QWidget *asker = nullptr);
    /// The open file changed on disk (or File, Reload): read it again, keeping the shown diagram
    /// (by ID, else by its place in the list), the zoom, the scroll position and the selection;
    /// the shown project stays when the file cannot be read now.
    void reloadChangedFile();
    /// Zoom in (positive) or out by that many of the usual zoom steps.
    void zoomBySteps(int steps);
    QUndoStack *undoStack() const { return m_undoStack; }
    TFindPanel *findPanel() const { return m_findPanel; }
    /// "Compare With Revision...": the open project (the newer revision) against an older file.
    void compareWithRevision();
    TChangesWindow *changesWindow() const { return m_changes; }
    TFileFollower *fileFollower() const { return m_follower; }

    TDiagramView *diagramView() const { return m_view; }
    QListWidget *diagramList() const { return m_diagramList; }
    QListWidget *dependencyList() const { return m_dependencies; }
    QLineEdit *zoomEdit() const { return m_zoomEdit; }
    TElementBrowserFrame *browserFrame() const { return m_browser; }
    /// The action of that object name ("PrintGraph1", "N2001", ...); null when none. For tests and
    /// scripts; the window itself holds its items as members.
    QAction *action(const QString &objectName) const;
    /// Status panel 0 and the transient status message.
    QString statusText() const;
    QString statusMessage() const;
    QPushButton *updateConditionButton() const { return m_btnUpdateCondition; }
    /// The dialogs of "&Colors and Sizes" and "Customize", made at first use and kept for the run.
    TOptionsForm *optionsForm();
    TCustomTermsForm *customTermsForm();
    /// The "&Units and Quantification" dialog, made at first use and kept for the run with its
    /// change set.
    TQuantOptionsForm *quantOptionsForm();
    /// The analysis windows, made at first use and kept for the run.
    TRiskMatrixForm *riskMatrixForm();
    TRiskEvaluationForm *riskEvaluationForm();
    TReportForm *reportForm();

protected:
    /// Dialog seams; tests answer them without showing a dialog. Empty means cancelled.
    virtual QString askOpenFileName(const QString &folder);
    /// The older revision to compare the open project with; empty means cancelled.
    virtual QString askRevisionFileName(const QString &folder);
    virtual QString askPictureFileName(const QString &folder, const QString &proposedName);
    virtual bool askPrinter(QPrinter &printer);
    virtual QString askPdfFileName(const QString &folder, const QString &proposedName);
    /// The folder to publish into (made or replaced); proposed is a full path.
    virtual QString askPublishFolder(const QString &proposed);
    /// The "&Colors and Sizes" dialog; tests make one whose colour and font dialogs they answer.
    virtual TOptionsForm *createOptionsForm();
    /// First activation only: the splash window and the update check.
    virtual void firstActivation();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void activated();
    void createMenus();
    void createFileMenu();
    void createEditMenu();
    void createProjectMenu();
    void createViewMenu();
    void createAnalysisMenu();
    void createReportMenu();
    void createOptionsMenu();
    void createHelpMenu();
    void createToolBar();
    void createPanels();
    void restoreWindowState();
    void saveWindowState();
    void drawShownDiagram();
    void chooseDiagram(int row);
    void onElementSelected(TGraphElement *element);
    void onDiagramEdited();
    void setCaption();
    /// The zoom controls set to the factor, which becomes DiagramScale's.
    void showZoom(double factor);
    /// The whole picture with its marks for the clipboard; false after a message naming Save Graph
    /// when it is too large, or when it was cancelled.
    bool clipboardPicture(QImage &picture);
    void showEmptyProject();
    void showStatusMessage(const QString &text);
    /// A move of elements, for Edit, Undo; its words go to the status bar.
    void recordMove(const QString &what, const std::vector<PositionChange> &changes);
    /// Where pictures are saved: "PictureDirectory", else the project's folder; the folder of a
    /// written file becomes "PictureDirectory".
    QString pictureFolder() const;
    void rememberPictureFolder(const QString &writtenFile);
    void setUpFindAndReload();
    /// The comparison's menu items and its "Changes" window (comparewindow.cpp).
    void setUpComparison();
    /// An analysis window, made at first use, its exports reported in the status bar.
    template<class Form> Form *analysisForm(Form *&form);
    void toggleViewSwitch(QAction *item, bool &option, const QString &key);
    QAction *addAction(QMenu *menu, const QString &name, const QString &caption);

    TDiagramView *m_view = nullptr;
    QListWidget *m_diagramList = nullptr;
    QListWidget *m_dependencies = nullptr;
    QLineEdit *m_zoomEdit = nullptr;
    QLabel *m_statusPanel = nullptr;
    QLabel *m_statusMessage = nullptr;
    QString m_statusMessageText; // whole, where the label shows it elided
    bool m_splitPlaced = false;  // the top and bottom panels got their first share
    TElementBrowserFrame *m_browser = nullptr;
    QWidget *m_panelDiagrams = nullptr;
    QWidget *m_panelBottom = nullptr;
    QSplitter *m_splitterTopBottom = nullptr;
    QSplitter *m_splitterTop = nullptr;
    QSplitter *m_splitterBottom = nullptr;
    QPushButton *m_btnUpdateCondition = nullptr;
    QPushButton *m_btnSave = nullptr;
    QPushButton *m_btnToClipboard = nullptr;
    double m_shownZoom = 1; // the last zoom a picture was shown at
    QPushButton *m_btnDivide = nullptr;
    QPushButton *m_btnConnect = nullptr;
    QMenu *m_fileMenu = nullptr;
    int m_fileMenuBaseCount = 0;
    QMenu *m_viewMenu = nullptr;
    // The menu and tool bar items whose state follows the project and the options.
    QAction *m_openProject = nullptr;
    QAction *m_reload = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_printGraph = nullptr;
    QAction *m_exportAllPdf = nullptr;
    QAction *m_compareWithRevision = nullptr;
    QAction *m_endComparison = nullptr;
    QAction *m_publishWeb = nullptr;
    QAction *m_previousDiagram = nullptr;
    QAction *m_nextDiagram = nullptr;
    QAction *m_toolPreviousDiagram = nullptr;
    QAction *m_toolNextDiagram = nullptr;
    QAction *m_showMeasures = nullptr;
    QAction *m_showProbabilities = nullptr;
    QAction *m_showDependencies = nullptr;
    QAction *m_saveOptionsLocally = nullptr;
    QAction *m_saveOptionsInProject = nullptr;
    QActionGroup *m_zoomGroup = nullptr;
    QList<QAction *> m_zoomItems; // in the order of the View menu's zoom items
    QString m_commandLineFile;
    bool m_openFromCommandLine = false;
    bool m_firstActivation = true;
    bool m_activating = false;
    TSplash *m_splash = nullptr;
    TFindPanel *m_findPanel = nullptr;
    TChangesWindow *m_changes = nullptr;
    TFileFollower *m_follower = nullptr;
    TOptionsForm *m_optionsForm = nullptr;
    TCustomTermsForm *m_customTermsForm = nullptr;
    // The keys changed in the quantification dialog, kept until the window closes.
    std::unique_ptr<TGenericSettings> m_quantChanges;
    TQuantOptionsForm *m_quantOptionsForm = nullptr;
    TRiskMatrixForm *m_riskMatrixForm = nullptr;
    TRiskEvaluationForm *m_riskEvaluationForm = nullptr;
    TReportForm *m_reportForm = nullptr;
    QUndoStack *m_undoStack = nullptr;
};
