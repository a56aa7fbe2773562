#pragma once

#include "model/conditions.h"
#include "shell/analysisform.h"

#include <optional>

/// Risk evaluation: every consequence, or every critical event, of every diagram with its value
/// in the current scale; consequences in their risk matrix colours. Not modal; stays above the
/// main window and rebuilds its table when the user comes back to it after a change.
class TRiskEvaluationForm : public TAnalysisForm
{
    Q_OBJECT
public:
    explicit TRiskEvaluationForm(QWidget *parent = nullptr);

    /// coConsequence or coCritical; the main window sets it before showing the window.
    ConditionType EvaluationType = coConsequence;

    /// The main menu's "Consequence Risk" and "Critical Event Risk": the evaluation of that type,
    /// shown without waiting.
    void ShowEvaluation(ConditionType evaluationType);
    /// The caption of the evaluation type and the table rebuilt from the project, unless the one
    /// shown was built for this type with nothing changed since (ProjectChangeCount).
    void FormActivate();
    void BtnExcelClick();

protected:
    void windowActivated() override;
    std::optional<TableRowElement> elementOfRow(int gridRow) const override;

private:
    struct Built
    {
        quint64 changeCount;
        ConditionType type;
        bool operator==(const Built &) const = default;
    };
    std::optional<Built> m_built;
};
