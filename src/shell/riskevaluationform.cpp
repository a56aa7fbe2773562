/*
 * Shows the consequence or critical event evaluation of the current project in a non-modal table.
 * FormActivate rebuilds the table for the type in EvaluationType each time the window is activated
 * or ShowEvaluation switches the type. Rows map to diagram elements through the type's row naming,
 * and export writes the table as it is shown.
 */
#include "shell/riskevaluationform.h"

#include "analysis/riskevaluation.h"
#include "model/project.h"
#include "publish/rownaming.h"
#include "shell/analysistablemodel.h"
#include "shell/projectfiles.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TRiskEvaluationForm::TRiskEvaluationForm(QWidget *parent) : TAnalysisForm(parent)
{
    setObjectName(QStringLiteral("RiskEvaluationForm"));
    setWindowTitle(QStringLiteral("Risk Evaluation"));
    setModal(false);
    resize(737, 423);
    grid()->setObjectName(QStringLiteral("StringGrid1"));

    auto *excel = new QPushButton(QStringLiteral("Export to Excel"));
    excel->setObjectName(QStringLiteral("BtnExcel"));
    excel->setAutoDefault(false);
    connect(excel, &QPushButton::clicked, this, &TRiskEvaluationForm::BtnExcelClick);
    auto *close = new QPushButton(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("BtnClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(excel);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid(), 1);
    layout->addLayout(bottom);
}

void TRiskEvaluationForm::ShowEvaluation(ConditionType evaluationType)
{
    EvaluationType = evaluationType;
    if (isVisible())
        FormActivate(); // an open window switches at once, whether or not it is activated
    // show() alone brings up a hidden window; raise and activateWindow bring an open one to the
    // front.
    show();
    raise();
    activateWindow();
}

std::optional<TableRowElement> TRiskEvaluationForm::elementOfRow(int gridRow) const
{
    const TableRowNaming naming = RiskEvaluationRowNaming(EvaluationType);
    return TableRowElementAt(grid()->table(), gridRow, naming.nameColumn, naming.diagramColumn, naming.kinds);
}

void TRiskEvaluationForm::windowActivated()
{
    FormActivate();
}

void TRiskEvaluationForm::FormActivate()
{
    // The caption follows the type even without a project, in which case the table keeps its
    // earlier contents.
    setWindowTitle(RiskEvaluationCaption(EvaluationType));
    if (!CurrentProject.Project)
        return;
    grid()->showTable(BuildRiskEvaluationTable(*CurrentProject.Project, EvaluationType));
}

void TRiskEvaluationForm::BtnExcelClick()
{
    // Exports the grid as it stands, so the workbook matches what was last built rather than the
    // project now.
    exportTable(grid()->table());
}
