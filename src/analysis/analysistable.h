#pragma once

#include "support/fileformat.h"
#include "support/mathtools.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// One description of an analysis table (risk matrix, risk evaluation, list report) that the
// window's grid, the workbook and the CSV form all read, so they always show the same cells.
//
// Rows and columns are those of the worksheet, counted from 0 (row 0 is worksheet row 1, column 0
// is column A). The first headingRowCount rows are headings; the window's grid shows the first of
// them as its heading row and the data rows below it, in its first gridColumnCount() columns.

/// The fill of the heading rows in workbooks: RGB 166, 202, 240.
inline constexpr TColor clTableHeadingFill = 15780518;

/// One cell: empty, a text or a number, with its own look.
struct TableCell
{
    enum Kind : unsigned char { Empty, Text, Number };

    Kind kind = Empty;
    bool bold = false;
    /// Significant digits of the shown text of a number (the grid's text; workbooks keep the number).
    unsigned char precision = 15;
    std::optional<TColor> fill;      ///< $00BBGGRR; none leaves the background as it is
    std::optional<TColor> textColor; ///< $00BBGGRR; none is black
    QString text;
    Extended number = 0;

    static TableCell fromText(const QString &text);
    static TableCell fromNumber(Extended value, int precision = 15);

    bool isNumber() const { return kind == Number; }
    bool isText() const { return kind == Text; }
    /// No number and no text (an empty text counts as empty).
    bool isEmpty() const { return kind == Empty || (kind == Text && text.isEmpty()); }
    /// What a grid shows: the text, or the number in the general format of its precision with the
    /// user's decimal separator.
    QString displayText() const;
};

/// A block of cells, both corners included.
struct TableRange
{
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
};

/// A look given to every cell of a range, whether it holds a value or not.
struct RangeFormat
{
    TableRange range;
    bool bold = false;
    std::optional<TColor> fill = std::nullopt;
    bool wrap = false;
    /// Thin black lines on every side of every cell.
    bool borders = false;
};

/// Whole columns of the worksheet.
struct ColumnFormat
{
    int firstColumn = 0;
    int lastColumn = 0;
    /// In characters; 0 leaves the width as it is.
    double width = 0;
    /// Texts wrapped and aligned to the top.
    bool wrapTop = false;
};

struct AnalysisTable
{
    /// The name of the single worksheet of the workbook.
    QString worksheetName;
    /// Every row, headings first. A row may be shorter than columnCount(); the rest is empty.
    std::vector<std::vector<TableCell>> rows;
    int headingRowCount = 1;
    /// Initial pixel widths of the grid's columns; their number is the grid's column count.
    std::vector<int> gridColumnWidths;
    /// Rows of the grid, its heading row included: at least 1 + dataRowCount(); the rows below
    /// the data are empty.
    int gridRowCount = 1;
    /// Applied in order; where two overlap the later one wins.
    std::vector<ColumnFormat> columnFormats;
    std::vector<RangeFormat> rangeFormats;
    /// The CSV's header row when the headings take more than one row (one text per column);
    /// empty: the first heading row.
    std::vector<QString> csvHeadings;
    /// The grid's heading row when the first heading row alone does not label every grid column
    /// (one cell per column); empty: the first heading row.
    std::vector<TableCell> gridHeadings;

    /// The widest row's length.
    int columnCount() const;
    int dataRowCount() const { return int(rows.size()) - headingRowCount; }
    /// An empty cell outside the rows.
    const TableCell &cell(int row, int column) const;
    /// The cell, the row grown as needed.
    TableCell &cellAt(int row, int column);

    int gridColumnCount() const { return int(gridColumnWidths.size()); }
    /// Grid row 0 is the first heading row, grid row k >= 1 the k-th data row.
    const TableCell &gridCell(int gridRow, int column) const;
    /// The worksheet row of a grid row.
    int rowOfGridRow(int gridRow) const { return gridRow == 0 ? 0 : headingRowCount + gridRow - 1; }

    /// Width in characters the column formats give the column (0: not set) and whether they wrap
    /// it and align it to the top.
    double columnWidth(int column) const;
    bool columnWrapTop(int column) const;
};

/// RFC 4180 in UTF-8: one header row and the data rows, records ended by CR LF; texts quoted
/// (quotes doubled, line breaks kept inside), numbers bare with "." and up to 15 significant
/// digits, empty cells empty.
QByteArray TableToCsv(const AnalysisTable &table);
