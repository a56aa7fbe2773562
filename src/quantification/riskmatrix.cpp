/*
 * Places a consequence in the risk matrix and turns its cell code into a colour. matrixPlacement
 * finds the row from the severity text and the column from FrequencyClassIndex, riskMatrixDefined
 * checks that the cells span both lists, and matrixColorOf joins the two. GetMatrixColor adds a
 * side effect: it switches MatrixColorsConseq off when no matrix is defined.
 */
#include "quantification/riskmatrix.h"

#include "quantification/quantification.h"
#include "appearance/graphicsoptions.h"
#include "model/conditions.h"
#include "support/messages.h"

MatrixPlacement matrixPlacement(const TCondition &condition)
{
    MatrixPlacement placement;
    const QString severity = condition.Severity();
    // The first severity matching without regard to case wins; with no match the row stays -1 and
    // the consequence gets no colour.
    for (qsizetype i = 0; i < SeverityList.size(); ++i) {
        if (SeverityList.at(i).compare(severity, Qt::CaseInsensitive) == 0) {
            placement.severity = int(i);
            break;
        }
    }
    placement.frequencyClass = FrequencyClassIndex(condition);
    return placement;
}

bool riskMatrixDefined()
{
    // Only the first row's length is checked, so an empty table counts as defined only when both
    // lists are empty too.
    const std::size_t firstRow = RiskMatrixCells.empty() ? 0 : RiskMatrixCells.front().size();
    return RiskMatrixCells.size() >= std::size_t(SeverityList.size())
           && firstRow >= std::size_t(FrequencyClassList.size());
}

TColor matrixCodeColor(int code)
{
    switch (code) {
    case 1:
        return clMatrixGreen;
    case 2:
        return clMatrixYellow;
    case 3:
        return clMatrixRed;
    case 4:
        return clMatrixNotDefined;
    default:
        return clMatrixNone;
    }
}

TColor matrixColorOf(const TCondition &condition)
{
    if (!riskMatrixDefined())
        return clMatrixNone;
    const MatrixPlacement placement = matrixPlacement(condition);
    if (!placement.hasCell())
        return clMatrixNone;
    // Rows after the first may be shorter when the cells were set from outside.
    const std::vector<int> &row = RiskMatrixCells[std::size_t(placement.severity)];
    // With a class index of 3 and a row of 3 cells, this gives white instead of reading past the
    // row's end.
    if (std::size_t(placement.frequencyClass) >= row.size())
        return clMatrixNone;
    return matrixCodeColor(row[std::size_t(placement.frequencyClass)]);
}

TColor GetMatrixColor(const TCondition &condition, bool report)
{
    if (!riskMatrixDefined()) {
        if (report) {
            MessageDlg(QStringLiteral("Function GetMatrixColor, Condition: \"") + condition.Name()
                           + QStringLiteral("\", No risk matrix defined; Option: \"Show Risk Matix "
                                            "Colours for Consequences\" has been reset. ")
                           + QStringLiteral("Define risk matrix in Options-Units and Quantification "
                                            "before using this option."),
                       MessageKind::Warning, mbOK);
        }
        // The option is cleared even when report is false, so a silent call still turns the matrix
        // colours off.
        MatrixColorsConseq = false;
        return clMatrixNone;
    }
    return matrixColorOf(condition);
}
