/*
 * A modal dialog with six tabs that shows the units and quantification options and forwards the
 * user's choices to m_edit. The constructor builds the pages. A radio click passes its position to
 * m_edit at once. Each non-spontaneous showing refills the tabs from the current option values,
 * then disables the controls this edition only shows. Switching tabs refills the tab chosen. Apply
 * runs applyChanges, which first commits the severity memo through memoExit and then saves.
 * m_memoEntered is shared by the focus filter, memoExit and FormShow, so memo lines are handed to
 * m_edit only after the memo was entered.
 */
#include "shell/quantoptionsform.h"

#include "analysis/riskmatrixtable.h"
#include "quantification/quantification.h"
#include "settings/settingsstore.h"
#include "shell/application.h"
#include "shell/helpviewer.h"
#include "shell/projectfiles.h"
#include "support/errors.h"
#include "support/messages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kHelpDialog = 15010;
constexpr int kHelpManagement = 15060;
// The grid's first row is its header, so nine rows of classes show below it.
constexpr int kFrequencyClassRows = 9;
// Room for the 15 digits of a time relation.
constexpr int kTimeFieldChars = 17;

// Wraps a layout in a named page widget that owns it; addTab then gives the page to the tab
// widget.
QWidget *pageOf(QLayout *layout, const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    page->setLayout(layout);
    return page;
}

} // namespace

// The window has a minimise button, which is why showEvent must tell un-minimising apart from a
// real showing.
TQuantOptionsForm::TQuantOptionsForm(TGenericSettings &changes, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , m_edit(changes)
{
    setObjectName(QStringLiteral("QuantOptionsForm"));
    setWindowTitle(QStringLiteral("Units and Quantification Options"));
    setModal(true);

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The tab order must match the tab indices that showTab switches on and that FormActivate uses
    // to disable the time page.
    m_pages->addTab(createBarrierPage(), QStringLiteral("&Barriers"));
    m_pages->addTab(createCondEventsPage(), QStringLiteral("Co&nditions/Events"));
    m_pages->addTab(createConsequencesPage(), QStringLiteral("C&onsequences"));
    m_pages->addTab(createTimePage(), QStringLiteral("&Time Relations"));
    m_pages->addTab(createManagementPage(), QStringLiteral("&Management"));
    m_pages->addTab(createRiskMatrixPage(), QStringLiteral("&Risk Matrix"));
    // Every tab switch refills the tab now shown.
    connect(m_pages, &QTabWidget::currentChanged, this, &TQuantOptionsForm::showTab);

    // applyChanges is passed as the apply callback and kHelpDialog as the dialog's help topic.
    m_buttons = AddDialogButtons(*this, {"BtnApply", "BitBtn1", "BitBtn2", "BitBtn3"},
                                 [this] { return applyChanges(); }, kHelpDialog);
    m_buttons.box->setObjectName(QStringLiteral("Panel1"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(m_buttons.box);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The help key opens a topic chosen by showHelp from the tab in use.
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &TQuantOptionsForm::showHelp);
}

TQuantOptionsForm::~TQuantOptionsForm() = default;

// ---- building

QGroupBox *TQuantOptionsForm::radioGroup(const QString &name, const QString &title, const QStringList &items,
                                         QButtonGroup *&buttons)
{
    // Each radio's id in the button group is its index in items, so idClicked yields the option
    // position and button(position) finds the radio again. Example: the third item of
    // "RadioGroupFailureQuant" gets id 2 and the object name "RadioGroupFailureQuant_2".
    auto *group = new QGroupBox(title);
    group->setObjectName(name);
    auto *layout = new QVBoxLayout(group);
    buttons = new QButtonGroup(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i));
        radio->setObjectName(name + QLatin1Char('_') + QString::number(i));
        buttons->addButton(radio, i);
        layout->addWidget(radio);
    }
    return group;
}

QWidget *TQuantOptionsForm::createBarrierPage()
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(radioGroup(QStringLiteral("RadioGroupFailureQuant"), QStringLiteral("&Failure Quantification"),
                                 {QStringLiteral("Probability of Failure on Demand (PFD)"),
                                  QStringLiteral("Barrier Points (KR207 system, 1-10)"),
                                  QStringLiteral("Safety Integrity Level (SIL)/Level of Confidence (SIL1 - SIL4)")},
                                 m_failureQuant));
    layout->addStretch(1);
    // idClicked fires only on clicks; the setChecked calls that fill the tabs emit nothing, so
    // filling never reaches m_edit as a choice.
    connect(m_failureQuant, &QButtonGroup::idClicked, this,
            [this](int position) { m_edit.ChooseFailureQuantification(position); });
    return pageOf(layout, QStringLiteral("TabBarrier"));
}

QWidget *TQuantOptionsForm::createCondEventsPage()
{
    auto *layout = new QVBoxLayout;
    layout->addWidget(radioGroup(QStringLiteral("RadioGroupCondQuant"), QStringLiteral("Con&dition Quantification"),
                                 {QStringLiteral("Probability or time fraction (<1)"),
                                  QStringLiteral("Categories consistent with Barrier point system")},
                                 m_condQuant));
    layout->addWidget(radioGroup(QStringLiteral("RadioGroupEventQuant"), QStringLiteral("&Event Quantification"),
                                 {QStringLiteral("Expected Frequency Per Year"), QStringLiteral("Expected Frequency Per Month"),
                                  QStringLiteral("Expected Frequency Per Week"), QStringLiteral("Expected Frequency Per Day"),
                                  QStringLiteral("Expected Frequency Per Hour"),
                                  QStringLiteral("Categories consistent with Barrier point system (Orvak)")},
                                 m_eventQuant));
    layout->addStretch(1);
    connect(m_condQuant, &QButtonGroup::idClicked, this,
            [this](int position) { m_edit.ChooseConditionQuantification(position); });
    connect(m_eventQuant, &QButtonGroup::idClicked, this,
            [this](int position) { m_edit.ChooseEventQuantification(position); });
    return pageOf(layout, QStringLiteral("TabSheetCondEvents"));
}

QWidget *TQuantOptionsForm::createConsequencesPage()
{
    auto *layout = new QVBoxLayout;
    // Kept as a member so FormActivate can disable it.
    m_conseqGroup = radioGroup(QStringLiteral("RadioGroupConseqQuant"), QStringLiteral("&Severity Categories"),
                               {QStringLiteral("Description in free text (fill in below)"),
                                QStringLiteral("KR207 Consequence Categories (0 - 5)"),
                                QStringLiteral("Risk Graph (IEC 61508) Categories (X1 - X6)")},
                               m_conseqQuant);
    layout->addWidget(m_conseqGroup);
    m_severityLabel = new QLabel(QStringLiteral("&Enter Description for each Severity category on single line"));
    m_severityLabel->setObjectName(QStringLiteral("LabelSeverityMemo"));
    m_severityMemo = new QPlainTextEdit;
    m_severityMemo->setObjectName(QStringLiteral("MemoSeverityList"));
    // No wrapping keeps one severity category per visible line. Tab moves the focus instead of
    // typing a tab. The event filter watches focus for memoExit.
    m_severityMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_severityMemo->setTabChangesFocus(true);
    m_severityMemo->installEventFilter(this);
    // The label's "&E" mnemonic moves the focus into the memo.
    m_severityLabel->setBuddy(m_severityMemo);
    layout->addWidget(m_severityLabel);
    layout->addWidget(m_severityMemo, 1);
    return pageOf(layout, QStringLiteral("TabConsequences"));
}

// Builds the upper triangle of a 4×4 grid: row r holds columns r to 3, so 4+3+2+1 = 10 fields in
// m_timeFields order. Year gets indices 0–3 (Months to Hours), Month gets 4–6, Week gets 7–8, and
// Day gets 9 (Hours), named for example "EditMonthsYear".
QWidget *TQuantOptionsForm::createTimePage()
{
    auto *grid = new QGridLayout;
    const QString columns[] = {QStringLiteral("Months"), QStringLiteral("Weeks"), QStringLiteral("Days"),
                               QStringLiteral("Hours")};
    const QString rows[] = {QStringLiteral("Year"), QStringLiteral("Month"), QStringLiteral("Week"), QStringLiteral("Day")};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(new QLabel(columns[c]), 0, c + 1, Qt::AlignHCenter | Qt::AlignBottom);
    for (int r = 0; r < 4; ++r)
        grid->addWidget(new QLabel(rows[r]), r + 1, 0);
    // The fields in TTimeRelation order: each row starts on the diagonal.
    int field = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = r; c < 4; ++c) {
            auto *edit = new QLineEdit;
            edit->setObjectName(QStringLiteral("Edit") + columns[c] + rows[r]);
            edit->setAccessibleName(columns[c] + QStringLiteral(" per ") + rows[r]);
            edit->setReadOnly(true);
            // The minimum width is seventeen widths of the digit zero.
            edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * kTimeFieldChars);
            grid->addWidget(edit, r + 1, c + 1);
            m_timeFields[std::size_t(field++)] = edit;
        }
    // Stretch past the last used row and column keeps the fields packed at the top left.
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(5, 1);
    return pageOf(grid, QStringLiteral("TabSheetTime"));
}

QWidget *TQuantOptionsForm::createManagementPage()
{
    auto *layout = new QVBoxLayout;
    m_managementGroup = radioGroup(QStringLiteral("RadioGroupManagementQuant"),
                                   QStringLiteral("Management Effect Calculation for Barrier Performance"),
                                   {QStringLiteral("No Effects (Only show design values)"),
                                    QStringLiteral("Multiplicative effect on Probability of Failure on Demand"),
                                    QStringLiteral("Linear effect on SIL/Level of Confidence/Barrier Points (ARAMIS methodology)")},
                                   m_managementQuant);
    layout->addWidget(m_managementGroup);
    auto *note = new QLabel(QStringLiteral(
        "NB: Management Factors need to be set in correspondence to the chosen Effect Calculation, i.e. Factors "
        "larger than 1 for the multiplicative method and values between 0 and 1 for the ARAMIS method."));
    note->setObjectName(QStringLiteral("LabelManagementNote"));
    note->setWordWrap(true);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    layout->addWidget(note);
    layout->addStretch(1);
    return pageOf(layout, QStringLiteral("TabSheetManagementQuant"));
}

QWidget *TQuantOptionsForm::createRiskMatrixPage()
{
    auto *layout = new QVBoxLayout;
    auto *classList = new QLabel(QStringLiteral("Enter description and maximum frequency for each frequency class."));
    classList->setObjectName(QStringLiteral("LabelClassList"));
    layout->addWidget(classList);
    m_freqUnit = new QLabel;
    m_freqUnit->setObjectName(QStringLiteral("LabelFreqUnit"));
    m_freqUnit->setTextFormat(Qt::PlainText); // a caption is a term, and terms are the user's
    layout->addWidget(m_freqUnit);

    // Nine rows by two columns, class title and upper bound, read-only and unselectable.
    m_frequencyClasses = new QTableWidget(kFrequencyClassRows, 2);
    m_frequencyClasses->setObjectName(QStringLiteral("StringGridFrequencyClass"));
    m_frequencyClasses->verticalHeader()->hide();
    m_frequencyClasses->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frequencyClasses->setSelectionMode(QAbstractItemView::NoSelection);
    m_frequencyClasses->horizontalHeader()->setStretchLastSection(true);
    m_frequencyClasses->setColumnWidth(0, m_frequencyClasses->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 22);
    m_frequencyClasses->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frequencyClasses->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Fixed height = header height + frame on both sides + the nine row heights, so every row
    // shows with both scroll bars off.
    int height = m_frequencyClasses->horizontalHeader()->sizeHint().height() + 2 * m_frequencyClasses->frameWidth();
    for (int row = 0; row < kFrequencyClassRows; ++row)
        height += m_frequencyClasses->verticalHeader()->sectionSize(row);
    m_frequencyClasses->setFixedHeight(height);
    layout->addWidget(m_frequencyClasses);

    m_showMatrix = new QPushButton(QStringLiteral("&Define Areas in Risk Matrix"));
    m_showMatrix->setObjectName(QStringLiteral("BtnShowMatrix"));
    m_showMatrix->setAutoDefault(false); // Enter stays "Accept"
    // The matrix opens through BtnShowMatrixClick, which checks first that it can.
    connect(m_showMatrix, &QPushButton::clicked, this, &TQuantOptionsForm::BtnShowMatrixClick);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_showMatrix);
    layout->addLayout(row);
    layout->addStretch(1);
    return pageOf(layout, QStringLiteral("TabSheetRiskMatrix"));
}

// ---- showing

void TQuantOptionsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Un-minimising shows the dialog again but is no new showing.
    if (event->spontaneous())
        return;
    // FormShow clears the memo flag and refills the current tab. FormActivate refills every tab
    // except Barriers, whose radio is set only while that tab is current or chosen.
    FormShow();
    FormActivate();
}

void TQuantOptionsForm::FormShow()
{
    m_memoEntered = false;
    showTab(m_pages->currentIndex());
}

void TQuantOptionsForm::FormActivate()
{
    showCondEventsTab();
    showConsequencesTab();
    ShowTimeRelations();
    showManagementTab();
    showRiskMatrixTab();
    // Runs after the tabs are filled, so the dialog starts with no options marked changed.
    m_edit.ClearOptionsChanged();
    // This edition shows these but does not change them.
    m_conseqGroup->setEnabled(false);
    m_severityMemo->setEnabled(false);
    m_severityLabel->setEnabled(false);
    // The whole time page is disabled; its fields are also read-only.
    m_pages->widget(TabSheetTime)->setEnabled(false);
    m_managementGroup->setEnabled(false);
    m_frequencyClasses->setEnabled(false);
}

// Index -1 (no tab) and unknown indices do nothing.
void TQuantOptionsForm::showTab(int index)
{
    switch (index) {
    case TabBarrier: showBarrierTab(); break;
    case TabSheetCondEvents: showCondEventsTab(); break;
    case TabConsequences: showConsequencesTab(); break;
    case TabSheetTime: ShowTimeRelations(); break;
    case TabSheetManagementQuant: showManagementTab(); break;
    case TabSheetRiskMatrix: showRiskMatrixTab(); break;
    default: break;
    }
}

void TQuantOptionsForm::showBarrierTab()
{
    // Checks the radio whose id is the current FailureQuantification position.
    m_failureQuant->button(FailureQuantification)->setChecked(true);
}

void TQuantOptionsForm::showCondEventsTab()
{
    m_condQuant->button(ConditionQuantification)->setChecked(true);
    m_eventQuant->button(EventQuantification)->setChecked(true);
}

void TQuantOptionsForm::showConsequencesTab()
{
    m_conseqQuant->button(ConsequenceQuantification)->setChecked(true);
    ShowSeverityList();
}

void TQuantOptionsForm::ShowSeverityList()
{
    // m_edit decides whether the list can be edited. The memo's enabled and read-only state follow
    // that, and its background takes the tooltip colour when it is read-only. The text is
    // SeverityList, one entry per line.
    const bool editable = m_edit.ShowSeverityList();
    m_severityLabel->setEnabled(editable);
    m_severityMemo->setEnabled(editable);
    m_severityMemo->setReadOnly(!editable);
    QPalette colours = m_severityMemo->palette();
    colours.setColor(QPalette::Base, QApplication::palette().color(editable ? QPalette::Base : QPalette::ToolTipBase));
    m_severityMemo->setPalette(colours);
    m_severityMemo->setPlainText(SeverityList.join(QLatin1Char('\n')));
}

void TQuantOptionsForm::ShowTimeRelations()
{
    // The texts come in the same order in which createTimePage stored the fields.
    const std::array<QString, TimeRelationCount> texts = m_edit.ShowTimeRelations();
    for (std::size_t i = 0; i < texts.size(); ++i)
        m_timeFields[i]->setText(texts[i]);
}

void TQuantOptionsForm::showManagementTab()
{
    // Unlike the other tabs, the position is read from the open project.
    m_managementQuant->button(ManagementQuantPosition(CurrentProject.Project.get()))->setChecked(true);
}

void TQuantOptionsForm::showRiskMatrixTab()
{
    // clearContents removes the items from the last filling; the headers are replaced below.
    m_frequencyClasses->clearContents();
    const TFrequencyClassColumns columns = FrequencyClassColumns();
    m_freqUnit->setText(columns.unitCaption);
    // In each list the first entry is the column header and entry r+1 fills row r, up to nine
    // rows. Example: a titles list of four entries sets the header from entry 0 and rows 0–2 from
    // entries 1–3, leaving rows 3–8 empty. value(0) gives an empty header for an empty list.
    const QStringList *texts[] = {&columns.titles, &columns.bounds};
    for (int column = 0; column < 2; ++column) {
        const QStringList &list = *texts[column];
        m_frequencyClasses->setHorizontalHeaderItem(column, new QTableWidgetItem(list.value(0)));
        for (int row = 0; row < kFrequencyClassRows && row + 1 < list.size(); ++row)
            m_frequencyClasses->setItem(row, column, new QTableWidgetItem(list.at(row + 1)));
    }
}

// ---- user actions

bool TQuantOptionsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_severityMemo) {
        if (event->type() == QEvent::FocusIn) {
            // Marks the memo as entered, so that leaving it hands its lines to m_edit.
            m_memoEntered = true;
        } else if (event->type() == QEvent::FocusOut) {
            // A context menu or another window taking the focus is no leaving of the memo.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                memoExit();
        }
    }
    // The event always goes on to the memo; the filter only watches it.
    return QDialog::eventFilter(watched, event);
}

bool TQuantOptionsForm::memoExit()
{
    // A memo not entered since the last commit has nothing new, so it counts as accepted without
    // asking m_edit.
    if (!m_memoEntered)
        return true;
    // When m_edit rejects the lines, the flag stays set, so the next exit or apply tries again.
    if (!m_edit.SeverityListEdited(TQuantOptionsEdit::SeverityLines(m_severityMemo->toPlainText())))
        return false;
    m_memoEntered = false;
    return true;
}

void TQuantOptionsForm::BtnShowMatrixClick()
{
    // A non-empty reason is shown instead of opening the matrix. Without a showRiskMatrix handler
    // the click does nothing more.
    const QString reason = RiskMatrixUnavailableReason();
    if (!reason.isEmpty()) {
        ShowMessage(reason);
        return;
    }
    if (showRiskMatrix)
        showRiskMatrix();
}

bool TQuantOptionsForm::applyChanges()
{
    // The memo may still hold the focus (Enter, a short cut): its lines count as left.
    if (!memoExit())
        return false;
    try {
        // The flag passed is the shell's global ChangesSaved.
        m_edit.SaveQuantificationOptions(ChangesSaved);
    } catch (const EVantrixError &error) {
        // The choices are in force; the stores get them again with the next accept.
        ShowErrorBox(error.message());
        emit optionsApplied();
        return false;
    }
    // Listeners hear of the options after a save and after a failed one, but not when the memo's
    // lines were rejected.
    emit optionsApplied();
    return true;
}

void TQuantOptionsForm::showHelp()
{
    // The Management tab has a topic of its own; its controls are disabled, so the focus is on
    // its tab when the user asks.
    const QWidget *focus = QApplication::focusWidget();
    // The Management topic is chosen only when that tab is current and the focus is inside the tab
    // widget or nowhere; with the focus on the buttons the general topic is used.
    const bool onManagement = m_pages->currentIndex() == TabSheetManagementQuant && (!focus || m_pages->isAncestorOf(focus));
    ShowHelpContext(onManagement ? kHelpManagement : kHelpDialog);
}
