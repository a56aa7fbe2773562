#pragma once

#include <QString>
#include <optional>

struct AnalysisTable;

// Writing an analysis table to a file. Each write goes to a temporary file beside the target and
// is renamed into place only when complete, so a failed export leaves whatever was there before.
// Failures throw EFileError naming the file and the reason.

enum class ExportFormat { Workbook, Csv };

/// By the file name's ending, in any letter case: ".xlsx" a workbook, ".csv" CSV; none otherwise.
std::optional<ExportFormat> ExportFormatOf(const QString &fileName);

/// "<project name without its file ending> - <worksheet name>.xlsx", with characters a file name
/// cannot hold replaced.
QString ProposedExportFileName(const QString &projectName, const QString &worksheetName);

/// The text as a worksheet name: at most 31 characters, none of : \ / ? * [ ] or control
/// characters, no apostrophe at either end, never empty ("Sheet1").
QString SafeWorksheetName(const QString &name);

/// A new workbook with one worksheet holding the table: numbers as numbers, texts as texts (never
/// formulas), the table's widths, bold, fills, wrapping and borders. Written the same in any locale.
void WriteWorkbook(const AnalysisTable &table, const QString &fileName);

/// The table as CSV (TableToCsv).
void WriteCsv(const AnalysisTable &table, const QString &fileName);

/// WriteWorkbook or WriteCsv by the file name's ending; any other ending throws EFileError.
void ExportTable(const AnalysisTable &table, const QString &fileName);
