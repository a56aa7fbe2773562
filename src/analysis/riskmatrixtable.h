#pragma once

#include "analysis/analysistable.h"

#include <QLatin1String>
#include <QString>

class TBarrierProject;

// The risk matrix as a table: frequency classes down, severities across.
//
// Row 0 holds the event caption (column 1) and the severities (columns 2 on); each further row k
// the name of frequency class k - 1 (column 0), its bound (column 1) and the matrix cells of that
// class (columns 2 on).

/// The name of the worksheet of the matrix.
inline constexpr QLatin1String RiskMatrixWorksheetName("Risk Matrix");
inline constexpr QLatin1String NoSeverityClassesMessage("No Severity classes defined, go to: Consequences tab");
inline constexpr QLatin1String NoFrequencyClassesMessage("No Frequency classes defined, fill list in Risk Matrix tab");

/// Why the matrix cannot be shown: no severity classes, or fewer than two frequency classes (the
/// two messages above); empty when it can. Opening the matrix from the main menu then refills the
/// standard severity list (FillStandardSeverityList) before building the table.
QString RiskMatrixUnavailableReason();

/// The first row and column of the matrix cells.
inline constexpr int RiskMatrixFirstRow = 1;
inline constexpr int RiskMatrixFirstColumn = 2;

/// The matrix in the lists and colours in force. The frequency class list gains its terminal "0"
/// class when it lacks one (FrequencyClassesToDisplay). With showConsequences each cell holds the
/// names of the consequences of every diagram placed there, joined by "; " and a line break.
/// Cells are coloured as ColorRiskMatrixCells does.
AnalysisTable BuildRiskMatrixTable(const TBarrierProject *project, bool showConsequences);

/// Colours the matrix cells from the matrix colour string when its length fits the two lists
/// (green, yellow, red, purple or white by code, text in contrast); otherwise every cell is yellow.
/// Texts stay as they are.
void ColorRiskMatrixCells(AnalysisTable &table);

/// "Fill whole matrix yellow": every matrix cell yellow with black text and no names.
void FillRiskMatrixYellow(AnalysisTable &table);
