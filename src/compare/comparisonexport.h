#pragma once

#include "compare/comparison.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>
#include <optional>

struct AnalysisTable;

// A comparison written out: the table (CSV, workbook), JSON and a review page in HTML.

enum class ComparisonFormat { Csv, Workbook, Json, Html };

/// By the file name's ending, in any letter case: .csv, .xlsx, .json, .html (or .htm); none otherwise.
std::optional<ComparisonFormat> ComparisonFormatOf(const QString &fileName);

/// Columns Kind, Diagram, Element, Change, Property, Old, New, Cause, one row per change. Numbers
/// are number cells when both sides share their unit, which the property then names ("Value (/y)").
AnalysisTable ComparisonTable(const RevisionComparison &comparison);

/// {"old": ..., "new": ..., "changes": [{"kind", "diagram", "element", "change", "property", "old",
/// "new", "cause"}]}: the table's cells, numbers as JSON numbers (text for NaN and infinities);
/// < > & escaped so that the text is safe inside a page too.
QByteArray ComparisonJson(const RevisionComparison &comparison);

/// The review page: the risk changes first, then the changes diagram by diagram; every text from
/// the files escaped.
QString ComparisonHtml(const RevisionComparison &comparison);

/// The lines an element's information page gets while a comparison is shown: a heading and, for
/// each change, its property with old -> new (and the cause of a derived one); escaped.
QStringList ComparisonPageLines(const std::vector<const RevisionChange *> &changes);

/// Writes the comparison in the form the file name's ending chooses (atomically); EFileError on
/// failure or an unknown ending.
void WriteComparison(const RevisionComparison &comparison, const QString &fileName);
