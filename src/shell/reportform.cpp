/*
 * Lists every element of one report kind, chosen in a combo box, in a non-modal table window.
 * Choosing a kind or activating the window shows only that kind's headings through writeHeadings.
 * "Write in table" builds the listing from the current project, and "Export to Excel" builds it
 * again for the workbook. elementOfRow ties a grid row to a diagram element through the kind's row
 * naming, and the first programmatic show centres the window on its owner.
 */
#include "shell/reportform.h"

#include "model/project.h"
#include "publish/rownaming.h"
#include "shell/analysistablemodel.h"
#include "shell/helpviewer.h"
#include "shell/projectfiles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kHelpReport = 13010;

} // namespace

TReportForm::TReportForm(QWidget *parent) : TAnalysisForm(parent)
{
    setObjectName(QStringLiteral("ReportForm"));
    setWindowTitle(ReportWindowCaption);
    setModal(false);
    resize(841, 564);
    setMinimumSize(665, 468);
    grid()->setObjectName(QStringLiteral("StringGrid1"));

    auto *label = new QLabel(QStringLiteral("Search within:"));
    label->setObjectName(QStringLiteral("Label1"));
    m_kinds = new QComboBox;
    m_kinds->setObjectName(QStringLiteral("ComboBox1"));
    // Items are added in AllReportKinds order, so a combo index is an index into AllReportKinds,
    // which selectedKind relies on.
    for (ReportKind kind : AllReportKinds)
        m_kinds->addItem(ReportKindCaption(kind));
    m_kinds->setCurrentIndex(0);
    label->setBuddy(m_kinds);
    // Connected after the index is set, so the constructor's own selection runs no handler.
    connect(m_kinds, &QComboBox::currentIndexChanged, this, &TReportForm::ComboBox1Change);
    // No search or filter in this edition: the listing always covers every element of the kind.
    m_all = new QRadioButton(QStringLiteral("All"));
    m_all->setObjectName(QStringLiteral("RadioButton3"));
    m_all->setChecked(true);

    const auto button = [](const QString &name, const QString &caption) {
        auto *pushButton = new QPushButton(caption);
        pushButton->setObjectName(name);
        pushButton->setAutoDefault(false);
        return pushButton;
    };
    m_go = button(QStringLiteral("BtnGo"), QStringLiteral("Write in table"));
    m_excel = button(QStringLiteral("BtnExcel"), QStringLiteral("Export to Excel"));
    connect(m_go, &QPushButton::clicked, this, &TReportForm::BtnGoClick);
    connect(m_excel, &QPushButton::clicked, this, &TReportForm::BtnExcelClick);
    QPushButton *close = button(QStringLiteral("BitBtn1"), QStringLiteral("&Close"));
    QPushButton *help = button(QStringLiteral("BitBtn2"), QStringLiteral("&Help"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpReport); });

    auto *top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_kinds);
    top->addSpacing(12);
    top->addWidget(m_all);
    top->addStretch(1);
    top->addWidget(m_go);
    top->addWidget(m_excel);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(help);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid(), 1);
    layout->addLayout(bottom);

    // Must come after both buttons are created, because writeHeadings enables them.
    writeHeadings();
}

ReportKind TReportForm::selectedKind() const
{
    // Clamped both ways: no selection (-1) reads as the first kind, and an index past the list
    // reads as the last.
    const int index = std::max(0, m_kinds->currentIndex());
    return AllReportKinds[std::size_t(std::min(index, int(AllReportKinds.size()) - 1))];
}

void TReportForm::writeHeadings()
{
    grid()->showTable(ReportHeadingTable(selectedKind()));
    // With no selection the first kind's headings still show, but both buttons stay disabled.
    const bool chosen = m_kinds->currentIndex() >= 0;
    m_go->setEnabled(chosen);
    m_excel->setEnabled(chosen);
}

void TReportForm::FormActivate()
{
    writeHeadings();
}

void TReportForm::ComboBox1Change()
{
    writeHeadings();
}

std::optional<TableRowElement> TReportForm::elementOfRow(int gridRow) const
{
    const TableRowNaming naming = ReportRowNaming(selectedKind());
    if (naming.nameColumn < 0)
        return std::nullopt; // the project-wide kinds show in no diagram
    return TableRowElementAt(grid()->table(), gridRow, naming.nameColumn, naming.diagramColumn, naming.kinds);
}

void TReportForm::windowActivated()
{
    FormActivate();
}

void TReportForm::BtnGoClick()
{
    // Without a project the table keeps what it showed.
    if (!CurrentProject.Project)
        return;
    grid()->showTable(BuildReportTable(*CurrentProject.Project, selectedKind()));
    m_excel->setEnabled(true);
}

void TReportForm::BtnExcelClick()
{
    if (CurrentProject.Project)
        exportTable(BuildReportTable(*CurrentProject.Project, selectedKind()));
}

void TReportForm::showEvent(QShowEvent *event)
{
    // Centred on the main window the first time; where the user left it afterwards.
    if (!m_placed && !event->spontaneous()) {
        // Set before moving, so only the first non-spontaneous show places the window; spontaneous
        // shows come from the window system.
        m_placed = true;
        if (QWidget *owner = parentWidget())
            move(owner->window()->frameGeometry().center() - rect().center());
    }
    TAnalysisForm::showEvent(event);
}
