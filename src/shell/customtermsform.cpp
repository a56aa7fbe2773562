/*
 * A modal dialog that shows the terminologies as a drop-down list, a name field and a two-column
 * grid of native and customized terms, and hands every user edit to the TTerminologyEdit it owns.
 * That object holds all state. After each operation showState fills the widgets again from it,
 * with m_filling set so the grid's change signal does not send the values back. Before the entry
 * is switched, accepted, added to the project or deleted, commitEdits pushes any open cell editor
 * and any unfinished name into m_edit. exec runs activate first, and EVantrixError failures become
 * error boxes.
 */
#include "shell/customtermsform.h"

#include "settings/terms.h"
#include "shell/application.h"
#include "shell/dialogbuttons.h"
#include "shell/helpviewer.h"
#include "shell/projectfiles.h"
#include "support/errors.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Help context used by both the Help button and the HelpContents shortcut.
constexpr int kHelpTerminology = 32000;
// Width in pixels of the native column; the customized column takes the rest through the stretched
// last section.
constexpr int kColumnWidth = 263;

} // namespace

TCustomTermsForm::TCustomTermsForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint)
{
    setObjectName(QStringLiteral("CustomTermsForm"));
    setWindowTitle(QStringLiteral("Customized Terminology"));
    setModal(true);

    auto *listLabel = new QLabel(QStringLiteral("&Select a terminology"));
    m_list = new QComboBox;
    m_list->setObjectName(QStringLiteral("ComboBox1"));
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_list->setMinimumContentsLength(30);
    listLabel->setBuddy(m_list);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // QComboBox::activated fires only on a user's choice, not on the setCurrentIndex in showState,
    // so refilling the list never selects an entry again.
    connect(m_list, &QComboBox::activated, this, &TCustomTermsForm::entryChosen);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        QAction *remove = menu.addAction(QStringLiteral("Delete Terminology from user's local data?"));
        remove->setObjectName(QStringLiteral("DeleteTerminology1"));
        // The menu is opened at the click point mapped to the screen; only choosing this one
        // action deletes.
        if (menu.exec(m_list->mapToGlobal(at)) == remove)
            deleteSelectedTerminology();
    });

    auto *nameLabel = new QLabel(QStringLiteral("Terminology &name (new/edit)"));
    m_name = new QLineEdit(QStringLiteral("(Native)"));
    m_name->setObjectName(QStringLiteral("Edit1"));
    nameLabel->setBuddy(m_name);
    // textEdited, unlike textChanged, is not emitted by the setText in showState, so only typing
    // reaches m_edit.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) { m_edit.SetNameField(text); });
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        // Clearing the modified flag stops commitEdits from reporting the same leaving a second
        // time.
        m_name->setModified(false);
        m_edit.NameFieldLeft();
    });

    // One row per term, in the order of the term index used by TermNativeText.
    m_grid = new QTableWidget(TermCount(), 2);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Native term"), QStringLiteral("Customized term")});
    m_grid->verticalHeader()->hide();
    // Rows as high as a line of text, so many terms show at once.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->setColumnWidth(0, kColumnWidth);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setTabKeyNavigation(true);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setWordWrap(false);
    const QBrush fixed = QApplication::palette().brush(QPalette::Button);
    for (int r = 0; r < TermCount(); ++r) {
        auto *native = new QTableWidgetItem(TermNativeText(r));
        // Enabled only, so the native term cannot be selected or edited; edits go to column 1.
        native->setFlags(Qt::ItemIsEnabled);
        native->setToolTip(PlainToolTip(TermNativeText(r))); // the long ones do not fit the column
        native->setBackground(fixed);
        m_grid->setItem(r, 0, native);
        m_grid->setItem(r, 1, new QTableWidgetItem);
    }
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Ignored while showState fills the grid, and for the read-only native column.
        if (!m_filling && item->column() == 1)
            m_edit.SetCell(item->row(), item->text());
    });

    // The accept callback is acceptEdits, whose result reports whether the edits were stored.
    m_buttons = AddDialogButtons(*this, {nullptr, "BtnAccept", "BtnCancel", "BtnHelp"},
                                 [this] { return acceptEdits(); }, kHelpTerminology);
    QDialogButtonBox *buttons = m_buttons.box;
    m_addToProject = buttons->addButton(QStringLiteral("Add to &Project"), QDialogButtonBox::ActionRole);
    m_addToProject->setObjectName(QStringLiteral("BtnAddToProject"));
    // Kept for the form's shape; deleting goes through the list's context menu.
    QPushButton *deleteButton = buttons->addButton(QStringLiteral("Delete selected Terminology"),
                                                   QDialogButtonBox::ActionRole);
    deleteButton->setObjectName(QStringLiteral("BtnDelete"));
    // Hidden at once, so it never shows.
    deleteButton->hide();
    connect(m_addToProject, &QPushButton::clicked, this, &TCustomTermsForm::addToProjectClicked);
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [] { ShowHelpContext(kHelpTerminology); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(m_list);
    layout->addWidget(nameLabel);
    layout->addWidget(m_name);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buttons);

    QSize size(724, 634);
    // The default size is cut down to 90 % of the primary screen's free area on small screens.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(size);
    // Fills the widgets from m_edit's state before any activation.
    showState();
}

TCustomTermsForm::~TCustomTermsForm() = default;

int TCustomTermsForm::exec()
{
    // When activation fails, the error box has already been shown and the dialog never opens.
    if (!activate())
        return Rejected;
    return QDialog::exec();
}

bool TCustomTermsForm::activate()
{
    try {
        m_edit.Activate();
    } catch (const EVantrixError &error) {
        ShowErrorBox(error.message());
        return false;
    }
    // The widgets are refilled only after a successful activation.
    showState();
    return true;
}

void TCustomTermsForm::showState()
{
    // Guards the itemChanged handler while the cells are set below.
    m_filling = true;
    m_list->clear();
    m_list->addItems(m_edit.Entries());
    m_list->setCurrentIndex(m_edit.SelectedEntry());
    m_name->setText(m_edit.NameField());
    const QStringList &cells = m_edit.Cells();
    // Bounded by both counts: rows beyond the cells given keep their text, and extra cells are
    // ignored.
    for (int r = 0; r < m_grid->rowCount() && r < cells.size(); ++r)
        m_grid->item(r, 1)->setText(cells.at(r));
    m_filling = false;
}

void TCustomTermsForm::commitEdits()
{
    // Moving the current cell commits an open cell editor.
    m_grid->setCurrentIndex(QModelIndex());
    // A name typed but not yet left counts as left, as clicking a button leaves it.
    if (m_name->isModified()) {
        m_name->setModified(false);
        m_edit.NameFieldLeft();
    }
}

void TCustomTermsForm::entryChosen(int index)
{
    // The pending edits belong to the entry that was shown, so they are committed before the
    // switch.
    commitEdits();
    try {
        m_edit.SelectEntry(index);
    } catch (const EVantrixError &error) {
        ShowErrorBox(error.message());
    }
    // Refilled even after an error, so the widgets always show m_edit's state.
    showState();
}

bool TCustomTermsForm::acceptEdits()
{
    commitEdits();
    bool done = false;
    try {
        // Stays false when Accept throws, so the caller is told the edits were not stored.
        done = m_edit.Accept();
    } catch (const EVantrixError &error) {
        ShowErrorBox(error.message());
    }
    showState();
    return done;
}

void TCustomTermsForm::addToProjectClicked()
{
    commitEdits();
    m_edit.AddToProject(ChangesSaved);
    showState();
}

void TCustomTermsForm::deleteSelectedTerminology()
{
    const int index = m_list->currentIndex();
    // -1 when the list is empty or nothing is current.
    if (index < 0)
        return;
    commitEdits();
    // Edits are committed before the deletion so they are not lost for the remaining entries.
    m_edit.DeleteEntry(index);
    showState();
}

void TCustomTermsForm::reject()
{
    try {
        // A failing Cancel is reported, and the dialog still closes.
        m_edit.Cancel();
    } catch (const EVantrixError &error) {
        ShowErrorBox(error.message());
    }
    QDialog::reject();
}
