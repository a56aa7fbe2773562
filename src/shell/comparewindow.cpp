/*
 * Compares an older project file with the open project and shows the result in three places: a
 * list of changes, coloured frames around elements on drawn diagrams, and extra lines on an
 * element's information page. compareWith builds the change list and one mark per element, then
 * sets the global DiagramOverlay and InformationPageAddition hooks. Both hooks capture this
 * window, so endComparison and the destructor clear them. Choosing a row jumps to the element in
 * the open project. For a removed element it draws the old diagram from the older project, which
 * is kept open. The main window adds the menu items and refreshes whenever marksChanged is
 * emitted.
 */
#include "shell/comparewindow.h"

#include "compare/comparisonexport.h"
#include "graphics/canvas.h"
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "graphics/graphicstools.h"
#include "model/project.h"
#include "shell/elementbrowserframe.h"
#include "shell/mainwindow.h"
#include "shell/projectfiles.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The order must match kHeadings; ColumnCount, eight, is the number of columns.
enum Column { KindColumn, DiagramColumn, ElementColumn, ChangeColumn, PropertyColumn, OldColumn, NewColumn, CauseColumn, ColumnCount };

const char *const kHeadings[] = {"Kind", "Diagram", "Element", "Change", "Property", "Old", "New", "Cause"};

/// Green for added, amber for changed; removed (old pictures only) red.
QPen markPen(CompareMark mark)
{
    // DerivedOnly shares amber with Changed and is told apart only by the dashed line below.
    QPen pen(mark == CompareMark::Added     ? QColor(0, 160, 0)
             : mark == CompareMark::Removed ? QColor(210, 0, 0)
                                            : QColor(255, 160, 0));
    pen.setWidth(3);
    pen.setStyle(mark == CompareMark::DerivedOnly || mark == CompareMark::Removed ? Qt::DashLine : Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

} // namespace

void TChangesModel::setChanges(const std::vector<RevisionChange> *changes)
{
    // The model keeps only a pointer to the window's vector. Resetting around the swap makes views
    // drop their rows before the vector is replaced or emptied. A null pointer gives zero rows.
    beginResetModel();
    m_changes = changes;
    endResetModel();
}

int TChangesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_changes ? 0 : int(m_changes->size());
}

int TChangesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TChangesModel::data(const QModelIndex &index, int role) const
{
    if (!m_changes || !index.isValid() || index.row() >= int(m_changes->size()))
        return {};
    const RevisionChange &change = (*m_changes)[std::size_t(index.row())];
    // Removed rows are shown in dark red in every column.
    if (role == Qt::ForegroundRole && change.change == ChangeType::Removed)
        return QColor(150, 0, 0);
    // Tool tips carry the cell's own text, so an elided cell can be read in full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case KindColumn: return change.kind;
    case DiagramColumn: return change.diagram;
    case ElementColumn: return change.element;
    case ChangeColumn: return ChangeTypeText(change.change);
    case PropertyColumn: return change.property;
    case OldColumn: return change.oldValue.displayText();
    case NewColumn: return change.newValue.displayText();
    case CauseColumn: return change.cause;
    default: return {};
    }
}

QVariant TChangesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(kHeadings[section]);
}

// Classifies an element for the find machinery, relative to the open project's diagram at index
// diagram. Example: a condition in that diagram's intermediate list that is its critical event
// gives CriticalEvent with the diagram set. A condition in none of its three lists stays
// Condition, with no diagram. An index outside 0..Count()-1 means no diagram is shown, so a
// condition stays Condition and an operation drops to the last branch.
FindHit HitOfElement(const TBarrierProject &project, const TAbstractElement *element, int diagram)
{
    FindHit hit;
    // FindHit holds a non-const pointer, so the const is cast away; nothing is changed here.
    hit.element = const_cast<TAbstractElement *>(element);
    const TBarrierDiagram *shown = diagram >= 0 && diagram < project.Count() ? project.GetDiagram(diagram) : nullptr;
    if (dynamic_cast<const TBarrierDiagram *>(element)) {
        hit.kind = FindKind::Diagram;
        hit.diagram = diagram;
    } else if (const auto *condition = dynamic_cast<const TCondition *>(element)) {
        hit.kind = FindKind::Condition;
        if (shown) {
            if (shown->InitialConditions.GetIndexFromCondition(condition) >= 0)
                hit.kind = FindKind::InitialCondition;
            else if (shown->IntermediateConditions.GetIndexFromCondition(condition) >= 0)
                hit.kind = shown->CriticalEvent() == condition ? FindKind::CriticalEvent : FindKind::IntermediateCondition;
            else if (shown->Consequences.GetIndexFromCondition(condition) >= 0)
                hit.kind = FindKind::Consequence;
        }
        if (hit.kind != FindKind::Condition)
            hit.diagram = diagram;
    } else if (shown && dynamic_cast<const TBasicOperation *>(element)
               && static_cast<const TBasicOperation *>(element)->ParentDiagram() == shown) {
        // An operation counts as a diagram hit only when it belongs to the shown diagram. Gates
        // and event branches are tested before Barrier is used as the fallback.
        hit.diagram = diagram;
        hit.kind = dynamic_cast<const TGate *>(element)          ? FindKind::Gate
                   : dynamic_cast<const TEventBranch *>(element) ? FindKind::EventBranch
                                                                 : FindKind::Barrier;
    } else {
        // Anything that matches none of the earlier types ends as ManagementIssue, with no diagram
        // set.
        hit.kind = dynamic_cast<const TMeasure *>(element)          ? FindKind::Measure
                   : dynamic_cast<const TCommonElement *>(element)  ? FindKind::CommonElement
                   : dynamic_cast<const TBarrierType *>(element)    ? FindKind::BarrierType
                   : dynamic_cast<const TGenericBarrier *>(element) ? FindKind::GenericBarrier
                                                                    : FindKind::ManagementIssue;
    }
    return hit;
}

TChangesWindow::TChangesWindow(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("ChangesWindow"));
    setWindowTitle(QStringLiteral("Changes"));

    m_model = new TChangesModel(this);
    m_list = new QTreeView;
    m_list->setObjectName(QStringLiteral("ChangesList"));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->header()->setStretchLastSection(true);
    // Seven widths for eight columns; the last column, Cause, stretches over the rest of the
    // header.
    const int widths[] = {110, 110, 150, 65, 130, 90, 90};
    for (int column = 0; column < int(std::size(widths)); ++column)
        m_list->header()->resizeSection(column, widths[column]);

    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("ChangesCount"));
    m_count->setTextFormat(Qt::PlainText);
    m_end = new QPushButton(QStringLiteral("End Comparison"));
    m_end->setObjectName(QStringLiteral("EndComparison"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_count);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_end, 0, Qt::AlignRight);
    resize(820, 380);

    // Enter on a row and a double click.
    connect(m_list, &QTreeView::activated, this, [this](const QModelIndex &index) { choose(index.row()); });
    connect(m_end, &QPushButton::clicked, this, &TChangesWindow::endComparison);

    // Escape only hides the window; the comparison and its marks stay until endComparison. The
    // shortcut context limits the key to this window and its children.
    auto *close = new QAction(this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(close, &QAction::triggered, this, &QWidget::hide);
    addAction(close);
}

TChangesWindow::~TChangesWindow()
{
    // The hooks capture this window and must not be called once it is gone.
    if (m_comparing) {
        DiagramOverlay = nullptr;
        InformationPageAddition = nullptr;
    }
}

bool TChangesWindow::compareWith(const QString &oldFile)
{
    TBarrierProject *project = CurrentProject.Project.get();
    if (!project)
        return false;
    std::vector<RevisionChange> changes;
    TOpenedProject old;
    // Both snapshots and the comparison are made before any state is touched, so a failure leaves
    // an earlier comparison in place. old receives the opened older project, which is later used
    // to draw removed elements.
    try {
        const std::shared_ptr<RevisionSnapshot> oldRevision = SnapshotOfProjectFile(oldFile, false, &old);
        const std::shared_ptr<RevisionSnapshot> newRevision = TakeRevisionSnapshot(*project);
        changes = CompareRevisions(*oldRevision, *newRevision);
    } catch (const EVantrixError &error) {
        MessageDlg(error.message(), MessageKind::Error, mbOK);
        return false;
    } catch (const std::bad_alloc &) {
        MessageDlg(QStringLiteral("There is not enough memory to compare with %1").arg(oldFile), MessageKind::Error,
                   mbOK);
        return false;
    }
    // The previous comparison is cleared only once the new one has succeeded.
    endComparison();
    m_old = std::move(old);
    m_oldFile = oldFile;
    m_changes = std::move(changes);
    for (int i = 0; i < int(m_changes.size()); ++i) {
        const RevisionChange &change = m_changes[std::size_t(i)];
        // A removed change marks its object but is not listed under it in m_changesOf, so
        // information pages list only other kinds of change.
        if (change.change == ChangeType::Removed) {
            if (change.object)
                m_marks.insert(change.object, CompareMark::Removed);
            continue;
        }
        if (!change.object)
            continue;
        // Indices into m_changes; InformationPageAddition turns them back into entries.
        m_changesOf[change.object].push_back(i);
        const CompareMark mark = change.change == ChangeType::Added     ? CompareMark::Added
                                 : change.change == ChangeType::Derived ? CompareMark::DerivedOnly
                                                                        : CompareMark::Changed;
        // For changes that are not removals, the first mark an object gets stays, except that
        // DerivedOnly gives way to a change of the object's own. Example: Derived then Changed
        // ends as Changed; Added then Changed stays Added.
        auto found = m_marks.find(change.object);
        if (found == m_marks.end())
            m_marks.insert(change.object, mark);
        else if (*found == CompareMark::DerivedOnly)
            *found = mark; // a change of its own outweighs a derived one
    }
    m_comparing = true;
    installHooks();
    m_model->setChanges(&m_changes);
    m_count->setText(QStringLiteral("%1 changes from %2 to the open project")
                         .arg(m_changes.size())
                         .arg(QFileInfo(oldFile).fileName()));
    setWindowTitle(QStringLiteral("Changes: %1 -> %2").arg(QFileInfo(oldFile).fileName(), CurrentProject.Project->Name()));
    // The window is placed only the first time, near the owner's lower right corner. That is 12
    // pixels in from the owner's right edge and 40 up from its bottom, but never left of its left
    // edge. Later comparisons keep the window wherever it was moved.
    if (!m_placed && parentWidget()) {
        const QRect owner = parentWidget()->frameGeometry();
        move(std::max(owner.left(), owner.right() - width() - 12), owner.bottom() - height() - 40);
        m_placed = true;
    }
    show();
    raise();
    // Lets the main window redraw its diagrams with the new marks and update its menu items.
    emit marksChanged();
    return true;
}

void TChangesWindow::installHooks()
{
    // Frames each marked element 5 pixels outside its bounds, using its mark's pen. save and
    // restore hand the painter back as the diagram drawing left it.
    DiagramOverlay = [this](TCanvas &canvas, const TGraphElements &graph) {
        QPainter &painter = canvas.Painter();
        painter.save();
        painter.setBrush(Qt::NoBrush);
        graph.forEachElement([&](TGraphElement *element) {
            const auto found = m_marks.constFind(element->ObjectElement());
            if (found == m_marks.cend())
                return;
            painter.setPen(markPen(*found));
            painter.drawRect(QRect(QPoint(element->left() - 5, element->top() - 5),
                                   QPoint(element->right() + 5, element->bottom() + 5)));
        });
        painter.restore();
    };
    InformationPageAddition = [this](const TAbstractElement *element) {
        std::vector<const RevisionChange *> list;
        // value gives an empty list for an element with no recorded changes, and then no lines are
        // added.
        for (int i : m_changesOf.value(element))
            list.push_back(&m_changes[std::size_t(i)]);
        return ComparisonPageLines(list);
    };
}

void TChangesWindow::endComparison()
{
    // Remembers whether a comparison was running, so marksChanged is emitted only when marks
    // actually went away.
    const bool was = m_comparing;
    if (m_comparing) {
        DiagramOverlay = nullptr;
        InformationPageAddition = nullptr;
    }
    m_comparing = false;
    // The model lets go of the vector before the vector is emptied below.
    m_model->setChanges(nullptr);
    m_marks.clear();
    m_changesOf.clear();
    m_changes.clear();
    if (m_oldWindow)
        m_oldWindow->hide();
    // Releases the older project that removed elements were drawn from; its window was hidden
    // above.
    m_old = TOpenedProject();
    m_count->clear();
    hide();
    if (was)
        emit marksChanged();
}

std::optional<CompareMark> TChangesWindow::markOf(const TAbstractElement *element) const
{
    const auto found = m_marks.constFind(element);
    if (found == m_marks.cend())
        return std::nullopt;
    return *found;
}

void TChangesWindow::choose(int row)
{
    if (row < 0 || row >= int(m_changes.size()))
        return;
    // Moves the list's current row as well, so a call from code behaves like a click on the row.
    m_list->setCurrentIndex(m_model->index(row, 0));
    const RevisionChange &change = m_changes[std::size_t(row)];
    // A removed element exists only in the older project, so its old diagram is shown instead of a
    // hit in the open one.
    if (change.change == ChangeType::Removed) {
        showOldDiagram(change);
        return;
    }
    const TBarrierProject *project = CurrentProject.Project.get();
    if (!project || !change.object)
        return;
    emit hitChosen(HitOfElement(*project, change.object, change.diagramIndex));
}

void TChangesWindow::showOldDiagram(const RevisionChange &change)
{
    // The window is built on first use and reused afterwards.
    if (!m_oldWindow) {
        m_oldWindow = new QWidget(this, Qt::Tool);
        m_oldWindow->setObjectName(QStringLiteral("OldDiagramWindow"));
        m_oldPicture = new QLabel;
        m_oldPicture->setObjectName(QStringLiteral("OldDiagramPicture"));
        m_oldPicture->setTextFormat(Qt::PlainText);
        m_oldScroll = new QScrollArea;
        m_oldScroll->setWidget(m_oldPicture);
        m_oldScroll->setWidgetResizable(false);
        auto *layout = new QVBoxLayout(m_oldWindow);
        layout->addWidget(m_oldScroll);
        m_oldWindow->resize(700, 480);
    }
    // Tries the element's diagram index in the old project first, then the index it has in the
    // open project. Both are checked against the old project's diagram count.
    TBarrierDiagram *diagram = m_old.Project && change.oldDiagramIndex >= 0 && change.oldDiagramIndex < m_old.Project->Count()
                                   ? m_old.Project->GetDiagram(change.oldDiagramIndex)
                                   : nullptr;
    if (!diagram && m_old.Project && change.diagramIndex >= 0 && change.diagramIndex < m_old.Project->Count())
        diagram = m_old.Project->GetDiagram(change.diagramIndex);
    if (!diagram) {
        m_oldWindow->setWindowTitle(QStringLiteral("Removed: %1").arg(change.element));
        m_oldPicture->setText(QStringLiteral("%1 \"%2\" was in no diagram of %3")
                                  .arg(change.kind, change.element, QFileInfo(m_oldFile).fileName()));
        m_oldPicture->adjustSize();
    } else {
        m_oldWindow->setWindowTitle(QStringLiteral("Removed: %1 (old diagram %2)").arg(change.element, diagram->Name()));
        TGraphElements graph(diagram);
        TDiagramScale scale;
        const QSize size = PlaceDiagramPicture(*diagram, scale);
        // A diagram too large for a picture shows the size error's text instead of an image.
        if (!PictureWithinLimits(size)) {
            m_oldPicture->setText(EBitmapTooLarge().message());
        } else {
            QImage picture;
            DrawDiagramRect(graph, scale, QRect(QPoint(0, 0), size), picture);
            m_oldPicture->setPixmap(QPixmap::fromImage(picture));
        }
        m_oldPicture->adjustSize();
        // The removed element in the middle of the view.
        graph.forEachElement([&](TGraphElement *element) {
            if (element->ObjectElement() == change.object)
                m_oldScroll->ensureVisible(element->CanvasPos().x(), element->CanvasPos().y(), 200, 150);
        });
    }
    m_oldWindow->show();
    m_oldWindow->raise();
}

// The main window's part: its menu items call into the window above.

void TVantraMainForm::setUpComparison()
{
    m_changes = new TChangesWindow(this);
    // Hits are shown through the main window's find display, with the changes window passed along.
    connect(m_changes, &TChangesWindow::hitChosen, this, [this](const FindHit &hit) { showFindHit(hit, m_changes); });
    connect(m_changes, &TChangesWindow::marksChanged, this, [this] {
        RefreshAfterChange();
        UpdateMenuStates();
    });

    const QList<QAction *> fileItems = m_fileMenu->actions();
    // After the exports of the whole project.
    QAction *before = fileItems.value(fileItems.indexOf(m_publishWeb ? m_publishWeb : m_exportAllPdf) + 1);
    // The items go in front of the entry that follows the project exports. value yields null past
    // the end of the list, and insertAction with null appends the item at the bottom.
    m_compareWithRevision =
        addAction(nullptr, QStringLiteral("CompareWithRevision1"), QStringLiteral("&Compare With Revision..."));
    m_fileMenu->insertAction(before, m_compareWithRevision);
    connect(m_compareWithRevision, &QAction::triggered, this, &TVantraMainForm::compareWithRevision);
    m_endComparison = addAction(nullptr, QStringLiteral("EndComparison1"), QStringLiteral("E&nd Comparison"));
    m_fileMenu->insertAction(before, m_endComparison);
    // Enabled only while a comparison runs, through the marksChanged connection below.
    m_endComparison->setEnabled(false);
    connect(m_endComparison, &QAction::triggered, m_changes, &TChangesWindow::endComparison);
    connect(m_changes, &TChangesWindow::marksChanged, m_endComparison,
            [this] { m_endComparison->setEnabled(m_changes->comparing()); });
}

QString TVantraMainForm::askRevisionFileName(const QString &folder)
{
    QFileDialog dialog(this, QStringLiteral("Compare With Revision"), folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("All XML files (*.xml *.vtlx *.vtlt)"), QStringLiteral("All files (*)")});
    // An empty result means the dialog was cancelled or gave no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TVantraMainForm::compareWithRevision()
{
    // The open project is the newer side of the comparison, so one has to be loaded.
    if (!CurrentProject.Loaded) {
        MessageDlg(QStringLiteral("Open the newer revision first; it is compared with the file you then choose."),
                   MessageKind::Information, mbOK);
        return;
    }
    const QString fileName = askRevisionFileName(ProjectDirectory);
    if (fileName.isEmpty())
        return;
    // The wait cursor covers loading the old file and comparing; compareWith reports its own
    // errors in message boxes.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_changes->compareWith(fileName);
    QGuiApplication::restoreOverrideCursor();
}
